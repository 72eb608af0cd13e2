/*
 * Turns queued tones and sample streams into interleaved 16-bit stereo. The runtime's calls only
 * change m_tones and m_streams under the mutex; render, under the same mutex, clears the buffer,
 * writes the tones and adds the streams on top. The rate has to be set before anything is added,
 * because at rate 0 tones are dropped and streams end at once.
 */
#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

// Saturates instead of wrapping: 30000 + 8000 gives 32767, where a plain cast would give -27536.
std::int16_t clamp_sample(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

} // namespace

void SoundMixer::set_rate(int rate_hz)
{
    std::lock_guard lock(m_mutex);
    m_rate = std::max(rate_hz, 0);
}

int SoundMixer::rate_hz() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}

void SoundMixer::push_tone(double hz, std::uint64_t frames)
{
    std::lock_guard lock(m_mutex);
    if (m_rate == 0 || frames == 0)
        return;
    m_tones.push_back({hz, frames});
}

std::size_t SoundMixer::tones_pending() const
{
    std::lock_guard lock(m_mutex);
    return m_tones.size();
}

void SoundMixer::clear_tones()
{
    std::lock_guard lock(m_mutex);
    m_tones.clear();
}

std::uint64_t SoundMixer::frames_rendered() const
{
    std::lock_guard lock(m_mutex);
    return m_rendered;
}

int SoundMixer::add_stream(std::shared_ptr<const SampleSource> source, std::size_t from, std::size_t to, bool loop)
{
    std::lock_guard lock(m_mutex);
    const int id = m_next_stream++;
    Stream s;
    // An inverted range becomes empty: from 500 to 200 ends up as 200 to 200, finished at once.
    s.to = source ? std::min(to, source->frames()) : 0;
    s.from = std::min(from, s.to);
    s.position = static_cast<double>(s.from);
    s.source = std::move(source);
    // active() is true for a looping stream whatever its position, so a loop that could never play
    // must lose the flag here.
    s.loop = loop && s.to > s.from && s.source && s.source->rate_hz() > 0;
    if (m_rate == 0) {
        // Nothing plays it: it is over at once, looping or not.
        s.position = static_cast<double>(s.to);
        s.loop = false;
    }
    m_streams.emplace(id, std::move(s));
    return id;
}

bool SoundMixer::stream_active(int id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_streams.find(id);
    return it != m_streams.end() && it->second.active();
}

std::size_t SoundMixer::stream_position(int id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_streams.find(id);
    // The position can step past the end, hence the cap.
    return it == m_streams.end() ? 0 : std::min(static_cast<std::size_t>(it->second.position), it->second.to);
}

void SoundMixer::set_stream_paused(int id, bool paused)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_streams.find(id); it != m_streams.end())
        it->second.paused = paused;
}

void SoundMixer::remove_stream(int id)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(id);
}

void SoundMixer::render(std::int16_t* samples, std::size_t frames, int rate_hz)
{
    std::lock_guard lock(m_mutex);
    std::fill(samples, samples + frames * 2, std::int16_t{0});
    m_rendered += frames;
    if (rate_hz <= 0)
        return;
    // The voice: one square wave whose phase runs on from tone to tone.
    std::size_t at = 0;
    // One call may span several tones: with 100 frames left in the first and 256 wanted, the next
    // tone supplies the other 156.
    while (at < frames && !m_tones.empty()) {
        Tone& t = m_tones.front();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(t.frames_left, frames - at));
        const bool audible = t.hz > 0 && t.hz < 20000 && t.hz < rate_hz / 2.0;
        // The part of a cycle covered by one frame: 441 Hz at 44100 is 0.01, about 50 frames high
        // and 50 low.
        const double step = t.hz / rate_hz;
        for (std::size_t i = 0; i < n; ++i, ++at) {
            std::int16_t v = 0;
            if (audible) {
                v = m_phase < 0.5 ? tone_amplitude : static_cast<std::int16_t>(-tone_amplitude);
                m_phase += step;
                m_phase -= std::floor(m_phase);
            }
            samples[2 * at] = v;
            samples[2 * at + 1] = v;
        }
        t.frames_left -= n;
        // An unfinished tone stays in front and goes on in the next call.
        if (t.frames_left == 0)
            m_tones.pop_front();
    }
    // The streams, added on top.
    for (auto& [id, s] : m_streams)
        mix_stream(s, samples, frames, rate_hz);
}

// Runs with the mutex already held by render; locking it again here would deadlock.
void SoundMixer::mix_stream(Stream& s, std::int16_t* samples, std::size_t frames, int rate_hz)
{
    if (s.paused || !s.source || s.to <= s.from || s.source->rate_hz() <= 0)
        return;
    // A 22050 Hz source on a 44100 Hz device steps by 0.5, so every second output frame lies
    // halfway between two source frames.
    const double step = static_cast<double>(s.source->rate_hz()) / rate_hz;
    const auto end = static_cast<double>(s.to);
    for (std::size_t i = 0; i < frames; ++i) {
        if (s.position >= end) {
            if (!s.loop)
                return;
            // The overshoot is carried over to keep the loop in time: with the range 0 to 100,
            // position 100.5 becomes 0.5.
            s.position = static_cast<double>(s.from) + (s.position - end);
        }
        const auto at = static_cast<std::size_t>(s.position);
        const double t = s.position - static_cast<double>(at);
        int l0 = 0, r0 = 0, l1 = 0, r1 = 0;
        s.source->frame(at, l0, r0);
        // The last frame has no successor in the range and is blended with itself.
        s.source->frame(std::min(at + 1, s.to - 1), l1, r1);
        const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a * (1 - t) + b * t)); };
        samples[2 * i] = clamp_sample(samples[2 * i] + mix(l0, l1));
        samples[2 * i + 1] = clamp_sample(samples[2 * i + 1] + mix(r0, r1));
        s.position += step;
    }
}

} // namespace zorv
