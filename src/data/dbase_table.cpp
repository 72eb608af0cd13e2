/*
 * Reads, changes, packs and creates dBase III tables with their memo files and indexes. init
 * checks the header and lays out the fields, use opens the files, and get and put carry whole
 * records between the data file and the record buffer, in which the field methods read and write
 * slices. m_open_state is 0 for closed, 1 for open and 2 for changed; in state 2 close writes the
 * header's date and count again. Failures go into the error of the shared context, which several
 * methods test after a call, so an error left set from before can change their result.
 */
#include "data/dbase_table.h"

#include "data/little_endian.h"
#include "data/ndx_index.h"
#include "values/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace zorv {

namespace {

// Returns where the name begins behind the last separator, so that a dot in a directory is not
// taken for an extension: "a.b/cust" gives 4, a bare name gives 0.
std::size_t name_start(std::string_view name)
{
    std::size_t p = name.find_last_of("\\/:");
    return p == std::string_view::npos ? 0 : p + 1;
}

// Expects an upper-case letter; both callers convert the type byte first.
bool known_type(std::uint8_t t) { return t == 'C' || t == 'N' || t == 'D' || t == 'L' || t == 'M'; }

// Stands behind the last record of a data file and also ends a memo text.
const std::uint8_t eof_byte = 0x1A;

} // namespace

DbDate system_today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return DbDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string with_default_extension(std::string_view name, std::string_view extension)
{
    std::string s(name);
    // Any dot in the name part counts as an extension, so "cust." stays as it is while
    // "data.old/cust" gets the default one.
    if (s.find('.', name_start(s)) == std::string::npos)
        s += extension;
    return s;
}

std::string memo_file_name(std::string_view table_file)
{
    std::size_t start = name_start(table_file);
    // Cuts at the first dot of the name part, not the last: "cust.v1.DBF" has its memos in
    // "cust.DBT". Without a dot the whole name is kept.
    std::size_t dot = table_file.find('.', start);
    return std::string(table_file.substr(0, dot)) + ".DBT";
}

std::optional<double> parse_field_number(std::string_view text)
{
    // A blank field counts as 0, while text that is no number gives an empty result, so callers
    // can tell the two apart.
    std::string_view t = trim_blanks_view(text);
    if (t.empty())
        return 0.0;
    return parse_float(t);
}

Table::Table(DbContext& context)
    : m_context(&context)
    , m_data(*context.files, context.error)
    , m_memo(*context.files, context.error)
{
}

Table::~Table() = default;

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool Table::init(std::string_view name)
{
    // The header is read through a cache of its own that is closed again at once. The table is
    // then described but not open: m_open_state is 0 until use() opens the data file, and no
    // record is current.
    m_file_name = with_default_extension(name, ".DBF").substr(0, max_file_name);
    m_memo_name = memo_file_name(m_file_name);
    BlockCache file(*m_context->files, m_context->error);
    file.bind(m_file_name, header_cache_size);
    if (!file.open(OpenMode::read, 1))
        return false;
    bool ok = read_header(file);
    file.close();
    if (!ok)
        return false;
    // The buffer gets exactly one record's length; the field offsets found in read_header point
    // into it.
    m_record.assign(m_record_length, ' ');
    m_open_state = 0;
    m_current = 0;
    m_end = false;
    close_indexes();
    if (m_has_memo)
        m_memo.bind(m_memo_name, memo_cache_size);
    return true;
}

