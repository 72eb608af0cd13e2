#pragma once
// Checks of a table and its index as they lie on disk, independent of the engine's own reader:
// the NDX file is walked block by block (every child inside the blocks in use, no block reached
// twice, keys in order, every separator between the keys left and right of it), and the table's
// records are compared with what the writer of the test put there. Used after crashes and full
// disks, where the engine's reader might paper over what a later reader would trip on.

#include "data/dbase_table.h"
#include "data/little_endian.h"
#include "data/ndx_index.h"
#include "dbase_test_support.h"

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

struct NdxEntry {
    std::vector<std::uint8_t> key;
    std::uint32_t record = 0;
};

struct NdxWalk {
    std::string problem; // empty: a valid tree
    std::vector<NdxEntry> entries; // in key order
};

inline NdxWalk walk_ndx_file(const std::string& path)
{
    NdxWalk w;
    std::vector<std::uint8_t> f = file_bytes(path);
    if (f.size() < 1024) {
        w.problem = "file shorter than header and root";
        return w;
    }
    const std::uint32_t root = get32(&f[0]);
    const std::uint32_t next_free = get32(&f[4]);
    const int key_length = get16(&f[12]);
    const int keys_per_node = get16(&f[14]);
    const bool numeric = get16(&f[16]) != 0;
    const int group = get16(&f[18]);
    const std::uint64_t blocks = (f.size() + 511) / 512;
    if (next_free < 2 || next_free > blocks || root < 1 || root >= next_free || group < key_length + 8) {
        w.problem = "header: root " + std::to_string(root) + ", next free " + std::to_string(next_free)
            + ", blocks " + std::to_string(blocks);
        return w;
    }
    auto less = [&](const std::uint8_t* a, const std::uint8_t* b) {
        if (numeric) {
            double x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            return x < y;
        }
        return std::memcmp(a, b, static_cast<std::size_t>(key_length)) < 0;
    };
    std::set<std::uint32_t> seen;
    // Returns false on a problem; appends the leaf entries in order.
    std::function<bool(std::uint32_t, int)> walk = [&](std::uint32_t block, int depth) -> bool {
        if (depth > 25 || !seen.insert(block).second) {
            w.problem = "block " + std::to_string(block) + " reached twice or too deep";
            return false;
        }
        if (static_cast<std::uint64_t>(block) * 512 + 512 > f.size()) {
            w.problem = "block " + std::to_string(block) + " past the end of the file";
            return false;
        }
        const std::uint8_t* n = &f[static_cast<std::size_t>(block) * 512];
        const int count = get16(n);
        if (get16(n + 2) != 0 || count > keys_per_node) {
            w.problem = "block " + std::to_string(block) + " holds " + std::to_string(count) + " keys";
            return false;
        }
        auto at = [&](int i) { return n + 4 + static_cast<std::size_t>(i) * group; };
        if (get32(at(0)) == 0) { // a leaf
            for (int i = 0; i < count; ++i)
                w.entries.push_back({std::vector<std::uint8_t>(at(i) + 8, at(i) + 8 + key_length), get32(at(i) + 4)});
            return true;
        }
        for (int i = 0; i <= count; ++i) {
            std::uint32_t child = get32(at(i));
            if (child == 0 || child >= next_free) {
                w.problem = "block " + std::to_string(block) + " points at block " + std::to_string(child);
                return false;
            }
            std::size_t before = w.entries.size();
            if (!walk(child, depth + 1))
                return false;
            // Every key left of a separator is not greater, every key right of it not less.
            for (std::size_t e = before; e < w.entries.size(); ++e) {
                if (i < count && less(at(i) + 8, w.entries[e].key.data())) {
                    w.problem = "a key greater than its separator below block " + std::to_string(block);
                    return false;
                }
                if (i > 0 && less(w.entries[e].key.data(), at(i - 1) + 8)) {
                    w.problem = "a key less than the separator before it below block " + std::to_string(block);
                    return false;
                }
            }
        }
        return true;
    };
    if (!walk(root, 0))
        return w;
    for (std::size_t i = 1; i < w.entries.size(); ++i)
        if (less(w.entries[i].key.data(), w.entries[i - 1].key.data())) {
            w.problem = "keys out of order at entry " + std::to_string(i);
            return w;
        }
    return w;
}

