/*
 * Runs MCI command strings such as "play song.wav wait" for wave files. A command is split into
 * words and its verb checked; the device is then looked up by its upper-cased name, or opened for
 * this one command, and the verb acts on it. The end of a sound is noticed by asking the mixer, so
 * each command first brings the mode and position of every open device up to date. Positions are
 * kept in frames and converted to the device's time format only in commands and answers.
 */
#include "media/mci.h"

#include "media/sound_state.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "values/conversions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace zorv {

namespace {

enum class TimeFormat { milliseconds, samples, bytes };
enum class Mode { stopped, playing, paused };

// Changes A to Z only; ANSI letters above 127 stay as they are.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upper(std::string_view s) { return UpperText(s).str(); }

// The MCI device types; only waveaudio is installed here.
constexpr std::array<std::string_view, 11> device_types = {"waveaudio", "sequencer", "cdaudio",
    "videodisc", "vcr", "overlay", "scanner", "animation", "digitalvideo", "mmmovie", "other"};

bool is_device_type(std::string_view word)
{
    return std::find(device_types.begin(), device_types.end(), lower(word)) != device_types.end();
}

// The device type a file's extension names, empty when none.
std::string type_of_extension(std::string_view name)
{
    // A dot before the last separator belongs to a directory: "C:\A.B\SONG" has no extension and
    // gives an empty result, while "SONG.TXT" gives "?" for an extension without a device.
    const auto dot = name.rfind('.');
    const auto slash = name.find_last_of("\\/:");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    const std::string ext = lower(name.substr(dot + 1));
    if (ext == "wav")
        return "waveaudio";
    if (ext == "mid" || ext == "rmi")
        return "sequencer";
    return "?";
}

// What the device name of a command says: its type and element ("type!element", a device
// type alone, or a file whose extension names the type). 0 for a waveaudio device, otherwise
// the MCI error.
int resolve_device(const std::string& name, const std::string& given_type, std::string& type,
    std::string& element)
{
    type = given_type;
    // The first rule that fits decides: a given type makes the whole name the element, then "!"
    // splits the name, then a bare device type leaves no element, and last the extension is asked.
    // So "waveaudio!a.snd" is accepted although "a.snd" is not.
    element = name;
    if (!type.empty()) {
    } else if (auto bang = name.find('!'); bang != std::string::npos) {
        type = lower(name.substr(0, bang));
        element = name.substr(bang + 1);
    } else if (is_device_type(name)) {
        type = lower(name);
        element.clear();
    } else {
        type = type_of_extension(name);
        if (type.empty())
            return mcierr::invalid_device_name;
        if (type == "?")
            return mcierr::extension_not_found;
    }
    if (type != "waveaudio")
        return is_device_type(type) ? mcierr::device_not_installed : mcierr::invalid_device_name;
    return 0;
}

struct ErrorText {
    int error;
    const char* text;
};

// The texts are ANSI bytes. A literal is cut after an escape when a hexadecimal digit follows, as
// in "ge\xF6" "ffnet", because the escape would otherwise take in the next letters.
constexpr ErrorText error_texts[] = {
    {mcierr::invalid_device_id, "Ung\xFCltige MCI-Ger\xE4tekennung."},
    {mcierr::unrecognized_keyword, "Unbekannter Parameter im MCI-Befehl."},
    {mcierr::unrecognized_command, "Unbekannter MCI-Befehl."},
    {mcierr::invalid_device_name, "Das angegebene Ger\xE4t ist nicht ge\xF6" "ffnet oder MCI unbekannt."},
    {mcierr::device_open, "Der Ger\xE4tename wird von diesem Programm schon verwendet. Verwenden Sie einen eindeutigen Alias."},
    {mcierr::missing_command_string, "Es wurde kein MCI-Befehl angegeben."},
    {mcierr::param_overflow, "Die Antwort ist zu lang f\xFCr den Puffer."},
    {mcierr::missing_string_argument, "Im Befehl fehlt ein Text als Parameter."},
    {mcierr::bad_integer, "Eine Zahl im Befehl ist ung\xFCltig oder fehlt."},
    {mcierr::missing_parameter, "Im Befehl fehlt ein Parameter."},
    {mcierr::unsupported_function, "Das MCI-Ger\xE4t kann diesen Befehl nicht ausf\xFChren."},
    {mcierr::file_not_found, "Die Datei fehlt oder ist keine abspielbare Wave-Datei."},
    {mcierr::cannot_use_all, "Der Ger\xE4tename \"all\" ist bei diesem Befehl nicht zul\xE4ssig."},
    {mcierr::extension_not_found, "Der Dateierweiterung ist kein MCI-Ger\xE4t zugeordnet."},
    {mcierr::outofrange, "Der angegebene Wert liegt au\xDF" "erhalb des zul\xE4ssigen Bereichs."},
    {mcierr::duplicate_alias, "Der angegebene Alias wird schon verwendet."},
    {mcierr::missing_device_name, "Im Befehl fehlt der Ger\xE4tename."},
    {mcierr::bad_time_format, "Ung\xFCltiges Zeitformat."},
    {mcierr::no_closing_quote, "Im Befehl fehlt ein schlie\xDF" "endes Anf\xFChrungszeichen."},
    {mcierr::notify_on_auto_open, "\"notify\" ist bei einem automatisch ge\xF6" "ffneten Ger\xE4t nicht m\xF6glich."},
    {mcierr::nonapplicable_function, "Der Befehl ist f\xFCr dieses Ger\xE4t nicht anwendbar."},
    {mcierr::device_not_installed, "Das angegebene Ger\xE4t ist auf diesem System nicht installiert."},
};

// The words of a command string: blanks separate them; double quotes hold a word with blanks.
std::optional<std::vector<std::string>> split_words(std::string_view s)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        // Compared as unsigned char, because letters above 127 are negative in a signed char and
        // would count as blanks.
        while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
            ++i;
        if (i >= s.size())
            return words;
        std::string w;
        // A quote counts only at the start of a word, and the word is stored without its quotes;
        // two quotes in a row give an empty word.
        if (s[i] == '"') {
            const auto close = s.find('"', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            w = std::string(s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < s.size() && static_cast<unsigned char>(s[i]) > ' ')
                w.push_back(s[i++]);
        }
        words.push_back(std::move(w));
    }
}

} // namespace

