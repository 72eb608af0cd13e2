#include "media/mmsystem_exports.h"

#include "media/mci.h"
#include "media/sound_state.h"
#include "media/wave_player.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace zorv {

namespace {

Interpreter* program_of(Platform& p) { return static_cast<Interpreter*>(p.calling_program); }

// The bytes from a far pointer to the end of its block; empty for a pointer to no block.
std::span<std::uint8_t> block_from(Platform& p, std::uint32_t pointer)
{
    GlobalMemory& memory = p.memory();
    const std::uint16_t handle = memory.handle_of(pointer);
    if (pointer == 0 || handle == 0 || (pointer & 0xFFFF) >= memory.GlobalSize(handle))
        return {};
    const std::uint32_t size = memory.GlobalSize(handle) - (pointer & 0xFFFF);
    std::uint8_t* bytes = memory.resolve(pointer, size);
    return bytes ? std::span<std::uint8_t>(bytes, size) : std::span<std::uint8_t>();
}

std::string text_at(Platform& p, std::uint32_t pointer)
{
    const auto b = block_from(p, pointer);
    const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
    return std::string(b.begin(), end);
}

void copy_text(Platform& p, std::uint32_t pointer, int capacity, std::string_view text)
{
    auto b = block_from(p, pointer);
    const std::size_t room = std::min<std::size_t>(b.size(), capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    if (room == 0)
        return;
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(b.data(), text.data(), n);
    b[n] = 0;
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
    if (mmsystem.callable_export("SNDPLAYSOUND"))
        return;
    mmsystem.add({"SNDPLAYSOUND", "#%", snd_play_sound});
    mmsystem.add({"MCISENDSTRING", "##%%", mci_send_string});
    mmsystem.add({"MCIGETERRORSTRING", "&#%", mci_get_error_string});
}

} // namespace zorv
