#pragma once
// The dBase III table engine: one Table per open table, with its header, field descriptors,
// record buffer and current record, its memo file and up to 16 NDX indexes. Failures set the
// database error of the engine context; the engine never stops the script.

#include "core/text.h"
#include "data/block_cache.h"
#include "data/db_error.h"
#include "data/engine_files.h"
#include "platform/kernel/clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class NdxIndex;

struct DbDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};
DbDate system_today();

// What every table and index of a run shares: the file system, the database error, the
// exact-matching setting of key searches and the clock.
struct DbContext {
    EngineFileSystem* files = &host_file_system();
    DbError error;
    bool exact = true;
    DbDate (*today)() = system_today;
    const Clock* clock = nullptr; // the platform's clock, when there is one: it wins

    DbDate date() const
    {
        if (clock) {
            LocalTime t = clock->GetLocalTime();
            return DbDate{t.year, t.month, t.day};
        }
        return today();
    }
};

struct FieldInfo {
    std::string name;
    char type = 'C';
    std::uint8_t length = 0;
    std::uint8_t decimals = 0;
    std::uint16_t offset = 0; // inside the record; the first field starts at 1
};

// The field last looked up by name or number.
struct CurrentField {
    char type = ' ';
    int decimals = 0;
    int length = 0;
    int number = 0;
    std::string name;
};

inline constexpr int index_slot_count = 16;
inline constexpr std::size_t memo_block_size = 512;

// Record moves of RecordGet.
namespace move {
inline constexpr std::int32_t next = -1;
inline constexpr std::int32_t previous = -2;
inline constexpr std::int32_t first = -3;
inline constexpr std::int32_t last = -4;
} // namespace move

class Table {
public:
    explicit Table(DbContext& context);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    DbContext& context() { return *m_context; }
    DbError& error() { return m_context->error; }

    // TableInit: reads header, descriptors and names and checks that they fit together;
    // false (with the database error set) when the file cannot be a dBase III table.
    bool init(std::string_view name);
    // TableUse: opens data and memo file for reading and writing.
    bool use();
    // TableClose: writes the header of a modified table, closes the files and the indexes.
    void close();
    bool is_open() const { return m_open_state != 0; }

    // RecordGet: a record number, or a move (move::next, ...).
    void get(std::int32_t n);
    // RecordPut: writes the record buffer as record n; n outside 1..count appends.
    void put(std::int32_t n);
    void append() { put(0); }
    void blank();
    void remove_record();
    void recall_record();

    std::optional<int> find_field(std::string_view name);
    // The field becomes the current field, as a read of it makes it; a name that is no field
    // clears the current field. Neither sets the database error.
    std::optional<int> select_field(std::string_view name);
    Text field_get_n(int number);
    Text field_get(std::string_view name);
    void field_put_n(int number, std::string_view text);
    void field_put(std::string_view name, std::string_view text);
    double number_get_n(int number);
    void number_put_n(int number, double value);

    // TablePack: removes deleted records, rebuilds the memo file and the open indexes.
    void pack();

    // Indexes.
    // IndexCreate: a new index over all records into slot 1.
    void create_index(std::string_view name, std::string_view expression);
    // IndexOpenList: the indexes named in the list, one slot per name.
    void open_index_list(std::string_view list);
    void close_indexes();
    NdxIndex* index(int slot) { return m_indexes[static_cast<std::size_t>(slot - 1)].get(); }
    bool index_active() const { return m_index_active; }
    // @DBSEEK: searches the key in the slot-1 index; the record number found, or 0.
    std::int32_t seek(std::string_view key);

    // State the script reads.
    const std::string& file_name() const { return m_file_name; }
    const std::string& memo_name() const { return m_memo_name; }
    std::int32_t record_count() const { return m_record_count; }
    std::uint16_t header_length() const { return m_header_length; }
    std::uint16_t record_length() const { return m_record_length; }
    int field_count() const { return static_cast<int>(m_fields.size()); }
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const FieldInfo& field(int number) const { return m_fields[static_cast<std::size_t>(number - 1)]; }
    std::string date_text() const;
    std::uint8_t version() const { return m_header[0]; }
    bool has_memo() const { return m_has_memo; }
    std::int32_t current_record() const { return m_current; }
    bool deleted() const { return m_deleted; }
    bool at_end() const { return m_end; }
    bool found() const { return m_found; }
    const CurrentField& current_field() const { return m_current_field; }
    const std::vector<std::uint8_t>& record() const { return m_record; }
    std::vector<std::uint8_t>& record() { return m_record; }

    // Memo state (used by the memo texts).
    BlockCache& memo_file() { return m_memo; }
    std::int32_t memo_block = 0;
    std::int32_t memo_block_count = 0;
    std::int32_t memo_block_owner = -1; // the first block the count belongs to
    std::int32_t memo_read_result = 0;

    // Reads record n's bytes from the file into `out` without moving; false on failure.
    bool read_record_bytes(std::int32_t n, std::vector<std::uint8_t>& out);

private:
    bool read_header(BlockCache& file);
    void clear_current_field() { m_current_field = CurrentField{}; }
    void set_current_field(int number);
    bool update_indexes(std::int32_t n, bool appended, const std::vector<std::uint8_t>* old_record);
    void append_record();
    bool write_count(std::int32_t count);
    void restore_end_byte();
    void drop_index_keys(std::int32_t n, std::size_t slots);
    void drop_uncounted_key(NdxIndex& index);
    bool pack_memos(std::vector<std::vector<std::int32_t>>& new_blocks, std::vector<std::int32_t>& kept);
    bool copy_memo(BlockCache& target, std::int32_t block, std::int32_t& new_block);

    DbContext* m_context;
    std::string m_file_name;
    std::string m_memo_name;
    BlockCache m_data;
    BlockCache m_memo;
    std::array<std::uint8_t, 32> m_header{};
    int m_open_state = 0; // 0 closed, 1 open, 2 modified
    bool m_has_memo = false;
    std::int32_t m_record_count = 0;
    std::uint16_t m_header_length = 0;
    std::uint16_t m_record_length = 0;
    std::vector<FieldInfo> m_fields;
    std::vector<std::string> m_upper_names; // the field names in upper case, for lookups
    std::int32_t m_current = 0;
    std::vector<std::uint8_t> m_record;
    std::vector<std::uint8_t> m_scratch; // a record read before it becomes the buffer, an append's bytes
    bool m_deleted = false;
    bool m_end = false;
    bool m_found = false;
    std::array<std::unique_ptr<NdxIndex>, index_slot_count> m_indexes;
    bool m_index_active = false;
    CurrentField m_current_field;
};

// TableCreate: a new table (and memo file) from a structure description; false with the
// database error set when a line is refused or a file cannot be written.
bool TableCreate(DbContext& context, std::string_view structure_file, std::string_view table_name);

// Name helpers shared with the indexes.
std::string with_default_extension(std::string_view name, std::string_view extension);
std::string memo_file_name(std::string_view table_file);
// The number a numeric field holds: leading and trailing blanks allowed.
std::optional<double> parse_field_number(std::string_view text);

} // namespace zorv