struct MciDevice {
    int id = 0;
    // The upper-cased name under which m_devices holds the device, so commands find it in either
    // case.
    std::string key;
    std::string element;
    std::shared_ptr<const LoadedWave> wave; // nothing for the device without an element
    // Set when a command named a file that was not open; such a device is closed once it no longer
    // plays.
    bool auto_open = false;
    Mode mode = Mode::stopped;
    TimeFormat format = TimeFormat::milliseconds;
    std::size_t position = 0; // frames of the sound, while not playing
    std::size_t play_from = 0;
    // Kept over a pause, so that resume plays to the end the play command set.
    std::size_t play_to = 0;
    // The mixer's number for the running stream, 0 for none.
    int stream = 0;

    int rate() const { return wave ? wave->sound.format.rate_hz : 0; }
    std::size_t frames() const { return wave ? wave->sound.frames() : 0; }
    // Works in 64 bits, because frames times 1000 soon passes 32. At 22050 Hz 44100 frames are
    // 2000 ms; with a block_align of 4, 100 frames are 400 bytes. Without a wave, milliseconds and
    // bytes give 0.
    std::uint64_t to_units(std::size_t f) const
    {
        switch (format) {
        case TimeFormat::samples: return f;
        case TimeFormat::bytes: return static_cast<std::uint64_t>(f) * static_cast<std::uint64_t>(wave ? wave->sound.format.block_align : 0);
        default: return rate() ? static_cast<std::uint64_t>(f) * 1000 / static_cast<std::uint64_t>(rate()) : 0;
        }
    }
    // Rounds down, so the way there and back may lose a unit: 1 ms at 22050 Hz is 22 frames, and
    // 22 frames are 0 ms.
    std::uint64_t to_frames(std::uint64_t units) const
    {
        switch (format) {
        case TimeFormat::samples: return units;
        case TimeFormat::bytes: return wave && wave->sound.format.block_align ? units / static_cast<std::uint64_t>(wave->sound.format.block_align) : 0;
        default: return units * static_cast<std::uint64_t>(rate()) / 1000;
        }
    }
};