// Fills the header, the field list and the record sizes, and returns false with an error set when
// they contradict each other or the file size. Later code computes file positions and buffer
// offsets from these values without checking them again.
bool Table::read_header(BlockCache& file)
{
    auto damaged = [&](std::string_view why) {
        error().set(db_code::damaged_table, m_file_name + ": " + std::string(why));
        return false;
    };
    m_header.fill(0);
    m_upper_names.clear();
    // A short read without an error means the file is smaller than a header; after a read fault
    // the error already set is kept.
    if (file.read(0, m_header.data(), 32) != 32)
        return error().is_set() ? false : damaged("Kopf zu kurz");
    if (m_header[0] != 0x03 && m_header[0] != 0x83) {
        error().set(db_code::not_dbase, (m_file_name + " ist keine dBase III-Datei").substr(0, max_file_name));
        return false;
    }
    m_has_memo = m_header[0] == 0x83;
    std::uint32_t count = get32(&m_header[4]);
    m_header_length = get16(&m_header[8]);
    m_record_length = get16(&m_header[10]);
    // The file stores the count in 32 unsigned bits, but record numbers are signed here, so a
    // count above 2147483647 is refused before the cast.
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return damaged("Satzanzahl");
    m_record_count = static_cast<std::int32_t>(count);
    // A length of 32 is let through as a header without descriptors or end mark; it passes the
    // later sum check when a record is one byte long.
    if (m_header_length < 33 && m_header_length != 32)
        return damaged("Kopfl\xE4nge");
    if (m_record_length < 1)
        return damaged("Satzl\xE4nge");
    std::uint64_t size = file.size_bytes();
    if (m_header_length > size)
        return damaged("Kopfl\xE4nge");

    std::vector<std::uint8_t> descriptors(m_header_length - 32u);
    if (!descriptors.empty() && file.read(32, descriptors.data(), descriptors.size()) != descriptors.size())
        return damaged("Feldbeschreibungen");
    // The usual header ends with 0Dh after the descriptors; some writers leave it out, so a
    // header that is an exact multiple of 32 bytes may hold one descriptor more.
    auto build = [&](std::size_t count_fields) {
        // Lays out the first count_fields descriptors and tells whether they fit the record
        // length. Offsets begin at 1 because byte 0 of a record is its deletion mark. It can run
        // twice, so it starts from an empty list.
        m_fields.clear();
        std::uint32_t offset = 1;
        for (std::size_t i = 0; i < count_fields; ++i) {
            const std::uint8_t* d = descriptors.data() + i * 32;
            if (d[0] == 0x0D)
                break;
            FieldInfo f;
            const char* raw = reinterpret_cast<const char*>(d);
            // A name that fills all 11 bytes has no terminating zero, hence the bounded length.
            std::string name(raw, strnlen(raw, 11));
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            f.name = name;
            f.type = static_cast<char>(upper_byte(d[11]));
            f.length = d[16];
            f.decimals = f.type == 'N' ? d[17] : 0;
            if (!known_type(static_cast<std::uint8_t>(f.type)) || f.length == 0)
                return false;
            f.offset = static_cast<std::uint16_t>(offset);
            offset += f.length;
            m_fields.push_back(f);
        }
        // The lengths plus the deletion mark must give the record length exactly: fields of 10 and
        // 8 bytes need a record of 19. This keeps every field slice inside the record buffer.
        return offset == m_record_length;
    };
    // A header of 97 bytes gives (97 - 33) / 32 = 2 fields. One of 96 bytes gives 1 here; if that
    // does not fit the record length, the second try counts (96 - 32) / 32 = 2.
    std::size_t n = m_header_length >= 33 ? (m_header_length - 33u) / 32u : 0;
    bool ok = build(n);
    if (!ok && (m_header_length - 32u) % 32u == 0)
        ok = build((m_header_length - 32u) / 32u);
    if (!ok)
        return damaged("Feldbeschreibungen passen nicht zur Satzl\xE4nge");
    // Computed in 64 bits, since count times record length can exceed 32. The file may be longer
    // than this, as the end byte and other bytes can follow the records.
    std::uint64_t needed = m_header_length + static_cast<std::uint64_t>(m_record_count) * m_record_length;
    if (needed > size)
        return damaged("Datei zu kurz f\xFCr " + std::to_string(m_record_count) + " S\xE4tze");
    return true;
}

bool Table::use()
{
    // Calling this on an open table changes nothing, so methods that need the data file can call
    // it without asking first.
    if (m_open_state != 0)
        return true;
    m_data.bind(m_file_name, data_cache_size, data_cache_lines);
    // Record size 1 makes every position given to m_data a byte offset in the file.
    if (!m_data.open(OpenMode::read_write, 1)) {
        // A table on a read-only medium can still be read.
        error().clear();
        if (!m_data.open(OpenMode::read, 1))
            return false;
    }
    m_open_state = 1;
    if (m_has_memo) {
        m_memo.bind(m_memo_name, memo_cache_size);
        if (!m_memo.open(OpenMode::read_write, memo_block_size)) {
            error().clear();
            // A missing memo file sets the error but does not stop the table from opening; the
            // method still returns true.
            if (!m_memo.open(OpenMode::read, memo_block_size))
                error().set(db_code::file_missing, m_memo_name);
        }
    }
    m_current = 0;
    blank();
    return true;
}

void Table::close()
{
    if (m_open_state == 0)
        return;
    // An unchanged table is closed without a write, which also keeps its date as it was.
    if (m_open_state == 2) {
        DbDate d = m_context->date();
        // The year is one byte counted from 1900: 2024 is stored as 124, and years outside 1900 to
        // 2155 are clamped.
        m_header[1] = static_cast<std::uint8_t>(std::clamp(d.year - 1900, 0, 255));
        m_header[2] = static_cast<std::uint8_t>(d.month);
        m_header[3] = static_cast<std::uint8_t>(d.day);
        put32(&m_header[4], static_cast<std::uint32_t>(m_record_count));
        // The first 8 bytes hold the version, the date and the record count; the rest of the
        // header does not change after opening.
        m_data.write(0, m_header.data(), 8);
        m_data.write(m_header_length + static_cast<std::int64_t>(m_record_count) * m_record_length, &eof_byte, 1);
    }
    m_data.close();
    m_memo.close();
    close_indexes();
    m_open_state = 0;
}

