/*
 * Plays a single voice of timed tones through a sample mixer that the host's audio device pulls
 * from. A program opens the driver, queues notes or raw frequencies, then starts playback. Until
 * the start, entries collect in the driver's own queue; afterwards new ones go straight to the
 * mixer, so pending work is the sum of both. Status queries and waits compare that sum with a
 * threshold and also watch the mixer's frame count, so that a dead device cannot hold the program
 * forever.
 */
#include "platform/sound/sound_driver.h"

#include "platform/host/backend.h"
#include "platform/platform.h"
#include "platform/sound/note_table.h"

#include <algorithm>
#include <string>
#include <thread>

namespace zorv {

namespace {

// How long a device may take no samples while tones wait before the voice counts as failed.
constexpr auto stall_limit = std::chrono::milliseconds(1500);
constexpr auto wait_step = std::chrono::milliseconds(2);

} // namespace

SoundDriver::~SoundDriver() { detach_output(); }

// The device is tried once, on first use. The flag is set whether or not a rate comes back, so a
// failed open is not repeated until detach_output clears it.
SoundMixer& SoundDriver::mixer()
{
    if (!m_audio_tried) {
        m_audio_tried = true;
        m_mixer.set_rate(m_platform.host().open_audio(m_mixer));
    }
    return m_mixer;
}

void SoundDriver::detach_output()
{
    // host() opens a window that is still pending, so it is only called when audio was tried;
    // otherwise shutting down could open a window.
    if (m_audio_tried)
        m_platform.host().close_audio();
    m_audio_tried = false;
    m_mixer.clear_tones();
    m_mixer.set_rate(0);
}

int SoundDriver::OpenSound()
{
    if (m_open)
        return sound_error::device_not_available;
    mixer();
    m_open = true;
    m_started = false;
    m_failed = false;
    m_threshold = 0;
    m_tempo = 120;
    m_volume = 255;
    m_mode = accent_mode::normal;
    m_pitch = 0;
    return voice_count;
}

void SoundDriver::CloseSound()
{
    if (!m_open)
        return;
    // Must come before m_open is cleared, because StopSound returns early on a closed driver and
    // would leave the tones playing.
    StopSound();
    m_open = false;
}

int SoundDriver::SetVoiceQueueSize(int voice, int)
{
    if (!m_open || voice != 1)
        return sound_error::device_not_available;
    return m_started && pending() > 0 ? sound_error::music_active : 0;
}

int SoundDriver::note_duration(int tempo, int length, int dots)
{
    // Whole units of a plain note are 60 s / tempo * 376 * 4 / length; a dot adds half of
    // the value before it, so n dots give (2^(n+1) - 1) / 2^n of it.
    const std::int64_t numerator = std::int64_t{60} * units_per_second * 4 * ((std::int64_t{2} << dots) - 1);
    // Tempo 120, length 4, no dots: 90240 / 480 = 188 units, half a second. One dot: 270720 / 960
    // = 282.
    const std::int64_t denominator = (std::int64_t{1} << dots) * tempo * length;
    if (denominator <= 0)
        return 1;
    return static_cast<int>(std::clamp<std::int64_t>(numerator / denominator, 1, 32767));
}

int SoundDriver::SetVoiceNote(int voice, int value, int length, int dots)
{
    if (!m_open || voice != 1)
        return sound_error::device_not_available;
    // The pitch shifts every note but the rest, which stays at entry 0. With pitch 83 only note 1
    // still fits, at entry 84.
    if (value < 0 || value >= note_table_size || (value > 0 && value + m_pitch >= note_table_size))
        return sound_error::bad_note;
    if (length < 1 || length > 255)
        return sound_error::bad_length;
    if (dots < 0 || dots > 3)
        return sound_error::bad_dots;
    const int d = note_duration(m_tempo, length, dots);
    const std::uint32_t rest = note_table[0];
    if (value == 0)
        return queue(rest, d);
    const std::uint32_t tone = note_table[static_cast<std::size_t>(value + m_pitch)];
    switch (m_mode) {
    case accent_mode::legato: return queue(tone, d);
    case accent_mode::staccato:
        if (int r = queue(tone, d * 4 / 8))
            return r;
        return queue(rest, d * 4 / 8);
    // Normal notes end in a short gap: 188 units become 164 of tone and 23 of rest. Below 8 units
    // the gap is left out.
    default:
        if (int r = queue(tone, d * 7 / 8))
            return r;
        return d / 8 > 0 ? queue(rest, d / 8) : 0;
    }
}

int SoundDriver::SetVoiceAccent(int voice, int tempo, int volume, int mode, int pitch)
{
    if (!m_open || voice != 1)
        return sound_error::device_not_available;
    if (tempo < 32 || tempo > 255)
        return sound_error::bad_tempo;
    if (volume < 0 || volume > 255)
        return sound_error::bad_volume;
    if (mode < accent_mode::normal || mode > accent_mode::staccato)
        return sound_error::bad_mode;
    if (pitch < 0 || pitch > 83)
        return sound_error::bad_pitch;
    // Stored only after all four checks, so a refused call changes nothing. Notes already queued
    // keep the duration and pitch they were given.
    m_tempo = tempo;
    m_volume = volume;
    m_mode = mode;
    m_pitch = pitch;
    return 0;
}

int SoundDriver::SetVoiceSound(int voice, std::uint32_t frequency, int duration)
{
    if (!m_open || voice != 1)
        return sound_error::device_not_available;
    if (duration < 0)
        return sound_error::bad_duration;
    return queue(frequency, duration);
}

int SoundDriver::queue(std::uint32_t frequency, int duration)
{
    Automation& log = m_platform.automation();
    if (log.logging())
        log.log("{\"event\":\"voice\",\"hz\":" + std::to_string(frequency >> 16)
            + ",\"duration\":" + std::to_string(duration) + "}");
    const Entry e{frequency, duration};
    if (m_started)
        hand_to_mixer(e);
    else
        m_queue.push_back(e);
    return 0;
}

void SoundDriver::hand_to_mixer(const Entry& e)
{
    const int rate = m_mixer.rate_hz();
    // With no rate the tone is dropped and never counts as pending, so waits end at once on a
    // machine without sound. The frequency is 16.16 fixed point: 880 << 16 gives 880.0.
    if (rate > 0)
        m_mixer.push_tone(e.frequency / 65536.0, frames_of(e.duration, rate));
}

int SoundDriver::SetVoiceThreshold(int voice, int count)
{
    if (!m_open || voice != 1)
        return sound_error::device_not_available;
    // A negative count would turn into a huge number in the later cast to size_t.
    m_threshold = std::max(count, 0);
    return 0;
}

std::size_t SoundDriver::pending() { return m_queue.size() + m_mixer.tones_pending(); }

bool SoundDriver::stalled()
{
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t rendered = m_mixer.frames_rendered();
    // New frames or an empty mixer restart the clock; only tones waiting without progress count
    // towards the limit.
    if (rendered != m_last_rendered || m_mixer.tones_pending() == 0) {
        m_last_rendered = rendered;
        m_last_progress = now;
        return false;
    }
    if (now - m_last_progress < stall_limit)
        return false;
    // Dropping the tones brings the pending count down, and m_failed stays set until the next
    // OpenSound.
    m_mixer.clear_tones();
    m_failed = true;
    return true;
}

int SoundDriver::GetThresholdStatus()
{
    if (!m_open)
        return 0;
    // A failed voice reports the threshold as reached, so a program polling for it does not loop
    // forever.
    if (m_failed || (m_started && stalled()))
        return 1;
    return pending() <= static_cast<std::size_t>(m_threshold) ? 1 : 0;
}

int SoundDriver::StartSound()
{
    if (!m_open)
        return sound_error::device_not_available;
    // A repeated call while playing must not restart the stall clock.
    if (!m_started) {
        m_started = true;
        m_last_rendered = m_mixer.frames_rendered();
        m_last_progress = std::chrono::steady_clock::now();
    }
    for (const Entry& e : m_queue)
        hand_to_mixer(e);
    m_queue.clear();
    return 0;
}

int SoundDriver::StopSound()
{
    if (!m_open)
        return sound_error::device_not_available;
    m_queue.clear();
    m_mixer.clear_tones();
    m_started = false;
    return 0;
}

int SoundDriver::WaitSoundState(int state)
{
    if (!m_open)
        return sound_error::device_not_available;
    if (state != voice_state::queue_empty && state != voice_state::threshold
        && state != voice_state::all_threshold)
        return sound_error::bad_state;
    const std::size_t target = state == voice_state::queue_empty ? 0 : static_cast<std::size_t>(m_threshold);
    // Nothing drains the queue before StartSound, so waiting here would never end.
    if (!m_started)
        return pending() <= target ? 0 : sound_error::bad_state;
    // Gives each wait the full stall limit, however long ago progress was last checked.
    m_last_progress = std::chrono::steady_clock::now();
    while (pending() > target) {
        if (m_failed || stalled())
            return sound_error::bad_state;
        std::this_thread::sleep_for(wait_step);
    }
    return m_failed ? sound_error::bad_state : 0;
}

} // namespace zorv
