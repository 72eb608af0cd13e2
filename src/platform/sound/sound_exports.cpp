/*
 * Lets programs call the voice driver by name. sound_exports pairs each export name with a small
 * wrapper that reads its arguments from the parameter block, counting from 1, calls one
 * SoundDriver method and hands the result back in 16 bits. Nothing is kept here: the queue, the
 * accent and the thresholds live in the driver that p.sound() returns, and range checks are left
 * to it.
 */
#include "platform/sound/sound_exports.h"

#include "platform/platform.h"

namespace zorv {

namespace {

// A 16-bit result in AX (the driver's failures are negative).
std::uint32_t ax(int value) { return static_cast<std::uint16_t>(value); }

SoundDriver& driver(Platform& p) { return p.sound(); }

// A failure such as device_not_available (-1) comes back as 65535, with the upper half of the
// register value zero.
std::uint32_t open_sound(Platform& p, const ParameterBlock&) { return ax(driver(p).OpenSound()); }
std::uint32_t close_sound(Platform& p, const ParameterBlock&)
{
    driver(p).CloseSound();
    return 0;
}
std::uint32_t set_voice_queue_size(Platform& p, const ParameterBlock& a)
{
    return ax(driver(p).SetVoiceQueueSize(a.integer(1), a.integer(2)));
}
std::uint32_t set_voice_note(Platform& p, const ParameterBlock& a)
{
    return ax(driver(p).SetVoiceNote(a.integer(1), a.integer(2), a.integer(3), a.integer(4)));
}
std::uint32_t set_voice_accent(Platform& p, const ParameterBlock& a)
{
    return ax(driver(p).SetVoiceAccent(a.integer(1), a.integer(2), a.integer(3), a.integer(4), a.integer(5)));
}
std::uint32_t set_voice_sound(Platform& p, const ParameterBlock& a)
{
    // The frequency takes a whole dword because it is 16.16 fixed point: 440 Hz is 440 * 65536 =
    // 28835840.
    return ax(driver(p).SetVoiceSound(a.integer(1), a.dword(2), a.integer(3)));
}
std::uint32_t set_voice_threshold(Platform& p, const ParameterBlock& a)
{
    return ax(driver(p).SetVoiceThreshold(a.integer(1), a.integer(2)));
}
std::uint32_t get_threshold_status(Platform& p, const ParameterBlock&) { return ax(driver(p).GetThresholdStatus()); }
std::uint32_t start_sound(Platform& p, const ParameterBlock&) { return ax(driver(p).StartSound()); }
std::uint32_t stop_sound(Platform& p, const ParameterBlock&) { return ax(driver(p).StopSound()); }
std::uint32_t wait_sound_state(Platform& p, const ParameterBlock& a) { return ax(driver(p).WaitSoundState(a.integer(1))); }

} // namespace

std::vector<BuiltinExport> sound_exports()
{
    // One character stands for one parameter, % where the wrapper reads an integer and & where it
    // reads a dword, so string and wrapper must change together.
    return {
        {"OPENSOUND", "", open_sound},
        {"CLOSESOUND", "", close_sound},
        {"SETVOICEQUEUESIZE", "%%", set_voice_queue_size},
        {"SETVOICENOTE", "%%%%", set_voice_note},
        {"SETVOICEACCENT", "%%%%%", set_voice_accent},
        {"SETVOICESOUND", "%&%", set_voice_sound},
        {"SETVOICETHRESHOLD", "%%", set_voice_threshold},
        {"GETTHRESHOLDSTATUS", "", get_threshold_status},
        {"STARTSOUND", "", start_sound},
        {"STOPSOUND", "", stop_sound},
        {"WAITSOUNDSTATE", "%", wait_sound_state},
    };
}

} // namespace zorv