std::string Table::date_text() const
{
    // The remainder keeps each part at two digits: day 5, month 3 and year byte 124 give
    // "05.03.24".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", m_header[3] % 100, m_header[2] % 100, m_header[1] % 100);
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Records

bool Table::read_record_bytes(std::int32_t n, std::vector<std::uint8_t>& out)
{
    // Record numbers start at 1: with a header of 97 bytes and records of 19, record 3 starts at
    // byte 135. The number is not checked against the count, because drop_uncounted_key reads the
    // record behind the last one. A short read without an error is reported as a read fault, so
    // false comes with an error set.
    out.resize(m_record_length);
    std::int64_t at = m_header_length + static_cast<std::int64_t>(n - 1) * m_record_length;
    if (m_data.read(at, out.data(), m_record_length) != m_record_length) {
        if (!error().is_set())
            error().set(file_error::read_fault, m_file_name);
        return false;
    }
    return true;
}

// Makes a record current, named by its number or by a move. With an active index a negative n
// moves along the index, and a number in range also places the index on that record; otherwise
// moves go by record number. If nothing can be loaded, the record buffer and the current number
// stay as they were.
void Table::get(std::int32_t n)
{
    if (m_record_count == 0) {
        m_end = true;
        return;
    }
    m_end = false;
    NdxIndex* ix = m_index_active ? index(1) : nullptr;
    if (ix && n < 0) {
        // The index just supplies the number here; the range test and the read at the end still
        // apply to it.
        n = ix->move(n);
        m_end = ix->at_end();
        if (m_end || n == 0)
            return;
    } else if (ix && n >= 1 && n <= m_record_count) {
        // A record the index already stands on (the one a search found) is read once.
        if (!read_record_bytes(n, m_scratch))
            return;
        if (!ix->positioned_on(n) || !ix->plain_key(*this)) {
            // The index is placed by the key of the bytes just read. They sit in the scratch
            // buffer, so a failed sync leaves the current record untouched.
            std::string key = ix->key_text(*this, m_scratch);
            if (!ix->sync(n, &key))
                return;
        }
        // Swapping the buffers takes over the new record without copying its bytes.
        std::swap(m_record, m_scratch);
        m_current = n;
        m_deleted = m_record[0] == '*';
        return;
    } else if (n == move::next) {
        // A step past the last record sets the end flag and is no error; the last record stays
        // current.
        if (m_current + 1 > m_record_count) {
            m_end = true;
            return;
        }
        n = m_current + 1;
    } else if (n == move::previous) {
        // Stepping back from record 1 stays on record 1 and reads it again.
        n = std::max(m_current - 1, 1);
    } else if (n == move::first) {
        n = 1;
    } else if (n == move::last) {
        n = m_record_count;
    }
    if (n < 1 || n > m_record_count) {
        error().set(db_code::record_range,
            ("Datensatz " + std::to_string(n) + " nicht in der Datei " + m_file_name).substr(0, max_file_name));
        return;
    }
    if (!read_record_bytes(n, m_scratch))
        return;
    std::swap(m_record, m_scratch);
    m_current = n;
    m_deleted = m_record[0] == '*';
}

// Writes the record buffer to record n, or appends it when n is not an existing number, as with 0.
void Table::put(std::int32_t n)
{
    bool appended = n < 1 || n > m_record_count;
    if (appended)
        return append_record();
    std::vector<std::uint8_t> old;
    // The old bytes must be read before the write replaces them: the indexes need the old key to
    // move an entry from it to the new one.
    bool have_old = m_index_active && read_record_bytes(n, old);
    std::int64_t at = m_header_length + static_cast<std::int64_t>(n - 1) * m_record_length;
    if (m_data.write(at, m_record.data(), m_record_length) != m_record_length)
        return;
    m_current = n;
    // State 2 makes close() write the header and the end byte.
    m_open_state = 2;
    update_indexes(n, false, have_old ? &old : nullptr);
}

// An append is done when the header counts it. Until then nothing that other readers trust
// has changed: the record and the end byte go behind the counted records first, then the
// indexes take its keys, and the header's count comes last. A process killed on the way
// leaves the table as it was (an index entry of the uncounted record is dropped when the
// index is next opened), and a write that fails undoes what went before it.
void Table::append_record()
{
    if (m_record_count == std::numeric_limits<std::int32_t>::max()) {
        error().set(db_code::record_range, m_file_name);
        return;
    }
    const std::int32_t n = m_record_count + 1;
    const std::int64_t at = m_header_length + static_cast<std::int64_t>(n - 1) * m_record_length;
    // The record and its new end byte go out in one write that starts on the old end byte. With a
    // header of 97 and three records of 19 bytes, record 4 starts at 154 and the end byte lands at
    // 173.
    m_scratch.assign(m_record.begin(), m_record.end());
    m_scratch.push_back(eof_byte);
    if (m_data.write(at, m_scratch.data(), m_scratch.size()) != m_scratch.size()) {
        restore_end_byte();
        return;
    }
    // When an index refuses its key, update_indexes has already taken the others back, so just the
    // end byte is left to restore.
    if (!update_indexes(n, true, nullptr)) {
        restore_end_byte();
        return;
    }
    if (!write_count(n)) {
        // By now all open indexes hold the new key, so it is removed from every slot.
        drop_index_keys(n, m_indexes.size());
        restore_end_byte();
        return;
    }
    // The count in memory changes after the one in the file, so a failed append leaves both at the
    // old value.
    m_record_count = n;
    m_current = n;
    m_open_state = 2;
}

// The header's date (at the first change) and record count, written at once; the header in
// memory keeps the old count when the write fails.
bool Table::write_count(std::int32_t count)
{
    // A state other than 2 means nothing has been changed since opening, so the date is set now.
    if (m_open_state != 2) {
        DbDate d = m_context->date();
        m_header[1] = static_cast<std::uint8_t>(std::clamp(d.year - 1900, 0, 255));
        m_header[2] = static_cast<std::uint8_t>(d.month);
        m_header[3] = static_cast<std::uint8_t>(d.day);
    }
    put32(&m_header[4], static_cast<std::uint32_t>(count));
    if (m_data.write(0, m_header.data(), 8) == 8)
        return true;
    put32(&m_header[4], static_cast<std::uint32_t>(m_record_count));
    return false;
}

// The end byte behind the counted records, where a failed append wrote a record.
void Table::restore_end_byte()
{
    // The error that caused the cleanup is kept; whatever this write reports is dropped.
    DbError saved = error();
    m_data.write(m_header_length + static_cast<std::int64_t>(m_record_count) * m_record_length, &eof_byte, 1);
    error() = saved;
}

// The keys of an uncounted record n (the record buffer) go from the open indexes of the
// first `slots` slots again.
void Table::drop_index_keys(std::int32_t n, std::size_t slots)
{
    // The caller reports why the append failed, so errors of the removal itself do not replace
    // that reason.
    DbError saved = error();
    for (std::size_t i = 0; i < std::min(slots, m_indexes.size()); ++i)
        if (m_indexes[i] && m_indexes[i]->is_open())
            m_indexes[i]->remove_last(m_indexes[i]->key_text(*this, m_record), n);
    error() = saved;
}

// Brings the open indexes in line with the record buffer for record n. It returns false at the
// first index that fails; without an active index there is nothing to do and it returns true.
bool Table::update_indexes(std::int32_t n, bool appended, const std::vector<std::uint8_t>* old_record)
{
    if (!m_index_active)
        return true;
    // Every open index follows the record, not only the one that positions the table.
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        auto& slot = m_indexes[i];
        if (!slot || !slot->is_open())
            continue;
        std::string key = slot->key_text(*this, m_record);
        bool ok = true;
        // An appended record has no earlier entry. For a changed one the key of the old bytes is
        // passed along with the new key.
        if (appended || !old_record) {
            ok = slot->update(key, n, nullptr);
        } else {
            std::string old_key = slot->key_text(*this, *old_record);
            ok = slot->update(key, n, &old_key);
        }
        if (!ok) {
            // The indexes before this one took the new record's keys: they give them back.
            if (appended)
                drop_index_keys(n, i);
            return false;
        }
    }
    return true;
}

