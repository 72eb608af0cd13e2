#pragma once
// The item list: one list of up to 10000 texts that scripts fill and read back by index, and
// that the list dialogs, the listers, memo texts and ODBC results share.

#include "core/interpreter.h"
#include "core/text.h"

#include <cstdint>
#include <vector>

namespace zorv {

class ItemList {
public:
    static constexpr int capacity = 10000;

    void clear() { m_items.clear(); }
    // False when the list already holds `capacity` items.
    bool append(std::string_view text);
    // False when the index is outside 0..last.
    bool replace(int index, std::string_view text);
    // The item's text; empty for an index outside 0..last.
    Text get(int index) const;
    int last() const { return static_cast<int>(m_items.size()) - 1; }
    int size() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<Text> m_items;
};

struct ItemListState : Module {
    ItemList items;
    // What the built-in dialogs and message boxes leave (%DIALOGRESULT, %CHOSENINDEX,
    // $CHOSENTEXT, $INPUTBOXTEXT): set by the dialogs; 0 and empty before any has run.
    std::int16_t dialog_result = 0;
    std::int16_t chosen_index = 0;
    Text chosen_text;
    Text input_box_text;
};

inline ItemList& item_list(Interpreter& in) { return in.module<ItemListState>().items; }
inline ItemListState& dialog_results(Interpreter& in) { return in.module<ItemListState>(); }

// CLEARLIST, ADDITEM, SETITEM, @ITEM$ and %LASTITEM.
void register_item_list_handlers(HandlerTables& tables);

void st_clearlist(Interpreter& in);
void st_additem(Interpreter& in);
void st_setitem(Interpreter& in);
void fn_item(Interpreter& in);
void sv_lastitem(Interpreter& in);

// The text form of the value in the registers (the text itself, or the number as PRINT
// writes it).
Text value_text_form(Interpreter& in);

} // namespace zorv
