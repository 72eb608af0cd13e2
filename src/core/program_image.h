#pragma once
// The loaded program: one line text per compiled line, numbered from 1. Never changed after
// loading.

#include "core/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

inline constexpr int max_program_lines = 16382;

struct ProgramImage {
    std::vector<Text> lines; // lines[0] is unused; lines[1..line_count()] are the program
    std::string file_name;   // the name under which the program was opened

    ProgramImage() { lines.resize(1); }
    int line_count() const { return static_cast<int>(lines.size()) - 1; }
    const Text& line(int index) const { return lines[static_cast<std::size_t>(index)]; }
    // The statement token of line i; 0 for an empty record.
    std::uint8_t token(int index) const
    {
        const Text& l = line(index);
        return l.empty() ? 0 : l.front();
    }
};

} // namespace zorv