// The deletion mark is blanked too, and a space there means the record is not deleted.
void Table::blank() { std::fill(m_record.begin(), m_record.end(), ' '); }

// Deleting just sets the mark in byte 0; the record keeps its number and place until pack(). put
// writes the whole buffer, so field changes not yet stored go to the file with it.
void Table::remove_record()
{
    if (m_current < 1) {
        error().set(db_code::record_range, ("Datensatz 0 nicht in der Datei " + m_file_name).substr(0, max_file_name));
        return;
    }
    m_deleted = true;
    m_record[0] = '*';
    put(m_current);
}

void Table::recall_record()
{
    if (m_current < 1) {
        error().set(db_code::record_range, ("Datensatz 0 nicht in der Datei " + m_file_name).substr(0, max_file_name));
        return;
    }
    m_deleted = false;
    m_record[0] = ' ';
    put(m_current);
}

// ---------------------------------------------------------------------------------------------
// Fields

void Table::set_current_field(int number)
{
    // The number must be in range; the callers check it or take it from a search over the fields.
    const FieldInfo& f = field(number);
    m_current_field.type = f.type;
    m_current_field.decimals = f.decimals;
    m_current_field.length = f.length;
    m_current_field.number = number;
    m_current_field.name.assign(f.name);
}

// Unlike find_field, a name that is not found also clears the current field.
std::optional<int> Table::select_field(std::string_view name)
{
    auto number = find_field(name);
    if (!number)
        clear_current_field();
    return number;
}

// Finds a field by name and makes it the current one. Trailing blanks of the name are ignored,
// leading ones are not. If nothing matches, the current field stays and no error is set; that is
// left to the caller.
std::optional<int> Table::find_field(std::string_view name)
{
    std::string_view n = name;
    while (!n.empty() && n.back() == ' ')
        n.remove_suffix(1);
    // The upper-case names are built at the first search. read_header empties the list, which
    // makes the sizes differ for a newly opened table.
    if (m_upper_names.size() != m_fields.size()) {
        m_upper_names.clear();
        for (const FieldInfo& f : m_fields)
            m_upper_names.emplace_back(UpperText(f.name).view());
    }
    // Names are compared in upper case on both sides: some writers store lower-case names.
    for (int i = 1; i <= field_count(); ++i) {
        const std::string& upper = m_upper_names[static_cast<std::size_t>(i - 1)];
        bool same = upper.size() == n.size();
        for (std::size_t j = 0; same && j < n.size(); ++j)
            same = upper_byte(static_cast<std::uint8_t>(n[j])) == static_cast<std::uint8_t>(upper[j]);
        if (same) {
            set_current_field(i);
            return i;
        }
    }
    return std::nullopt;
}

Text Table::field_get_n(int number)
{
    if (number < 1 || number > field_count()) {
        error().set(db_code::field_get_number, std::to_string(number));
        clear_current_field();
        return {};
    }
    set_current_field(number);
    const FieldInfo& f = field(number);
    // The text has the full field length, padding blanks included. A field length is one byte, so
    // it fits the 255 bytes of a Text.
    return Text(std::string_view(reinterpret_cast<const char*>(m_record.data()) + f.offset, f.length));
}

