#pragma once
// The database error of the table engine: a code (0 = none) and a detail text. The engine
// never stops the script; the table functions turn a set error into a warning.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

namespace db_code {
inline constexpr int none = 0;
inline constexpr int file_missing = 2;
inline constexpr int record_range = 100;       // also a short read or write of an index node
inline constexpr int not_dbase = 157;          // version byte neither 03h nor 83h
inline constexpr int damaged_table = 158;      // a header or descriptor that cannot be right
inline constexpr int key_value = 501;
inline constexpr int key_expression = 601;
inline constexpr int field_get_name = 602;
inline constexpr int field_get_number = 603;
inline constexpr int field_put_name = 604;
inline constexpr int field_put_number = 605;
inline constexpr int not_numeric = 620;
inline constexpr int number_overflow = 621;    // a number wider than its "N" field
inline constexpr int number_field_range = 627;
inline constexpr int memo_damaged = 630;       // a memo pointer outside the memo file
inline constexpr int index_damaged = 650;      // an index header or node that cannot be right
inline constexpr int structure_missing = 800;
inline constexpr int duplicate_field = 801;
inline constexpr int field_length = 802;
inline constexpr int field_decimals = 803;
} // namespace db_code

struct DbError {
    int code = 0;
    std::string detail;

    void set(int c, std::string_view d)
    {
        code = c;
        detail.assign(d.substr(0, 255));
    }
    void clear()
    {
        code = 0;
        detail.clear();
    }
    bool is_set() const { return code != 0; }
};

// The message number under which a database error is reported to the script.
int db_message_number(int code);

} // namespace zorv
