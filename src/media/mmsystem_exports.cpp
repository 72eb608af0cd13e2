/*
 * Carries MMSYSTEM calls over to the program's own sound state. A handler takes its arguments from
 * the parameter block by position, counted from 1, copies strings out of the platform's memory,
 * calls the media code and writes a text answer back through copy_text. Playing and command
 * strings need the calling program and fail without one; error texts do not.
 */
#include "media/mmsystem_exports.h"

#include "media/mci.h"
#include "media/sound_state.h"
#include "media/wave_player.h"
#include "platform/platform.h"

#include <algorithm>

namespace zorv {

namespace {

Interpreter* program_of(Platform& p) { return static_cast<Interpreter*>(p.calling_program); }

std::string text_at(Platform& p, std::uint32_t pointer) { return p.memory().text_at(pointer); }

void copy_text(Platform& p, std::uint32_t pointer, int capacity, std::string_view text)
{
    p.memory().copy_text(pointer, capacity > 0 ? static_cast<std::size_t>(capacity) : 0, text);
}

std::uint32_t snd_play_sound(Platform& p, const ParameterBlock& a)
{
    Interpreter* in = program_of(p);
    return in && sndPlaySound(*in, text_at(p, a.dword(1)), a.word(2)) ? 1 : 0;
}

// mciSendString(command, answer buffer, its size, callback window): the error number; the
// answer goes into the buffer (cut to its size).
std::uint32_t mci_send_string(Platform& p, const ParameterBlock& a)
{
    Interpreter* in = program_of(p);
    if (!in)
        return mcierr::unsupported_function;
    // The size is a signed word: FFFFh becomes -1, so the command runs with a size of 1 while
    // copy_text gets a capacity of 0.
    const int capacity = static_cast<std::int16_t>(a.word(3));
    MciResult r = sound_state(*in).mci.mciSendString(*in, text_at(p, a.dword(1)),
        static_cast<std::size_t>(std::max(capacity, 1)));
    copy_text(p, a.dword(2), capacity, r.answer);
    return static_cast<std::uint32_t>(r.error);
}

std::uint32_t mci_get_error_string(Platform& p, const ParameterBlock& a)
{
    copy_text(p, a.dword(2), static_cast<std::int16_t>(a.word(3)), Mci::mciGetErrorString(static_cast<int>(a.dword(1))));
    return 1;
}

} // namespace

void add_mmsystem_exports(ExportTableModule& mmsystem)
{
    // The three entries are added together, so finding the first one means the module is already
    // filled.
    if (mmsystem.callable_export("SNDPLAYSOUND"))
        return;
    mmsystem.add({"SNDPLAYSOUND", "#%", snd_play_sound});
    mmsystem.add({"MCISENDSTRING", "##%%", mci_send_string});
    mmsystem.add({"MCIGETERRORSTRING", "&#%", mci_get_error_string});
}

} // namespace zorv