Text Table::field_get(std::string_view name)
{
    auto number = find_field(name);
    if (!number) {
        error().set(db_code::field_get_name, name);
        clear_current_field();
        return {};
    }
    return field_get_n(*number);
}

// Changes just the record buffer; the file follows with the next put.
void Table::field_put_n(int number, std::string_view text)
{
    if (number < 1 || number > field_count()) {
        error().set(db_code::field_put_number, std::to_string(number));
        return;
    }
    set_current_field(number);
    const FieldInfo& f = field(number);
    std::uint8_t* at = m_record.data() + f.offset;
    // Blanks go in first so that a shorter text leaves nothing of the old value behind.
    std::fill(at, at + f.length, ' ');
    if (f.type == 'N' && text.size() > f.length) {
        // A number wider than its field: the stars dBase writes, never a cut number.
        std::string_view t = trim_blanks_view(text);
        // In a field of 5 bytes, "   12.5" is too long as given but fits once trimmed, while
        // "123456" fills the field with "*****" and sets an error.
        if (t.size() > f.length) {
            std::fill(at, at + f.length, '*');
            error().set(db_code::number_overflow, f.name + ": " + std::string(text));
            return;
        }
        text = t;
    }
    // Texts of other types are cut at the field length without an error.
    std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), f.length));
}

void Table::field_put(std::string_view name, std::string_view text)
{
    auto number = find_field(name);
    if (!number) {
        error().set(db_code::field_put_name, name);
        return;
    }
    field_put_n(*number, text);
}

double Table::number_get_n(int number)
{
    Text t = field_get_n(number);
    // This also sees an error that was set before the call, and then gives 0 as well.
    if (error().is_set())
        return 0;
    std::string_view s = t.view();
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // A blank field reads as 0 and is no error.
    if (s.empty())
        return 0;
    auto v = parse_float(s);
    if (!v) {
        error().set(db_code::not_numeric, "Kein numerischer Wert in NumberGetN - " + std::string(s));
        return 0;
    }
    return *v;
}

void Table::number_put_n(int number, double value)
{
    if (number < 1 || number > field_count()) {
        error().set(db_code::number_field_range, "Feldnummer zu gro\xDF");
        return;
    }
    const FieldInfo& f = field(number);
    char buf[400];
    // Infinity, not-a-number and values beyond 1e300 cannot be written as field digits here and
    // are stored as 0.
    if (!std::isfinite(value) || std::fabs(value) > 1e300)
        value = 0;
    // The number is right-aligned: length 8 and 2 decimals turn 12.5 into "   12.50". The length
    // is a minimum width, so a wider number comes out uncut and field_put_n decides about it.
    std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, value);
    field_put_n(number, buf);
}

// ---------------------------------------------------------------------------------------------
// Indexes

void Table::close_indexes()
{
    for (auto& slot : m_indexes) {
        if (slot)
            slot->close();
        slot.reset();
    }
    m_index_active = false;
}

void Table::create_index(std::string_view name, std::string_view expression)
{
    // The open indexes go even when the expression is blank, so a blank expression simply closes
    // them.
    close_indexes();
    if (trim_blanks_view(expression).empty())
        return;
    // A key length of 0 marks an expression that gives no key; it is refused before an index file
    // is created.
    if (KeyInfo(expression, *this).length == 0) {
        error().set(db_code::key_expression, expression);
        return;
    }
    auto ix = std::make_unique<NdxIndex>(*m_context);
    // The build loop stops at any set error, so an older one must not be left standing.
    error().clear();
    if (!ix->create(name, expression, *this))
        return;
    // The table may have been described by init but not opened yet, and the loop below reads its
    // records.
    if (!use())
        return;
    ix->begin_build();
    for (std::int32_t r = 1; r <= m_record_count; ++r) {
        std::vector<std::uint8_t> bytes;
        if (!read_record_bytes(r, bytes))
            break;
        ix->add(ix->key_text(*this, bytes), r);
        if (error().is_set())
            break;
    }
    // The index counts once all its nodes are written; one that could not be is not used.
    if (!ix->end_build()) {
        ix->close();
        return;
    }
    // The new index takes the first slot, which positions the table, and the table moves to its
    // first record in key order.
    m_indexes[0] = std::move(ix);
    m_index_active = true;
    get(move::first);
}

// Opens the indexes of a list whose names are separated by commas or blanks. Each separator moves
// on by one slot, even after an empty name: "A,B" fills slots 1 and 2, but "A, B" puts B into slot
// 3. Names beyond the last slot are ignored, and an index that cannot be opened leaves its slot
// empty.
void Table::open_index_list(std::string_view list)
{
    close_indexes();
    std::size_t slot = 0;
    std::string name;
    auto open_one = [&] {
        if (name.empty() || slot >= m_indexes.size())
            return;
        auto ix = std::make_unique<NdxIndex>(*m_context);
        if (!ix->open(name, *this))
            return;
        // The leftover entry goes before the index is put to use, so that no move can reach a
        // record number above the count.
        drop_uncounted_key(*ix);
        m_indexes[slot] = std::move(ix);
    };
    for (char c : list) {
        if (c == ',' || c == ' ') {
            open_one();
            name.clear();
            ++slot;
        } else if (name.size() < max_file_name) {
            name.push_back(c);
        }
    }
    open_one();
    // Only an index in slot 1 positions the table.
    m_index_active = m_indexes[0] != nullptr;
}

