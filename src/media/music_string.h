#pragma once
// The music-string player: walks a tune ("T120 L4 O4 C D E8 P4 MS G#.") and queues its notes
// and rests on the voice. The settings stay from one tune to the next.

#include <cstdint>
#include <functional>
#include <string_view>

namespace zorv {

struct MusicSettings {
    int tempo = 120;  // quarter notes a minute
    int length = 4;   // 1 whole, 2 half, 4 quarter, ...
    int octave = 4;   // 0..6
    char style = 'N'; // N normal, S staccato, L legato; any other letter leaves notes out
};

// Queues one voice entry (frequency as 16.16 hertz, duration in driver units); a result
// other than 0 is the driver's refusal, and the rest of the tune is skipped.
using QueueTone = std::function<int(std::uint32_t frequency, int duration)>;

// Plays `tune` (the caller has removed its blanks) with `settings`, which it
// changes as the tune says. Returns 0, or the first refusal of `queue`.
int play_music_string(MusicSettings& settings, std::string_view tune, const QueueTone& queue);

// A note's duration in driver units: 90240 div (tempo * length), 135360 div (tempo * length)
// when dotted, clamped to 1..32767.
int music_duration(int tempo, int length, bool dotted);

} // namespace zorv
