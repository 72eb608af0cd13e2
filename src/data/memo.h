#pragma once
// Memo texts: the long texts of memo fields, kept in the table's memo file and exchanged with
// scripts through the item list, one item per line.

#include "core/text.h"
#include "data/dbase_table.h"
#include "values/item_list.h"

#include <string_view>

namespace zorv {

inline constexpr int memo_line_width = 80;

// MemoRead: fills the item list from the memo whose first block the field text names;
// sets the table's memo block, block count and read result.
void MemoRead(Table& table, std::string_view block_text, ItemList& items);

// MemoWrite: writes the item list as the memo starting at the table's memo block (in place
// when it still fits the blocks it came from, else at the end of the memo file). Returns the
// block number as a 10-character text for the memo field; empty after a failure.
Text MemoWrite(Table& table, const ItemList& items);

} // namespace zorv