// An append that was cut short after its keys reached the index but before the header counted
// the record (the process was killed) leaves one entry of record count + 1, the last of its
// key, whose bytes still stand behind the counted records: that entry goes. Records behind
// the count are never taken into the table: other programs' files may hold bytes there.
void Table::drop_uncounted_key(NdxIndex& index)
{
    // Needs an open table to read from and an index that can be written; at the highest count
    // there is no next number to look for.
    if (m_open_state == 0 || index.read_only() || m_record_count == std::numeric_limits<std::int32_t>::max())
        return;
    const std::int32_t n = m_record_count + 1;
    const std::uint64_t end = m_header_length + static_cast<std::uint64_t>(n) * m_record_length;
    // The file must hold the bytes of one whole record behind the counted ones, otherwise there is
    // nothing to take a key from.
    if (m_data.size_bytes() < end)
        return;
    DbError saved = error();
    std::vector<std::uint8_t> bytes;
    if (read_record_bytes(n, bytes)) {
        std::string key = index.key_text(*this, bytes);
        if (!error().is_set())
            index.remove_last(key, n);
    }
    // A failure in this check does not count as a failure to open the index.
    error() = saved;
}

std::int32_t Table::seek(std::string_view key)
{
    // Looks the key up in the active index and loads the record found. The result is its number,
    // or 0 without an index, without a match, or when the record could not be loaded.
    m_found = false;
    NdxIndex* ix = m_index_active ? index(1) : nullptr;
    if (!ix)
        return 0;
    std::int32_t r = ix->find(key);
    if (r <= 0)
        return 0;
    get(r);
    // get returns nothing, so a current number other than r shows that the load failed.
    if (m_current != r)
        return 0;
    m_found = true;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Packing

bool Table::copy_memo(BlockCache& target, std::int32_t block, std::int32_t& new_block)
{
    // Rounds up, so a file of two blocks and one byte counts as three. Block 0 is the memo file's
    // header and cannot start a memo, hence the lower limit of 1.
    std::uint64_t blocks = (m_memo.size_bytes() + memo_block_size - 1) / memo_block_size;
    if (block < 1 || static_cast<std::uint64_t>(block) >= blocks) {
        error().set(db_code::memo_damaged,
            "Memo-Block " + std::to_string(block) + " nicht in der Datei " + m_memo_name);
        return false;
    }
    // The copy starts at the target's next position; this number is read before the first write
    // moves it.
    new_block = static_cast<std::int32_t>(target.position());
    std::array<std::uint8_t, memo_block_size> buf{};
    for (std::uint64_t b = static_cast<std::uint64_t>(block);; ++b) {
        buf.fill(0);
        bool end = b >= blocks; // a memo without its end byte ends with the file
        if (!end) {
            // The result is not tested, because a partial last block counts as 0 whole blocks
            // although its bytes were copied. The error tells a real fault from that.
            m_memo.read(static_cast<std::int64_t>(b), buf.data(), 1);
            if (error().is_set())
                return false;
        }
        // The first end byte marks the last block of the memo.
        auto* stop = std::find(buf.begin(), buf.end(), eof_byte);
        if (end)
            buf[0] = eof_byte;
        else if (stop != buf.end())
            std::fill(stop + 1 + (stop + 1 != buf.end() && stop[1] == eof_byte ? 1 : 0), buf.end(), 0);
        if (target.write(-1, buf.data(), 1) != 1)
            return false;
        if (end || stop != buf.end())
            return true;
    }
}

// Copies the memos of the kept records into a new file and notes for each record the new block of
// each memo field, in field order. The records themselves are not changed here.
bool Table::pack_memos(std::vector<std::vector<std::int32_t>>& new_blocks, std::vector<std::int32_t>& kept)
{
    // The temporary file lies in the memo file's directory, so the later rename stays in one
    // place.
    std::string temp = m_memo_name.substr(0, name_start(m_memo_name)) + "DB3$$$.D$$";
    BlockCache target(*m_context->files, m_context->error);
    target.bind(temp, memo_cache_size);
    if (!target.open(OpenMode::create, memo_block_size))
        return false;
    std::array<std::uint8_t, memo_block_size> block0{};
    block0[0] = 1;
    // Block 0 is written first so that the memos start at block 1. Its first four bytes get the
    // number of the next free block at the end, when it is known.
    bool ok = target.write(0, block0.data(), 1) == 1;
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; ok && k < kept.size(); ++k) {
        ok = read_record_bytes(kept[k], bytes);
        for (int f = 1; ok && f <= field_count(); ++f) {
            if (field(f).type != 'M')
                continue;
            std::string_view text(reinterpret_cast<const char*>(bytes.data()) + field(f).offset, field(f).length);
            auto v = parse_field_number(text);
            // A blank pointer gives 0, meaning no memo. Text that is no number gives -1, which
            // copy_memo refuses as a damaged pointer.
            std::int32_t old_block = v ? static_cast<std::int32_t>(std::clamp(*v, 0.0, 2147483647.0)) : -1;
            std::int32_t moved = 0;
            if (old_block != 0)
                ok = copy_memo(target, old_block, moved);
            // A field without a memo adds a 0 as well, which keeps the list in step with the memo
            // fields when pack() walks them.
            new_blocks[k].push_back(moved);
        }
    }
    if (ok) {
        // If the copies filled blocks 1 to 5, the position is 6. It must be taken before the write
        // to block 0 moves it.
        put32(block0.data(), static_cast<std::uint32_t>(target.position()));
        ok = target.write(0, block0.data(), 1) == 1;
    }
    target.close();
    if (!ok) {
        m_context->files->remove(temp);
        return false;
    }
    // The new memo file replaces the old one only once it is complete; if the rename fails,
    // both files stay and nothing of the table has changed yet.
    m_memo.close();
    int code = m_context->files->rename(temp, m_memo_name);
    // Opened again whether or not the rename worked, so the table goes on with the new memo file
    // or with the old one.
    m_memo.bind(m_memo_name, memo_cache_size);
    DbError saved = error();
    m_memo.open(OpenMode::read_write, memo_block_size);
    if (code != 0) {
        error().set(code, m_memo_name);
        return false;
    }
    if (saved.is_set())
        error() = saved;
    return !error().is_set();
}