// The words after the device name, with wait and notify taken out.
struct MciWords {
    // Kept in their own case for file names and aliases; peek lowers a copy to compare keywords.
    std::vector<std::string> rest;
    std::size_t at = 0;
    bool wait = false;
    bool notify = false;

    bool done() const { return at >= rest.size(); }
    std::string peek() const { return done() ? std::string() : lower(rest[at]); }
    bool take(std::string_view keyword)
    {
        if (done() || peek() != keyword)
            return false;
        ++at;
        return true;
    }
    std::optional<std::string> value() { return done() ? std::nullopt : std::optional(rest[at++]); }
};

namespace {

// Brings a playing device up to date with the mixer. When its stream has run out, the stream is
// removed and the device stands stopped at play_to; stopped and paused devices are left alone.
void refresh(Interpreter& in, MciDevice& d)
{
    if (d.mode != Mode::playing)
        return;
    SoundMixer& mixer = in.platform.sound().mixer();
    if (mixer.stream_active(d.stream)) {
        d.position = std::min(d.play_to, mixer.stream_position(d.stream));
        return;
    }
    mixer.remove_stream(d.stream);
    d.stream = 0;
    d.mode = Mode::stopped;
    d.position = d.play_to;
}

// Ends playing (stopped) or holds it (paused; a stopped device stays stopped).
void halt(Interpreter& in, MciDevice& d, Mode mode)
{
    // Comes before the stream is removed, since the position is read from the stream. It may also
    // find the sound already over, and then a pause leaves the device stopped.
    refresh(in, d);
    if (d.stream)
        in.platform.sound().mixer().remove_stream(d.stream);
    d.stream = 0;
    if (d.mode != Mode::stopped || mode == Mode::stopped)
        d.mode = mode;
}

// Plays frames [from, to) of the sound; with `wait` until they have played.
void start(Interpreter& in, MciDevice& d, std::size_t from, std::size_t to, bool wait)
{
    // The device must have no stream here, or the old number would be lost: play halts first, and
    // resume starts from a pause, where halt has cleared it.
    d.play_from = from;
    d.play_to = to;
    d.position = from;
    d.stream = in.platform.sound().mixer().add_stream(d.wave, from, to, false);
    d.mode = Mode::playing;
    if (wait) {
        wait_for_stream(in, d.stream);
        refresh(in, d);
        // Still playing here means the wait ended early; the rest is cut off, so the command
        // returns with the device stopped.
        if (d.mode == Mode::playing)
            halt(in, d, Mode::stopped);
    }
}

// A position in the device's time format, within the sound.
int position_arg(const MciDevice& d, MciWords& w, std::size_t& frames)
{
    auto v = w.value();
    if (!v)
        return mcierr::missing_parameter;
    auto n = parse_long(*v);
    if (!n || *n < 0)
        return mcierr::bad_integer;
    const std::uint64_t f = d.to_frames(static_cast<std::uint64_t>(*n));
    // The length itself is allowed, as the end of the sound. The result is written on success
    // alone, so on an error the caller's value stays.
    if (f > d.frames())
        return mcierr::outofrange;
    frames = static_cast<std::size_t>(f);
    return 0;
}

MciResult status_of(const MciDevice& d, MciWords& w)
{
    // The remaining words form one item, so "Time   Format" is compared as "time format".
    std::string item;
    for (; !w.done(); ++w.at)
        item += (item.empty() ? "" : " ") + lower(w.rest[w.at]);
    if (item.empty())
        return {mcierr::missing_parameter, {}};
    if (item == "mode")
        return {0, d.mode == Mode::playing ? "playing" : d.mode == Mode::paused ? "paused" : "stopped"};
    if (item == "ready" || item == "media present")
        return {0, "true"};
    if (item == "number of tracks" || item == "current track")
        return {0, "1"};
    if (item == "time format")
        return {0, d.format == TimeFormat::samples ? "samples" : d.format == TimeFormat::bytes ? "bytes" : "milliseconds"};
    if (item == "start position")
        return {0, "0"};
    if (item == "format tag")
        return {0, "pcm"};
    // An empty format lets the table be built without a wave; the loop below then answers
    // nonapplicable_function for its items.
    const WaveFormat f = d.wave ? d.wave->sound.format : WaveFormat{};
    const std::pair<const char*, std::uint64_t> numbers[] = {
        {"length", d.to_units(d.frames())},
        {"position", d.to_units(d.position)},
        {"channels", static_cast<std::uint64_t>(f.channels)},
        {"samplespersec", static_cast<std::uint64_t>(f.rate_hz)},
        {"bitspersample", static_cast<std::uint64_t>(f.bits)},
        {"bytespersec", static_cast<std::uint64_t>(f.rate_hz) * static_cast<std::uint64_t>(f.block_align)},
        {"alignment", static_cast<std::uint64_t>(f.block_align)},
    };
    for (const auto& [name, value] : numbers)
        if (item == name)
            return d.wave ? MciResult{0, std::to_string(value)} : MciResult{mcierr::nonapplicable_function, {}};
    return {mcierr::unrecognized_keyword, {}};
}

MciResult set_time_format(MciDevice& d, MciWords& w)
{
    if (w.done())
        return {mcierr::missing_parameter, {}};
    if (!w.take("time") || !w.take("format"))
        return {mcierr::unrecognized_keyword, {}};
    // Past the end peek gives an empty word, which becomes missing_parameter below; stepping on
    // does no harm then, as done() compares with >=.
    const std::string v = w.peek();
    ++w.at;
    if (v == "milliseconds" || v == "ms")
        d.format = TimeFormat::milliseconds;
    else if (v == "samples")
        d.format = TimeFormat::samples;
    else if (v == "bytes")
        d.format = TimeFormat::bytes;
    else
        return {v.empty() ? mcierr::missing_parameter : mcierr::bad_time_format, {}};
    return w.done() ? MciResult{} : MciResult{mcierr::unrecognized_keyword, {}};
}

MciResult seek(Interpreter& in, MciDevice& d, MciWords& w)
{
    if (!w.take("to"))
        return {w.done() ? mcierr::missing_parameter : mcierr::unrecognized_keyword, {}};
    std::size_t target = 0;
    if (w.take("start"))
        target = 0;
    else if (w.take("end"))
        target = d.frames();
    else if (int e = position_arg(d, w, target))
        return {e, {}};
    if (!w.done())
        return {mcierr::unrecognized_keyword, {}};
    // Reached only when all words are right, so a wrong seek leaves the sound playing. The target
    // is stored afterwards, because halt may write the position itself.
    halt(in, d, Mode::stopped);
    d.position = target;
    return {};
}

// play [from n] [to n]: from the position (from the start once played to the end).
MciResult play(Interpreter& in, MciDevice& d, MciWords& w)
{
    // device_command has just refreshed the position, so a play during playing goes on from the
    // current spot. At 22050 Hz "from 1000 to 2000" in milliseconds gives frames 22050 to 44100; a
    // "to" alone that lies before the position ends in outofrange.
    std::size_t from = d.position >= d.frames() ? 0 : d.position;
    std::size_t to = d.frames();
    while (!w.done()) {
        if (w.take("from")) {
            if (int e = position_arg(d, w, from))
                return {e, {}};
        } else if (w.take("to")) {
            if (int e = position_arg(d, w, to))
                return {e, {}};
        } else {
            return {mcierr::unrecognized_keyword, {}};
        }
    }
    if (from > to)
        return {mcierr::outofrange, {}};
    halt(in, d, Mode::stopped);
    start(in, d, from, to, w.wait);
    return {};
}

} // namespace

