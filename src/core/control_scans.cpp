#include "core/control_scans.h"

#include "values/conversions.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zorv {

// `count` is not a scan but the number of kinds, which sizes the partner array; it has to stay
// last.
enum class Scan { branch, block_end, loop_end, procedure_end, count };

// Remembered scan results: per scan kind and start line, the partner line + 1 (0 unknown).
struct ControlScanCache final : Module {
    std::vector<int> partner[static_cast<int>(Scan::count)];
    std::unordered_map<std::string, int> labels;

    int* slot(Interpreter& in, Scan kind, int from)
    {
        auto& v = partner[static_cast<int>(kind)];
        // Sized on first use, with one entry for each index from 0 to line_count().
        if (v.empty())
            v.assign(static_cast<std::size_t>(in.program.line_count()) + 1, 0);
        return &v[static_cast<std::size_t>(from)];
    }
};

namespace {

// Reached through the interpreter's pointer: no module lookup per scan.
ControlScanCache& control_scan_cache(Interpreter& in)
{
    if (!in.control_scans)
        in.control_scans = &in.module<ControlScanCache>();
    return *in.control_scans;
}

// Only stops at nesting 0 belong to the starting line. With IF on 10, an inner IF on 11, its ELSE
// on 12 and ENDIF on 13, a scan from 10 passes all three and stops at an ELSE on 14.
int scan_branch(const ProgramImage& p, int from)
{
    int nesting = 0;
    for (int i = from + 1; i <= p.line_count(); ++i) {
        switch (p.token(i)) {
        case tok::if_:
        case tok::if_not: ++nesting; break;
        case tok::end_if:
            if (nesting == 0)
                return i;
            --nesting;
            break;
        case tok::else_:
        case tok::else_if:
            if (nesting == 0)
                return i;
            break;
        default: break;
        }
    }
    return 0;
}

int scan_block_end(const ProgramImage& p, int from)
{
    int nesting = 0;
    for (int i = from + 1; i <= p.line_count(); ++i) {
        std::uint8_t t = p.token(i);
        if (t == tok::if_ || t == tok::if_not) {
            ++nesting;
        } else if (t == tok::end_if) {
            if (nesting == 0)
                return i;
            --nesting;
        }
    }
    return 0;
}

// Two opening tokens may share one closing token, as WHILE and WHILENOT do; a block with a single
// opening token passes it twice.
int scan_nested(const ProgramImage& p, int from, std::uint8_t open1, std::uint8_t open2,
    std::uint8_t close)
{
    int nesting = 0;
    for (int i = from + 1; i <= p.line_count(); ++i) {
        std::uint8_t t = p.token(i);
        if (t == open1 || t == open2) {
            ++nesting;
        } else if (t == close) {
            if (nesting == 0)
                return i;
            --nesting;
        }
    }
    return 0;
}

int scan(const ProgramImage& p, Scan kind, int from)
{
    switch (kind) {
    case Scan::branch: return scan_branch(p, from);
    case Scan::block_end: return scan_block_end(p, from);
    case Scan::loop_end: return scan_nested(p, from, tok::while_, tok::while_not, tok::wend);
    default: return scan_nested(p, from, tok::proc, tok::proc, tok::end_proc);
    }
}

int cached_scan(Interpreter& in, Scan kind, int from)
{
    // A start line outside the program has no entry in the table, so it is scanned directly.
    if (!in.use_caches || from < 0 || from > in.program.line_count())
        return scan(in.program, kind, from);
    int* slot = control_scan_cache(in).slot(in, kind, from);
    if (*slot == 0)
        *slot = scan(in.program, kind, from) + 1;
    return *slot - 1;
}

int search_label(const ProgramImage& p, std::string_view label)
{
    for (int i = 1; i <= p.line_count(); ++i) {
        const Text& line = p.line(i);
        // The line needs the token byte and the whole label; shorter ones are skipped before
        // substr.
        if (line.size() < 1 + label.size())
            continue;
        // Only the line is folded to upper case, so the label must arrive in upper case. Text
        // after the label does not matter.
        if (UpperText(line.view().substr(1, label.size())) == label)
            return i;
    }
    return 0;
}

} // namespace

int next_branch_stop(Interpreter& in, int from) { return cached_scan(in, Scan::branch, from); }
int next_block_end(Interpreter& in, int from) { return cached_scan(in, Scan::block_end, from); }
int next_loop_end(Interpreter& in, int from) { return cached_scan(in, Scan::loop_end, from); }
int next_procedure_end(Interpreter& in, int from)
{
    return cached_scan(in, Scan::procedure_end, from);
}

int label_line(Interpreter& in, const Text& label)
{
    if (!in.use_caches)
        return search_label(in.program, label.view());
    auto& labels = control_scan_cache(in).labels;
    // One lookup both finds and reserves the entry. A label that does not exist keeps its 0, so
    // the program is searched once per label.
    auto [it, inserted] = labels.try_emplace(label.str(), 0);
    if (inserted)
        it->second = search_label(in.program, label.view());
    return it->second;
}

} // namespace zorv
