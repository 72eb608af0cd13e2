#pragma once
// The mixer behind the host's audio device: the voice's square-wave tones in the order they
// were queued, and any number of sample streams (wave sounds), added together. The runtime
// queues from its thread; the device renders from its own, so every method locks.
// Without an audio device (rate 0) nothing is rendered and everything counts as played at
// once: tones are dropped and streams are finished as soon as they are added.

#include "platform/host/backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zorv {

// The frames of a sound the mixer plays: read from the device's thread while the runtime
// holds it too, so it must not change once handed over.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual std::size_t frames() const = 0;
    virtual int rate_hz() const = 0;
    // Frame `index` (below frames()) as signed 16-bit left and right samples.
    virtual void frame(std::size_t index, int& left, int& right) const = 0;
};

class SoundMixer final : public AudioSource {
public:
    // Loudness of a square-wave tone, of full scale 32767.
    static constexpr std::int16_t tone_amplitude = 8000;

    void set_rate(int rate_hz);
    int rate_hz() const;

    // A square wave of `hz` for `frames` frames; 0 Hz, or a frequency at or above 20000 Hz or
    // half the rate, is silence of that length.
    void push_tone(double hz, std::uint64_t frames);
    // Tones not yet played to their end (the one playing included).
    std::size_t tones_pending() const;
    void clear_tones();
    // Frames the device has asked for so far: whether it still plays.
    std::uint64_t frames_rendered() const;

    // Plays frames [from, to) of `source`, converted to the mixer's rate on the way (linear
    // interpolation); a looping stream starts again at `from`. Returns its id (above 0).
    int add_stream(std::shared_ptr<const SampleSource> source, std::size_t from, std::size_t to, bool loop);
    // True while the stream has frames left (a looping stream until it is removed).
    bool stream_active(int id) const;
    // The frame of the source the stream has reached.
    std::size_t stream_position(int id) const;
    void set_stream_paused(int id, bool paused);
    void remove_stream(int id);

    void render(std::int16_t* samples, std::size_t frames, int rate_hz) override;

private:
    struct Tone {
        double hz = 0;
        std::uint64_t frames_left = 0;
    };
    struct Stream {
        std::shared_ptr<const SampleSource> source;
        double position = 0; // frames of the source
        std::size_t from = 0;
        std::size_t to = 0;
        bool loop = false;
        bool paused = false;
        bool active() const { return loop || position < static_cast<double>(to); }
    };
    void mix_stream(Stream& s, std::int16_t* samples, std::size_t frames, int rate_hz);

    mutable std::mutex m_mutex;
    int m_rate = 0;
    std::deque<Tone> m_tones;
    double m_phase = 0;
    std::uint64_t m_rendered = 0;
    std::map<int, Stream> m_streams;
    int m_next_stream = 1;
};

} // namespace zorv
