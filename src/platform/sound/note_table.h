#pragma once
// The note frequencies of the voice driver and the music player: 85 entries of 32 bits, whole
// hertz in the high word and 0 in the low word. Entry 0 is the rest (20000 Hz, inaudible);
// entry 1 + 12 * octave + semitone holds octave 0..6, semitone 0 (C) .. 11 (B).

#include <array>
#include <cstdint>

namespace zorv {

inline constexpr int note_table_size = 85;
inline constexpr std::uint32_t rest_hz = 20000;

using NoteTable = std::array<std::uint32_t, note_table_size>;

constexpr NoteTable build_note_table()
{
    // C, C#, D, ... B of octave 4 (A = 880 Hz); each sharp is the mean of its neighbours.
    constexpr double naturals[] = {523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77};
    double base[12] = {};
    const int natural_semitone[] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i)
        base[natural_semitone[i]] = naturals[i];
    for (int s : {1, 3, 6, 8, 10})
        base[s] = (base[s - 1] + base[s + 1]) / 2;
    NoteTable t{};
    t[0] = rest_hz << 16;
    for (int octave = 0; octave <= 6; ++octave)
        for (int semitone = 0; semitone < 12; ++semitone) {
            const double hz = base[semitone] * static_cast<double>(1 << octave) / 16.0;
            t[static_cast<std::size_t>(1 + 12 * octave + semitone)] = static_cast<std::uint32_t>(hz) << 16;
        }
    return t;
}

inline constexpr NoteTable note_table = build_note_table();

static_assert(note_table[1 + 12 * 4 + 9] == 880u << 16);
static_assert(note_table[1 + 9] == 55u << 16);

} // namespace zorv