// Removes the deleted records for good, in this order: note the open indexes, list the kept
// records, copy their memos, move the records forward, shorten the file, build the indexes anew. A
// failure up to the memo copy leaves the records as they were.
void Table::pack()
{
    struct Reopen {
        std::string name;
        std::string expression;
        DateKeys date_keys;
    };
    std::vector<Reopen> rebuild;
    for (auto& slot : m_indexes)
        if (slot && slot->is_open()) {
            std::string name = slot->file_name();
            // The last four characters are the extension: "CUST.NDX" is noted as "CUST".
            rebuild.push_back({name.substr(0, name.size() - 4), slot->expression(), slot->date_keys()});
        }
    // Moving records changes their numbers, so the entries of these indexes would no longer match.
    close_indexes();
    if (!use())
        return;

    std::vector<std::int32_t> kept;
    std::vector<std::uint8_t> bytes;
    for (std::int32_t i = 1; i <= m_record_count; ++i) {
        if (!read_record_bytes(i, bytes))
            return;
        // Of records 1 to 5 with 2 deleted, the list is 1, 3, 4, 5; the place in the list plus one
        // is the new number, so record 3 becomes 2.
        if (bytes[0] != '*')
            kept.push_back(i);
    }
    std::vector<std::vector<std::int32_t>> new_blocks(kept.size());
    // The memos come first, because the records moved below already carry the new block numbers.
    if (m_has_memo && m_memo.is_open() && !pack_memos(new_blocks, kept))
        return;

    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Read into the record buffer itself, since number_put_n works there. Going upward, a
        // record's new place is never behind its old one, so no kept record is overwritten before
        // it is read.
        if (!read_record_bytes(kept[k], m_record))
            return;
        std::size_t m = 0;
        for (int f = 1; m_has_memo && m < new_blocks[k].size() && f <= field_count(); ++f) {
            if (field(f).type != 'M')
                continue;
            // m counts memo fields and follows the order in which pack_memos stored their blocks.
            // For a 0 the field keeps its bytes.
            std::int32_t b = new_blocks[k][m++];
            if (b != 0)
                number_put_n(f, b);
        }
        auto target = static_cast<std::int32_t>(k + 1);
        // A record that stays in place is written again just for its memo pointers.
        if (target != kept[k] || m_has_memo) {
            std::int64_t at = m_header_length + static_cast<std::int64_t>(target - 1) * m_record_length;
            if (m_data.write(at, m_record.data(), m_record_length) != m_record_length)
                return;
            m_open_state = 2;
        }
    }
    auto count = static_cast<std::int32_t>(kept.size());
    if (count < m_record_count) {
        // The new count is in the header before the file is cut behind the kept records.
        if (!write_count(count))
            return;
        m_record_count = count;
        m_open_state = 2;
        // With a header of 97 and four records of 19 bytes, the end is 173; the end byte goes
        // there and the file is cut to 174 bytes.
        std::int64_t end = m_header_length + static_cast<std::int64_t>(count) * m_record_length;
        m_data.write(end, &eof_byte, 1);
        m_data.truncate(end + 1);
    }
    m_current = 0;
    blank();
    memo_block_owner = -1;

    // Every index that was open is rebuilt from its own key expression, then closed.
    for (const Reopen& r : rebuild) {
        NdxIndex ix(*m_context);
        // An index that cannot be created is skipped, and the remaining ones are still built.
        if (!ix.create(r.name, r.expression, *this, r.date_keys))
            continue;
        ix.begin_build();
        for (std::int32_t i = 1; i <= m_record_count; ++i) {
            if (!read_record_bytes(i, bytes))
                break;
            ix.add(ix.key_text(*this, bytes), i);
        }
        ix.close();
    }
}

// ---------------------------------------------------------------------------------------------
// Creating

