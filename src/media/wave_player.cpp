/*
 * Loads wave files through the DOS drives and plays them on the sound driver's mixer, either
 * waiting for the end or returning at once. sndPlaySound stops its earlier sound, resolves the
 * name through the [sounds] section, loads the file and starts a stream. Between calls,
 * SoundState::played_stream holds the id of an asynchronous stream or 0, and stop_played_sound
 * uses it to remove that stream.
 */
#include "media/wave_player.h"

#include "data/long_names.h"
#include "media/sound_state.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"

#include <chrono>
#include <thread>

namespace zorv {

namespace {

// Larger files are refused: a sound of this runtime's time is far smaller.
constexpr std::uint64_t max_wave_bytes = 32u << 20;
// How long wait_for_stream accepts that the mixer renders no new frames before it gives up.
constexpr auto stall_limit = std::chrono::milliseconds(1500);

std::optional<std::vector<std::uint8_t>> read_dos_file(Interpreter& in, std::string_view name)
{
    auto& dos = in.platform.dos();
    auto file = dos.open(in.platform.oem().AnsiToOem(name), dos::Access::read, CurrentNameMode(in));
    if (!file)
        return std::nullopt;
    auto size = file.value->size();
    if (!size || size.value > max_wave_bytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.value));
    std::size_t got = 0;
    // A read may deliver less than was asked for, so it is repeated until the buffer is full. An
    // error or an early end keeps the bytes read so far; read_wave then decides whether they hold
    // a sound.
    while (got < bytes.size()) {
        auto n = file.value->read(bytes.data() + got, bytes.size() - got);
        if (!n || n.value == 0)
            break;
        got += n.value;
    }
    bytes.resize(got);
    return bytes;
}

// The file of a [sounds] entry ("file,description"), or nothing when `name` is no alias.
std::string sound_alias_file(Interpreter& in, std::string_view name)
{
    std::string value = in.platform.profile().GetProfileString("sounds", name, "", 255);
    if (auto comma = value.find(','); comma != std::string::npos)
        value.resize(comma);
    // Trims blanks and control characters before the comma: "ding.wav ,Ding" gives "ding.wav". The
    // unsigned cast keeps accented letters, which may be negative as char, from being trimmed too.
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ')
        value.pop_back();
    return value;
}

// Gives the id of a stream that plays on, or 0 when the sound was waited for and its stream
// removed, so callers can store the result directly in played_stream.
int play(Interpreter& in, std::shared_ptr<const LoadedWave> wave, unsigned flags)
{
    SoundMixer& mixer = in.platform.sound().mixer();
    const std::size_t frames = wave->frames();
    // Looping needs the asynchronous flag; a waiting sound plays once.
    const bool async = (flags & snd::async) != 0;
    const int id = mixer.add_stream(std::move(wave), 0, frames, async && (flags & snd::loop));
    if (!async) {
        wait_for_stream(in, id);
        mixer.remove_stream(id);
        return 0;
    }
    return id;
}

} // namespace

std::shared_ptr<const LoadedWave> load_wave(Interpreter& in, std::string_view name)
{
    auto bytes = read_dos_file(in, name);
    if (!bytes)
        return nullptr;
    auto wave = std::make_shared<LoadedWave>();
    // The bytes go into the LoadedWave before they are parsed, because the sound's span points
    // into them. They must not be resized afterwards.
    wave->bytes = std::move(*bytes);
    auto sound = read_wave(wave->bytes);
    if (!sound)
        return nullptr;
    wave->sound = *sound;
    return wave;
}

// Progress is measured on the mixer's total count of rendered frames, not on this stream's
// position. After a stall the stream may still be in the mixer, so removing it is left to the
// caller.
void wait_for_stream(Interpreter& in, int id)
{
    SoundMixer& mixer = in.platform.sound().mixer();
    auto last_progress = std::chrono::steady_clock::now();
    std::uint64_t last_rendered = mixer.frames_rendered();
    while (mixer.stream_active(id)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = std::chrono::steady_clock::now();
        if (std::uint64_t r = mixer.frames_rendered(); r != last_rendered) {
            last_rendered = r;
            last_progress = now;
        } else if (now - last_progress > stall_limit) {
            return; // the device has stopped: the wait ends
        }
    }
}

void stop_played_sound(Interpreter& in)
{
    SoundState& state = sound_state(in);
    if (state.played_stream)
        in.platform.sound().mixer().remove_stream(state.played_stream);
    state.played_stream = 0;
}

bool sndPlaySound(Interpreter& in, std::string_view name, unsigned flags)
{
    Automation& log = in.platform.automation();
    if (log.logging())
        log.log("{\"event\":\"wave\",\"file\":" + json_string_from_ansi(name)
            + ",\"flags\":" + std::to_string(flags) + "}");
    SoundState& state = sound_state(in);
    SoundMixer& mixer = in.platform.sound().mixer();
    // This test comes before the stop, so a refused call leaves the playing sound alone. An id
    // whose stream has already run out does not count as playing.
    if ((flags & snd::no_stop) && state.played_stream && mixer.stream_active(state.played_stream))
        return false;
    stop_played_sound(in);
    if (name.empty())
        return true;
    // An alias takes precedence; a name without an entry is used as a file name itself.
    std::string file = sound_alias_file(in, name);
    auto wave = load_wave(in, file.empty() ? name : std::string_view(file));
    if (wave) {
        state.played_stream = play(in, std::move(wave), flags);
        return true;
    }
    // The default sound loses the loop flag and so plays once, but it still waits or not as the
    // caller asked. The result stays false, since the named sound was not played.
    if (!(flags & snd::no_default)) {
        std::string fallback = sound_alias_file(in, "SystemDefault");
        if (auto d = fallback.empty() ? nullptr : load_wave(in, fallback))
            state.played_stream = play(in, std::move(d), flags & ~snd::loop);
    }
    return false;
}

} // namespace zorv
