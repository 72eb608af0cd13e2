// TONE, NOTE and MUSIC play on voice 1 of the sound driver and wait; PLAYSOUND plays a wave
// file; @MCI$ passes a command string to the MCI and &MCIERROR reads its last error.

#include "core/errors.h"
#include "data/long_names.h"
#include "media/sound_handlers.h"
#include "media/sound_state.h"
#include "platform/platform.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int msg_sound_failed = 234;
constexpr unsigned playsound_flag_mask = 0x1B; // everything but the sound-in-memory bit
constexpr std::size_t mci_answer_size = 255;

void sound_failed(Interpreter& in) { ReportWarning(in, msg_sound_failed, ""); }

// The driver's failures are numbers below 0 (OpenSound's success is its voice count): every
// result other than 0, and an OpenSound below 0, counts as a refusal.

// StartSound and the wait for the queue to be played: false when either fails.
bool play_queue(SoundDriver& sound)
{
    return sound.StartSound() == 0 && sound.WaitSoundState(voice_state::queue_empty) == 0;
}

void st_tone(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    const std::int16_t frequency = in.reg.integer;
    ScanArgument(in, sep_rest, kind_any);
    const std::int16_t duration = in.reg.integer;
    in.handled = true;
    SoundDriver& sound = in.platform.sound();
    // The device is closed before a warning box, which may end the program.
    if (sound.OpenSound() < 0) {
        sound_failed(in);
        return;
    }
    const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(frequency) * 65536 + 1);
    if (sound.SetVoiceSound(1, value, duration) != 0) {
        sound.CloseSound();
        sound_failed(in);
        return;
    }
    const bool played = play_queue(sound);
    sound.CloseSound();
    if (!played)
        sound_failed(in);
}

void st_note(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    const std::int16_t note = in.reg.integer;
    ScanArgument(in, ',', kind_any);
    const std::int16_t length = in.reg.integer;
    ScanArgument(in, sep_rest, kind_any);
    const std::int16_t dots = in.reg.integer;
    in.handled = true;
    SoundDriver& sound = in.platform.sound();
    if (sound.OpenSound() < 0) {
        sound_failed(in);
        return;
    }
    sound.SetVoiceAccent(1, 120, 255, accent_mode::normal, 0);
    if (sound.SetVoiceNote(1, note, length, dots) != 0) {
        sound.CloseSound();
        sound_failed(in);
        return;
    }
    const bool played = play_queue(sound);
    sound.CloseSound();
    if (!played)
        sound_failed(in);
}

void st_music(Interpreter& in)
{
    ScanArgument(in, sep_rest, kind_text);
    std::string tune;
    for (char c : in.reg.text.view())
        if (c != ' ')
            tune.push_back(c);
    in.handled = true;
    SoundDriver& sound = in.platform.sound();
    sound.CloseSound();
    if (sound.OpenSound() < 0) {
        sound_failed(in);
        return;
    }
    SoundState& state = sound_state(in);
    // A refused entry skips the rest of the tune.
    int result = play_music_string(state.music, tune,
        [&sound](std::uint32_t frequency, int duration) { return sound.SetVoiceSound(1, frequency, duration); });
    if (result == 0)
        result = sound.SetVoiceSound(1, 0, 1);
    if (result == 0) {
        sound.SetVoiceThreshold(1, 0);
        result = sound.StartSound();
    }
    if (result != 0) {
        sound.CloseSound();
        sound_failed(in);
        return;
    }
    // The window stays alive while the tune plays; the wait also ends when the voice fails.
    const bool heard = sound.mixer().rate_hz() > 0;
    do {
        if (in.pump_messages)
            in.pump_messages(in);
        if (sound.GetThresholdStatus() == 1)
            break;
        if (heard)
            in.platform.host().wait(5);
    } while (true);
    sound.CloseSound();
}

void st_playsound(Interpreter& in)
{
    ScanArgument(in, ',', kind_raw_text);
    Text file = in.reg.text;
    // A name without a short form (a sound alias of WIN.INI, a missing file) stays as it is.
    if (!file.empty() && UseLongNames(in)) {
        Text short_form = ShortName(in, file.view());
        if (!short_form.empty())
            file = short_form;
    }
    ScanArgument(in, sep_rest, kind_any);
    const auto flags = static_cast<unsigned>(static_cast<std::uint16_t>(in.reg.integer)) & playsound_flag_mask;
    in.reg.integer = static_cast<std::int16_t>(flags);
    in.handled = true;
    sndPlaySound(in, file.view(), flags);
}

void fn_mci(Interpreter& in)
{
    ScanArgument(in, ')', kind_raw_text);
    const Text command = in.reg.text;
    SoundState& state = sound_state(in);
    MciResult r = state.mci.mciSendString(in, command.view(), mci_answer_size);
    state.last_mci_error = r.error;
    in.reg.text = Text(r.error == 0 ? r.answer : Mci::mciGetErrorString(r.error));
    in.function_handled = true;
}

void sv_mcierror(Interpreter& in)
{
    const std::int32_t e = sound_state(in).last_mci_error;
    in.reg.long_int = e;
    in.reg.integer = static_cast<std::int16_t>(e & 0xFFFF);
}

} // namespace

void SoundState::on_end(Interpreter& in, int)
{
    mci.close_all(in);
    stop_played_sound(in);
    in.platform.sound().CloseSound();
}

void register_sound_handlers(HandlerTables& t)
{
    t.statements[227] = st_tone;
    t.statements[228] = st_note;
    t.statements[242] = st_music;
    t.statements[156] = st_playsound;
    t.functions[182] = fn_mci;
    t.system_variables[141] = sv_mcierror;
}

} // namespace zorv
