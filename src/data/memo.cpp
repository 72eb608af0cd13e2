#include "data/memo.h"

#include "values/conversions.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zorv {

namespace {

// The blocks the memo file holds; a last block of just the end byte of a new memo file is
// no block of its own.
std::uint64_t memo_blocks(Table& table)
{
    std::uint64_t size = table.memo_file().size_bytes();
    return size / memo_block_size + (size % memo_block_size > 1 ? 1 : 0);
}

void memo_failure(Table& table, std::int64_t block)
{
    table.error().set(db_code::memo_damaged,
        "Memo-Block " + std::to_string(block) + " nicht in der Datei " + table.memo_name());
}

// Line breaking at the fixed width: the line up to its last blank or hyphen goes to the list.
void break_long_line(Text& line, ItemList& items)
{
    if (line.size() <= static_cast<std::size_t>(memo_line_width))
        return;
    std::size_t p = std::string_view::npos;
    for (std::size_t i = line.size(); i-- > 0;)
        if (line[i] == ' ' || line[i] == '-') {
            p = i;
            break;
        }
    std::size_t cut = p == std::string_view::npos ? static_cast<std::size_t>(memo_line_width) : p + 1;
    items.append(line.view().substr(0, cut));
    line = line.substr(cut);
}

} // namespace

void MemoRead(Table& table, std::string_view block_text, ItemList& items)
{
    auto v = parse_field_number(block_text);
    if (!v || *v < 0 || *v > 2147483647.0) {
        memo_failure(table, -1);
        return;
    }
    table.memo_block = static_cast<std::int32_t>(*v);
    table.memo_block_count = 0;
    items.clear();
    if (table.memo_block == 0)
        return;
    if (!table.memo_file().is_open()) {
        table.error().set(db_code::file_missing, table.memo_name());
        return;
    }
    std::uint64_t blocks = memo_blocks(table);
    if (static_cast<std::uint64_t>(table.memo_block) >= blocks) {
        memo_failure(table, table.memo_block);
        return;
    }
    Text line;
    std::array<std::uint8_t, memo_block_size> buf{};
    for (std::uint64_t b = static_cast<std::uint64_t>(table.memo_block); b < blocks; ++b) {
        buf.fill(0);
        table.memo_file().read(static_cast<std::int64_t>(b), buf.data(), 1);
        if (table.error().is_set())
            return;
        ++table.memo_block_count;
        // The last block may end short; what lies past the end of the file is no text.
        std::uint64_t size = table.memo_file().size_bytes();
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(memo_block_size, size - b * memo_block_size));
        for (std::size_t i = 0; i < length; ++i) {
            std::uint8_t c = buf[i];
            if (c == 0x1A) {
                // The line after the last line end is empty for every memo we write: it is
                // no line of the text.
                if (!line.empty())
                    items.append(line.view());
                table.memo_read_result = table.memo_block_count + static_cast<std::int32_t>(i + 1);
                table.memo_block_owner = table.memo_block;
                return;
            }
            if (c == 0x8D) {
                if (!line.empty() && line.back() != ' ' && line.back() != '-')
                    line.push_back(' ');
            } else if (c == 0x0D) {
                items.append(line.view());
                line.clear();
            } else if (c != 0x0A) {
                line.push_back(static_cast<char>(c));
            }
            break_long_line(line, items);
        }
    }
    // A memo without its end byte ends with the file.
    if (!line.empty())
        items.append(line.view());
    table.memo_read_result = table.memo_block_count;
    table.memo_block_owner = table.memo_block;
}

Text MemoWrite(Table& table, const ItemList& items)
{
    BlockCache& memo = table.memo_file();
    if (!memo.is_open()) {
        table.error().set(db_code::file_missing, table.memo_name());
        return {};
    }
    std::size_t needed_size = 0;
    for (int i = 0; i <= items.last(); ++i)
        needed_size += items.get(i).size() + 2;
    // The text ends with two end bytes, as dBase writes it: readers that look for the pair
    // (python-dbf among them) would otherwise read on to the end of the file.
    auto needed_blocks = static_cast<std::int32_t>((needed_size + 1) / memo_block_size + 1);

    std::array<std::uint8_t, memo_block_size> block0{};
    memo.read(0, block0.data(), 1);
    if (table.error().is_set())
        return {};
    std::uint32_t next_free = block0[0] | block0[1] << 8 | block0[2] << 16 | static_cast<std::uint32_t>(block0[3]) << 24;
    // A next-free number below the end of the file would overwrite other memos.
    next_free = static_cast<std::uint32_t>(std::max<std::uint64_t>({next_free, memo_blocks(table), 1}));

    // In place only over the blocks of the memo read or written last, and only when it fits.
    bool in_place = table.memo_block != 0 && table.memo_block == table.memo_block_owner
        && table.memo_block_count >= needed_blocks;
    if (!in_place)
        table.memo_block = static_cast<std::int32_t>(next_free);
    table.memo_block_count = needed_blocks;

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(needed_blocks) * memo_block_size);
    for (int i = 0; i <= items.last(); ++i) {
        Text t = items.get(i);
        out.insert(out.end(), t.data(), t.data() + t.size());
        out.push_back(0x0D);
        out.push_back(0x0A);
    }
    out.push_back(0x1A);
    out.push_back(0x1A);
    out.resize(static_cast<std::size_t>(needed_blocks) * memo_block_size, 0);
    if (memo.write(table.memo_block, out.data(), static_cast<std::size_t>(needed_blocks)) != static_cast<std::size_t>(needed_blocks))
        return {};
    std::uint32_t after = static_cast<std::uint32_t>(table.memo_block + needed_blocks);
    std::uint32_t stored = block0[0] | block0[1] << 8 | block0[2] << 16 | static_cast<std::uint32_t>(block0[3]) << 24;
    std::uint32_t new_free = std::max(after, std::max(stored, next_free));
    std::array<std::uint8_t, memo_block_size> header{};
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(new_free >> (8 * i));
    // Keep the rest of block 0 (dBase keeps a version byte there).
    std::memcpy(header.data() + 4, block0.data() + 4, memo_block_size - 4);
    if (memo.write(0, header.data(), 1) != 1)
        return {};
    table.memo_block_owner = table.memo_block;
    return LongToText(table.memo_block, 10);
}

} // namespace zorv
