#pragma once
// MMSYSTEM's command-string interface (mciSendString, mciGetErrorString): the waveaudio
// device plays wave files through the host's mixer; "sequencer", "cdaudio" and the other
// device types are not installed on this machine. Each command string is logged as
// {"event":"mci","command":…,"answer":…,"error":…}.
//
// Commands: open (type, alias, shareable), play (from, to), stop, pause, resume, seek (to
// start, end or a position), status (length, position, mode, ready, time format, media
// present, number of tracks, current track, channels, samplespersec, bitspersample,
// bytespersec, alignment, format tag, start position), set (time format milliseconds, ms,
// samples, bytes), close (a device or all); wait and notify with each. A device is named by
// its alias or, without one, by its element; a command naming a wave file that is not open
// opens it for the command and closes it afterwards.

#include "media/wave_player.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zorv {

// The MCI's error numbers (256 and above).
namespace mcierr {
inline constexpr int invalid_device_id = 257;
inline constexpr int unrecognized_keyword = 259;
inline constexpr int unrecognized_command = 261;
inline constexpr int invalid_device_name = 263;
inline constexpr int device_open = 265;
inline constexpr int missing_command_string = 267;
inline constexpr int param_overflow = 268;
inline constexpr int missing_string_argument = 269;
inline constexpr int bad_integer = 270;
inline constexpr int missing_parameter = 273;
inline constexpr int unsupported_function = 274;
inline constexpr int file_not_found = 275;
inline constexpr int cannot_use_all = 279;
inline constexpr int extension_not_found = 281;
inline constexpr int outofrange = 282;
inline constexpr int duplicate_alias = 289;
inline constexpr int missing_device_name = 292;
inline constexpr int bad_time_format = 293;
inline constexpr int no_closing_quote = 294;
inline constexpr int notify_on_auto_open = 300;
inline constexpr int nonapplicable_function = 302;
inline constexpr int device_not_installed = 306;
} // namespace mcierr

struct MciDevice;
struct MciWords;

struct MciResult {
    int error = 0;
    std::string answer; // ANSI
};

class Mci {
public:
    Mci();
    ~Mci();
    Mci(const Mci&) = delete;
    Mci& operator=(const Mci&) = delete;

    // mciSendString with an answer buffer of `answer_size` bytes and no callback window.
    MciResult mciSendString(Interpreter& in, std::string_view command, std::size_t answer_size);
    // Closes every device.
    void close_all(Interpreter& in);

    // mciGetErrorString: the German text of an error number (at most 255 bytes).
    static std::string mciGetErrorString(int error);

private:
    MciResult run(Interpreter& in, std::string_view command);
    MciResult open(Interpreter& in, MciWords& w);
    MciResult device_command(Interpreter& in, const std::string& verb, MciDevice& d, MciWords& w);
    // Finds the device a command names; opens a wave file that is not open for the command.
    int find(Interpreter& in, const std::string& name, MciDevice*& device, bool& auto_opened);
    void close(Interpreter& in, const std::string& key);

    std::map<std::string, std::unique_ptr<MciDevice>> m_devices; // by upper-case name
    int m_next_id = 1;
};

} // namespace zorv