// A table written by the tests below: field NR holds the record's own number, field KEY its
// key, `key_of(number)`.
using KeyOf = std::function<std::string(std::int32_t)>;

// What a crash or a failed write may leave: the header counts `count` records, each of them
// whole and right; no record behind them that a finished append wrote (at most the one an
// append in progress wrote); the index a valid tree with exactly one entry per counted record,
// under its key, and at most one more for the uncounted record. Empty when all holds.
inline std::string check_table_on_disk(const std::string& dbf, const std::string& ndx, const KeyOf& key_of,
    std::int32_t& count)
{
    std::ostringstream out;
    DbContext ctx;
    Table t(ctx);
    if (!t.init(dbf) || !t.use())
        return "the table does not open: " + std::to_string(ctx.error.code) + " " + ctx.error.detail;
    count = t.record_count();
    std::vector<std::uint8_t> bytes;
    auto number_in = [&](std::int32_t r) -> long {
        if (!t.read_record_bytes(r, bytes))
            return -1;
        const FieldInfo& f = t.field(1);
        auto v = parse_field_number(std::string_view(reinterpret_cast<const char*>(bytes.data()) + f.offset, f.length));
        return v ? static_cast<long>(*v) : -1;
    };
    for (std::int32_t r = 1; r <= count; ++r) {
        t.get(r);
        if (number_in(r) != r || field_text(t, "KEY") != key_of(r))
            out << "record " << r << " is not the one written; ";
    }
    ctx.error.clear();
    // A finished append is counted: behind the counted records stands at most the one that
    // was being appended.
    if (number_in(count + 2) == count + 2)
        out << "record " << count + 2 << " was written but is not counted; ";
    const bool pending = number_in(count + 1) == count + 1;
    ctx.error.clear();
    t.close();

    NdxWalk w = walk_ndx_file(ndx);
    if (!w.problem.empty())
        return out.str() + "index: " + w.problem;
    std::vector<int> seen(static_cast<std::size_t>(count) + 2, 0);
    for (const NdxEntry& e : w.entries) {
        if (e.record < 1 || e.record > static_cast<std::uint32_t>(count) + (pending ? 1u : 0u)) {
            out << "index entry of record " << e.record << "; ";
            continue;
        }
        std::string key = key_of(static_cast<std::int32_t>(e.record));
        key.resize(e.key.size(), ' ');
        if (std::string(e.key.begin(), e.key.end()) != key)
            out << "record " << e.record << " under another key; ";
        ++seen[e.record];
    }
    for (std::int32_t r = 1; r <= count; ++r)
        if (seen[static_cast<std::size_t>(r)] != 1)
            out << "record " << r << " has " << seen[static_cast<std::size_t>(r)] << " index entries; ";
    return out.str();
}

// The records the engine finds walking the index in key order, after opening it as a script
// does (which drops the entry of an append cut short).
inline std::vector<std::int32_t> records_in_key_order(const std::string& dbf, const std::string& ndx_base)
{
    DbContext ctx;
    Table t(ctx);
    std::vector<std::int32_t> order;
    if (!t.init(dbf) || !t.use())
        return order;
    t.open_index_list(ndx_base);
    for (t.get(move::first); !t.at_end() && !ctx.error.is_set() && t.current_record() != 0; t.get(move::next)) {
        order.push_back(t.current_record());
        if (order.size() > static_cast<std::size_t>(t.record_count()) + 2)
            break;
    }
    t.close();
    return order;
}

} // namespace zorv::test