Mci::Mci() = default;
// Defined after MciDevice, since destroying the devices held by std::unique_ptr needs the complete
// type.
Mci::~Mci() = default;

std::string Mci::mciGetErrorString(int error)
{
    for (const ErrorText& e : error_texts)
        if (e.error == error)
            return e.text;
    return "Unbekannter MCI-Fehler.";
}

MciResult Mci::mciSendString(Interpreter& in, std::string_view command, std::size_t answer_size)
{
    MciResult r = run(in, command);
    // An answer has to be shorter than answer_size, so "1000" needs 5. The command has already run
    // by then: an open that ends in param_overflow leaves its device open.
    if (r.error == 0 && r.answer.size() >= answer_size) {
        r.error = mcierr::param_overflow;
        r.answer.clear();
    }
    if (r.error != 0)
        r.answer.clear();
    Automation& log = in.platform.automation();
    if (log.logging())
        log.log("{\"event\":\"mci\",\"command\":" + json_string_from_ansi(command)
            + ",\"answer\":" + json_string_from_ansi(r.answer) + ",\"error\":" + std::to_string(r.error) + "}");
    return r;
}

void Mci::close_all(Interpreter& in)
{
    while (!m_devices.empty())
        close(in, m_devices.begin()->first);
}

void Mci::close(Interpreter& in, const std::string& key)
{
    auto it = m_devices.find(key);
    if (it == m_devices.end())
        return;
    if (it->second->stream)
        in.platform.sound().mixer().remove_stream(it->second->stream);
    // Comes last, because key may refer to a string inside the device or the map node erased here.
    m_devices.erase(it);
}

