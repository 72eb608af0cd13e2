#include "media/music_string.h"

#include "platform/sound/note_table.h"
#include "values/conversions.h"

#include <algorithm>

namespace zorv {

namespace {

constexpr int max_number = 32767;
constexpr int max_digits = 5;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class TuneReader {
public:
    explicit TuneReader(std::string_view tune) : m_tune(tune) {}

    bool at_end() const { return m_at >= m_tune.size(); }
    // The next character in upper case, 0 at the end; nothing is consumed.
    char peek() const { return at_end() ? '\0' : static_cast<char>(upper_byte(static_cast<std::uint8_t>(m_tune[m_at]))); }
    char take()
    {
        char c = peek();
        if (!at_end())
            ++m_at;
        return c;
    }
    // The run of digits here: at most five are read, any further ones consumed; capped at
    // 32767; 0 when there are none.
    int number()
    {
        int value = 0;
        int digits = 0;
        while (!at_end() && is_digit(m_tune[m_at])) {
            if (digits++ < max_digits)
                value = value * 10 + (m_tune[m_at] - '0');
            ++m_at;
        }
        return std::min(value, max_number);
    }

private:
    std::string_view m_tune;
    std::size_t m_at = 0;
};

int semitone_of(char letter)
{
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

enum class NoteKind { note, rest };

// One note (semitone 0..11) or a rest with its sign, length and dot.
int play_note(MusicSettings& s, TuneReader& r, NoteKind kind, int semitone, const QueueTone& queue)
{
    const char sign = r.peek();
    if (sign == '#' || sign == '+' || sign == '-') {
        r.take();
        // Signs after a rest are read and left without effect.
        if (kind == NoteKind::note)
            semitone += sign == '-' ? -1 : 1;
    }
    int length = s.length;
    if (is_digit(r.peek())) {
        // A length of 0 keeps the current one.
        if (int n = r.number(); n > 0)
            length = n;
    }
    const bool dotted = r.peek() == '.';
    if (dotted)
        r.take();
    const int d = music_duration(s.tempo, length, dotted);
    const std::uint32_t rest = note_table[0];
    if (kind == NoteKind::rest)
        return queue(rest, d);
    // A raised B or a lowered C reaches the neighbouring octave; the table's ends hold.
    const int entry = std::clamp(1 + 12 * s.octave + semitone, 1, note_table_size - 1);
    const std::uint32_t tone = note_table[static_cast<std::size_t>(entry)];
    switch (s.style) {
    case 'N':
        if (int e = queue(tone, d * 7 / 8))
            return e;
        return queue(rest, d / 8);
    case 'S':
        if (int e = queue(tone, d * 4 / 8))
            return e;
        return queue(rest, d * 4 / 8);
    case 'L': return queue(tone, d);
    default: return 0;
    }
}

void set_octave(MusicSettings& s, int octave) { s.octave = std::clamp(octave, 0, 6); }

} // namespace

int music_duration(int tempo, int length, bool dotted)
{
    const std::int64_t product = std::int64_t{tempo} * length;
    if (product <= 0)
        return max_number;
    const std::int64_t d = (dotted ? 135360 : 90240) / product;
    return static_cast<int>(std::clamp<std::int64_t>(d, 1, max_number));
}

int play_music_string(MusicSettings& s, std::string_view tune, const QueueTone& queue)
{
    TuneReader r(tune);
    while (!r.at_end()) {
        const char c = r.take();
        if (int semitone = semitone_of(c); semitone >= 0) {
            if (int e = play_note(s, r, NoteKind::note, semitone, queue))
                return e;
            continue;
        }
        switch (c) {
        case '<': set_octave(s, s.octave - 1); break;
        case '>': set_octave(s, s.octave + 1); break;
        case 'P':
            if (int e = play_note(s, r, NoteKind::rest, 0, queue))
                return e;
            break;
        case 'L':
            if (int n = r.number(); n > 0)
                s.length = n;
            break;
        case 'O': set_octave(s, r.number()); break;
        case 'T':
            if (int n = r.number(); n > 0)
                s.tempo = n;
            break;
        case 'M':
            if (!r.at_end())
                s.style = r.take();
            break;
        default: break; // blanks and every other character
        }
    }
    return 0;
}

} // namespace zorv
