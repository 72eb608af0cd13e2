#pragma once
// SOUND: the voice driver of the 16-bit platform. One voice with a queue of tones; StartSound
// hands the queue to the mixer, which plays it as a square wave on the host's audio device.
// Durations are in the driver's units, 376 to the second. Every entry queued is logged as
// {"event":"voice","hz":…,"duration":…} (hz: the whole hertz of the frequency's high word).
// Without an audio device (headless, or a device that cannot open) the queue plays in no
// time: nothing is heard and no wait waits. The queue has no size limit.

#include "platform/sound/sound_mixer.h"

#include <chrono>
#include <cstdint>
#include <deque>

namespace zorv {

class Platform;

// The driver's results: 0 for success, these below 0 for failures.
namespace sound_error {
inline constexpr int device_not_available = -1;
inline constexpr int music_active = -3;
inline constexpr int bad_note = -5;
inline constexpr int bad_length = -6;
inline constexpr int bad_dots = -7;
inline constexpr int bad_tempo = -8;
inline constexpr int bad_volume = -9;
inline constexpr int bad_mode = -10;
inline constexpr int bad_pitch = -12;
inline constexpr int bad_duration = -14;
inline constexpr int bad_state = -16;
} // namespace sound_error

// WaitSoundState's states.
namespace voice_state {
inline constexpr int queue_empty = 0;
inline constexpr int threshold = 1;
inline constexpr int all_threshold = 2;
} // namespace voice_state

// SetVoiceAccent's modes: how much of a note sounds.
namespace accent_mode {
inline constexpr int normal = 0;   // 7/8, then 1/8 rest
inline constexpr int legato = 1;   // all of it
inline constexpr int staccato = 2; // half, then half rest
} // namespace accent_mode

class SoundDriver {
public:
    static constexpr int units_per_second = 376;
    static constexpr int voice_count = 1;

    explicit SoundDriver(Platform& platform) : m_platform(platform) {}
    ~SoundDriver();
    SoundDriver(const SoundDriver&) = delete;
    SoundDriver& operator=(const SoundDriver&) = delete;

    // Opens the device for this program: the number of voices, or device_not_available when
    // it is open already.
    int OpenSound();
    // Stops what plays, empties the queue and closes the device. Harmless when closed.
    void CloseSound();
    // Accepted and kept; the queue has no limit.
    int SetVoiceQueueSize(int voice, int bytes);
    // Queues note `value` (0 a rest, 1..84 the notes of the note table) of `length` (1 whole,
    // 2 half, 4 quarter, ... up to 255) with 0..3 dots, at the tempo, mode and pitch of the
    // last SetVoiceAccent.
    int SetVoiceNote(int voice, int value, int length, int dots);
    // Tempo 32..255 quarter notes a minute, volume 0..255, mode (accent_mode), pitch 0..83
    // semitones added to every note.
    int SetVoiceAccent(int voice, int tempo, int volume, int mode, int pitch);
    // Queues a tone: `frequency` in hertz as a 16.16 fixed-point value, `duration` >= 0.
    int SetVoiceSound(int voice, std::uint32_t frequency, int duration);
    // The queue length at or below which the voice's threshold bit is set.
    int SetVoiceThreshold(int voice, int count);
    // Bit 0: voice 1 has no more than its threshold left to play (also when it has failed
    // and its queue was dropped).
    int GetThresholdStatus();
    // Starts playing the queue; entries queued afterwards play after it.
    int StartSound();
    // Stops and empties the queue.
    int StopSound();
    // Waits until the queue is played (queue_empty) or below its threshold. bad_state for
    // another state, for a queue that was never started, and when the device stops taking
    // samples (the queue is dropped then, so a missing device never hangs a program).
    int WaitSoundState(int state);

    // The mixer with its audio device opened (once, on the first use): the wave sounds
    // play through it too. Its rate is 0 when nothing is heard.
    SoundMixer& mixer();
    // Closes the audio device before the host backend goes away or changes.
    void detach_output();

    // Frames of `duration` driver units at `rate_hz`.
    static std::uint64_t frames_of(int duration, int rate_hz)
    {
        return static_cast<std::uint64_t>(duration) * static_cast<std::uint64_t>(rate_hz) / units_per_second;
    }
    // A note's whole duration in driver units: 90240 div (tempo * length) for a plain note,
    // each dot adding half of the one before, in integers, clamped to 1..32767.
    static int note_duration(int tempo, int length, int dots);

private:
    struct Entry {
        std::uint32_t frequency = 0;
        int duration = 0;
    };
    int queue(std::uint32_t frequency, int duration);
    void hand_to_mixer(const Entry& e);
    std::size_t pending();
    // True when tones wait but the device has not asked for samples for a while: the queue
    // is dropped and the voice counts as failed.
    bool stalled();

    Platform& m_platform;
    SoundMixer m_mixer;
    bool m_audio_tried = false;
    bool m_open = false;
    bool m_started = false;
    bool m_failed = false;
    std::deque<Entry> m_queue; // entries before StartSound
    int m_threshold = 0;
    int m_tempo = 120;
    int m_volume = 255;
    int m_mode = accent_mode::normal;
    int m_pitch = 0;
    std::uint64_t m_last_rendered = 0;
    std::chrono::steady_clock::time_point m_last_progress{};
};

} // namespace zorv