MciResult Mci::run(Interpreter& in, std::string_view command)
{
    // Devices opened for one play that has ended are closed now.
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        MciDevice& d = *it->second;
        refresh(in, d);
        // Taken before close, which erases the node that it points to.
        auto next = std::next(it);
        if (d.auto_open && d.mode != Mode::playing)
            close(in, d.key);
        it = next;
    }
    auto words = split_words(command);
    if (!words)
        return {mcierr::no_closing_quote, {}};
    if (words->empty())
        return {mcierr::missing_command_string, {}};
    const std::string verb = lower((*words)[0]);
    MciWords w;
    // Word 0 is the verb and word 1 the device, so parameters start at 2; wait and notify may
    // stand anywhere among them.
    for (std::size_t i = 2; i < words->size(); ++i) {
        const std::string l = lower((*words)[i]);
        if (l == "wait")
            w.wait = true;
        else if (l == "notify")
            w.notify = true; // there is no callback window to tell
        else
            w.rest.push_back((*words)[i]);
    }
    static constexpr std::array<std::string_view, 8> device_verbs = {"play", "stop", "pause", "resume",
        "seek", "status", "set", "close"};
    static constexpr std::array<std::string_view, 9> unsupported = {"record", "save", "cue", "delete",
        "capability", "info", "sysinfo", "load", "break"};
    const bool known = std::find(device_verbs.begin(), device_verbs.end(), verb) != device_verbs.end();
    // The verb is judged before the device name, so "record" alone gives unsupported_function and
    // not missing_device_name.
    if (verb != "open" && !known)
        return {std::find(unsupported.begin(), unsupported.end(), verb) != unsupported.end()
                    ? mcierr::unsupported_function
                    : mcierr::unrecognized_command,
            {}};
    if (words->size() < 2)
        return {mcierr::missing_device_name, {}};
    const std::string name = (*words)[1];
    if (verb == "open") {
        // open takes the name as its first value and relies on it being there.
        w.rest.insert(w.rest.begin(), name);
        return open(in, w);
    }
    if (lower(name) == "all") {
        // Only close and stop accept "all". Closing goes through close_all, since erasing devices
        // inside a range loop over the map would break the loop; stop erases nothing.
        if (verb == "close" && w.done()) {
            close_all(in);
            return {};
        }
        if (verb == "stop" && w.done()) {
            for (auto& [key, d] : m_devices)
                device_command(in, verb, *d, w);
            return {};
        }
        return {mcierr::cannot_use_all, {}};
    }
    MciDevice* device = nullptr;
    bool auto_opened = false;
    if (int e = find(in, name, device, auto_opened))
        return {e, {}};
    if (auto_opened && w.notify) {
        close(in, device->key);
        return {mcierr::notify_on_auto_open, {}};
    }
    // Copied, because a close command destroys the device and its key.
    const std::string key = device->key;
    MciResult r = device_command(in, verb, *device, w);
    // A play without wait keeps its device open until a later command finds it finished; a status
    // or set on a file that was not open closes it again at once.
    if (auto_opened && verb != "close") {
        auto it = m_devices.find(key);
        if (it != m_devices.end() && it->second->mode != Mode::playing)
            close(in, key);
    }
    return r;
}