bool TableCreate(DbContext& context, std::string_view structure_file, std::string_view table_name)
{
    // Each line of the structure file describes a field as name;type;length;decimals. All lines
    // are checked before the first byte is written, so a bad structure leaves no new table.
    DbError& error = context.error;
    int code = 0;
    auto source = context.files->open(structure_file, OpenMode::read, code);
    if (!source) {
        error.set(db_code::structure_missing, structure_file);
        return false;
    }
    // At most 1 MiB of the structure file is read, and the text ends at the first 1Ah byte if
    // there is one.
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(source->size(), 1 << 20)), '\0');
    std::int64_t got = source->read_at(0, text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (auto eof = text.find('\x1A'); eof != std::string::npos)
        text.resize(eof);

    std::vector<FieldInfo> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (trim_blanks_view(line).empty())
            continue;
        std::string_view rest = line;
        // Takes the part up to the next semicolon and moves rest behind it. At the end of the line
        // it gives what is left, so missing parts come out empty.
        auto split = [&rest] {
            std::size_t p = rest.find(';');
            std::string_view part = rest.substr(0, p);
            rest = p == std::string_view::npos ? std::string_view{} : rest.substr(p + 1);
            rest = trim_blanks_view(rest);
            return part;
        };
        rest = trim_blanks_view(rest);
        // Ten characters leave room for a closing zero in the 11-byte name of the descriptor. The
        // duplicate test sees the cut names, so CUSTOMERNAME1 and CUSTOMERNAME2 collide as
        // CUSTOMERNA.
        std::string name(UpperText(trim_blanks_view(split())).view().substr(0, 10));
        std::string_view type_text = trim_blanks_view(split());
        std::string_view length_text = split();
        std::string_view decimals_text = rest;
        if (name.empty() || std::any_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == name; })) {
            error.set(db_code::duplicate_field, name);
            return false;
        }
        FieldInfo f;
        f.name = name;
        f.type = type_text.empty() ? 'C' : static_cast<char>(upper_byte(static_cast<std::uint8_t>(type_text[0])));
        // A missing or unknown type falls back to a character field and is no error.
        if (!known_type(static_cast<std::uint8_t>(f.type)))
            f.type = 'C';
        // Dates, logicals and memo pointers have the fixed lengths 8, 1 and 10; a length given for
        // them is ignored.
        if (f.type == 'D' || f.type == 'L' || f.type == 'M') {
            f.length = f.type == 'D' ? 8 : (f.type == 'L' ? 1 : 10);
        } else {
            auto length = parse_long(length_text);
            // The descriptor stores the length in one byte, hence the limit of 255.
            if (!length || length_text.empty() || length_text.front() == ' ' || *length < 1 || *length > 255) {
                error.set(db_code::field_length, length_text);
                return false;
            }
            f.length = static_cast<std::uint8_t>(*length);
        }
        if (f.type == 'N') {
            auto decimals = parse_long(decimals_text);
            if (!decimals || decimals_text.empty() || *decimals < 0 || *decimals > f.length) {
                error.set(db_code::field_decimals, decimals_text);
                return false;
            }
            f.decimals = static_cast<std::uint8_t>(*decimals);
        }
        fields.push_back(f);
        if (fields.size() > 128) {
            error.set(db_code::damaged_table, "mehr als 128 Felder in " + std::string(structure_file));
            return false;
        }
    }

    // Starts at 1 for the deletion mark, as the offsets in read_header do.
    std::size_t record_length = 1;
    bool memo = false;
    for (const FieldInfo& f : fields) {
        record_length += f.length;
        memo = memo || f.type == 'M';
    }
    std::string file_name = with_default_extension(table_name, ".DBF").substr(0, max_file_name);
    // Holds the 32 header bytes, 32 per field, the 0Dh mark and the end byte. For two fields that
    // is 98 bytes with a header length of 97, as the end byte is not part of the header. The
    // record count stays zero from the fill.
    std::vector<std::uint8_t> bytes(32 + 32 * fields.size() + 2, 0);
    DbDate d = context.date();
    bytes[0] = memo ? 0x83 : 0x03;
    bytes[1] = static_cast<std::uint8_t>(std::clamp(d.year - 1900, 0, 255));
    bytes[2] = static_cast<std::uint8_t>(d.month);
    bytes[3] = static_cast<std::uint8_t>(d.day);
    put16(&bytes[8], static_cast<std::uint16_t>(32 * fields.size() + 33));
    put16(&bytes[10], static_cast<std::uint16_t>(record_length));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t* p = &bytes[32 + 32 * i];
        // The bytes are zero beforehand, so the copied name ends with a zero.
        std::memcpy(p, fields[i].name.data(), fields[i].name.size());
        p[11] = static_cast<std::uint8_t>(fields[i].type);
        p[16] = fields[i].length;
        p[17] = fields[i].decimals;
    }
    bytes[bytes.size() - 2] = 0x0D;
    bytes[bytes.size() - 1] = eof_byte;
    BlockCache data(*context.files, error);
    data.bind(file_name, data_cache_size);
    if (!data.open(OpenMode::create, 1))
        return false;
    bool ok = data.write(0, bytes.data(), bytes.size()) == bytes.size();
    data.close();
    if (!ok || !memo)
        return ok;
    std::vector<std::uint8_t> block0(memo_block_size + 1, 0);
    // The next free block of an empty memo file is 1, right behind this header block.
    block0[0] = 1;
    block0[memo_block_size] = eof_byte;
    BlockCache memo_file(*context.files, error);
    memo_file.bind(memo_file_name(file_name), memo_cache_size);
    if (!memo_file.open(OpenMode::create, 1))
        return false;
    ok = memo_file.write(0, block0.data(), block0.size()) == block0.size();
    memo_file.close();
    return ok;
}

} // namespace zorv