int Mci::find(Interpreter& in, const std::string& name, MciDevice*& device, bool& auto_opened)
{
    if (auto it = m_devices.find(upper(name)); it != m_devices.end()) {
        device = it->second.get();
        return 0;
    }
    // Not open: a wave file (or "waveaudio!file") is opened for this command.
    std::string type;
    std::string element;
    if (int e = resolve_device(name, {}, type, element))
        return e;
    // A bare "waveaudio" names no file that could be opened for one command.
    if (element.empty())
        return mcierr::invalid_device_name;
    auto wave = load_wave(in, element);
    if (!wave)
        return mcierr::file_not_found;
    auto d = std::make_unique<MciDevice>();
    d->id = m_next_id++;
    // The whole name as given is the key, so the same name in a later command finds this device
    // while it plays.
    d->key = upper(name);
    d->element = element;
    d->wave = std::move(wave);
    d->auto_open = true;
    device = d.get();
    m_devices.emplace(d->key, std::move(d));
    auto_opened = true;
    return 0;
}

MciResult Mci::open(Interpreter& in, MciWords& w)
{
    std::string name = *w.value();
    std::string type;
    std::string alias;
    while (!w.done()) {
        if (w.take("type")) {
            auto v = w.value();
            if (!v)
                return {mcierr::missing_string_argument, {}};
            type = lower(*v);
        } else if (w.take("alias")) {
            auto v = w.value();
            if (!v)
                return {mcierr::missing_string_argument, {}};
            alias = *v;
        } else if (w.take("shareable")) {
        } else {
            return {mcierr::unrecognized_keyword, {}};
        }
    }
    const std::string given_type = type;
    std::string element;
    if (int e = resolve_device(name, given_type, type, element))
        return {e, {}};
    // The alias goes first, then the element, then the type: after "open waveaudio!a.wav" the
    // device is found as "a.wav", after "open waveaudio" as "waveaudio".
    const std::string key = upper(!alias.empty() ? alias : !element.empty() ? element : type);
    if (m_devices.count(key))
        return {alias.empty() ? mcierr::device_open : mcierr::duplicate_alias, {}};
    auto d = std::make_unique<MciDevice>();
    // Without an element the device opens with no wave and takes only the commands that need none.
    if (!element.empty()) {
        d->wave = load_wave(in, element);
        if (!d->wave)
            return {mcierr::file_not_found, {}};
    }
    d->id = m_next_id++;
    d->key = key;
    d->element = element;
    const int id = d->id;
    m_devices.emplace(key, std::move(d));
    return {0, std::to_string(id)};
}

MciResult Mci::device_command(Interpreter& in, const std::string& verb, MciDevice& d, MciWords& w)
{
    refresh(in, d);
    if (verb == "close") {
        if (!w.done())
            return {mcierr::unrecognized_keyword, {}};
        // Destroys d, so the branch returns without touching it again.
        close(in, d.key);
        return {};
    }
    if (verb == "status")
        return status_of(d, w);
    if (verb == "set")
        return set_time_format(d, w);
    if (verb == "stop" || verb == "pause") {
        if (!w.done())
            return {mcierr::unrecognized_keyword, {}};
        halt(in, d, verb == "stop" ? Mode::stopped : Mode::paused);
        return {};
    }
    // The commands above also work on a device without a wave; resume, seek and play need one.
    if (!d.wave)
        return {mcierr::nonapplicable_function, {}};
    if (verb == "resume") {
        if (!w.done())
            return {mcierr::unrecognized_keyword, {}};
        // A stopped or playing device takes resume as a success without effect. A paused one goes
        // on from the position halt kept to the old play_to.
        if (d.mode == Mode::paused)
            start(in, d, d.position, d.play_to, w.wait);
        return {};
    }
    if (verb == "seek")
        return seek(in, d, w);
    // run lets only the verbs of device_verbs through, so play is what remains.
    return play(in, d, w);
}

} // namespace zorv
