/*
 * Keeps a tree of table keys in an .NDX file of fixed-size blocks: block 0 is the header, the
 * others hold nodes. The key expression turns a record into a key text, which is converted to
 * padded bytes or an 8-byte number and compared in that form. Searches go from the root to a leaf
 * and leave their way in m_path, from which stepping, insertion, splitting and removal work.
 * Changes are made in cached nodes; commit writes them in a fixed order, or roll_back drops them.
 * A build leaves the writing to end_build instead.
 */
#include "data/ndx_index.h"

#include "data/little_endian.h"
#include "values/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorv {

namespace {

// The key can stand at any offset in a node, so its bytes are copied into the double; reading
// through a cast pointer would need the right alignment.
double key_double(const std::uint8_t* p)
{
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// The terms of a key expression: split at "+", blanks after each "+" removed.
std::vector<std::string_view> split_terms(std::string_view expression)
{
    // The views point into the caller's expression and last only as long as it does. An expression
    // without a plus gives one term, even when it is empty, and a plus at the end gives an empty
    // last term.
    std::vector<std::string_view> terms;
    while (true) {
        std::size_t plus = expression.find('+');
        terms.push_back(expression.substr(0, plus));
        if (plus == std::string_view::npos)
            break;
        expression.remove_prefix(plus + 1);
        while (!expression.empty() && expression.front() == ' ')
            expression.remove_prefix(1);
    }
    return terms;
}

// The number of a field as most writers leave it: blanks around an optional sign, at most 15
// digits and an optional point. Such a number is the quotient of two doubles that hold their
// values exactly, so the division rounds it as reading the whole text would; anything else
// is left to the full reading.
bool plain_decimal(std::string_view text, double& value)
{
    // At most 15 digits keep the mantissa below 2^53 and the number of decimals within this table,
    // whose last entry is 1e15.
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < end; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // The text -12.50 arrives here as mantissa 1250 with 2 decimals: 1250 / 100 = 12.5, then the
    // sign is put on. value is written only when the function returns true.
    value = static_cast<double>(mantissa) / powers[decimals];
    if (negative)
        value = -value;
    return true;
}

std::string_view trim_trailing(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keys

std::string KeyValue(std::string_view expression, Table& table)
{
    return KeyValue(expression, table, table.record());
}

// Joins the raw bytes of the named fields, padding included, so a part of the key has the same
// width for each record. A term is tried as a field first, then as a quoted literal; an empty term
// adds nothing. With a field NAME 20 bytes wide, NAME+"-"+CITY puts the hyphen at offset 20.
std::string KeyValue(std::string_view expression, Table& table, const std::vector<std::uint8_t>& record)
{
    std::string key;
    for (std::string_view term : split_terms(expression)) {
        Text name = UpperText(trim_trailing(term));
        bool matched = false;
        for (int i = 1; i <= table.field_count(); ++i) {
            const FieldInfo& f = table.field(i);
            // A field that would reach past the end of the given record does not match, which
            // keeps the append below within the buffer.
            if (UpperText(f.name) == name && f.offset + f.length <= record.size()) {
                key.append(reinterpret_cast<const char*>(record.data()) + f.offset, f.length);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        std::string_view t = term;
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        if (t.empty())
            continue;
        if (t.front() == '"') {
            t = trim_trailing(t);
            t.remove_prefix(1);
            if (!t.empty() && t.back() == '"')
                t.remove_suffix(1);
            key.append(t);
            continue;
        }
        // The loop goes on after a term it cannot read: the key comes back without that part, and
        // only the error tells the caller.
        table.error().set(db_code::key_expression,
            std::string(expression) + " (" + std::string(term) + ")");
    }
    return key;
}

// The terms as KeyValue reads them: a field of the record, a quoted literal or nothing.
bool NdxIndex::compile_terms(Table& table)
{
    m_terms.clear();
    // Set before the terms are read, so an expression that cannot be compiled is tried once per
    // table and not for each record. close resets the pointer, which makes the next index compile
    // its own expression.
    m_terms_table = &table;
    m_terms_usable = false;
    const std::size_t record_size = table.record_length();
    for (std::string_view term : split_terms(m_expression)) {
        Text name = UpperText(trim_trailing(term));
        KeyTerm k;
        bool matched = false;
        for (int i = 1; i <= table.field_count(); ++i) {
            const FieldInfo& f = table.field(i);
            // The bounds are checked once, against the table's record length, so key_text can copy
            // without checking. It therefore uses the terms only for a record of exactly that
            // length.
            if (UpperText(f.name) == name && f.offset + f.length <= record_size) {
                k.offset = f.offset;
                k.length = f.length;
                matched = true;
                break;
            }
        }
        if (!matched) {
            std::string_view t = term;
            while (!t.empty() && t.front() == ' ')
                t.remove_prefix(1);
            if (t.empty())
                continue;
            if (t.front() != '"')
                return false; // KeyValue reports it at every use
            t = trim_trailing(t);
            t.remove_prefix(1);
            if (!t.empty() && t.back() == '"')
                t.remove_suffix(1);
            k.literal.assign(t);
        }
        m_terms.push_back(std::move(k));
    }
    m_terms_usable = true;
    return true;
}

// Gives the same text as KeyValue, but from offsets found once per table, so no field names are
// compared for each record. When the terms are not usable or the record has another length,
// KeyValue does the work and reports the errors.
std::string NdxIndex::key_text(Table& table, const std::vector<std::uint8_t>& record)
{
    if (m_terms_table != &table)
        compile_terms(table);
    if (!m_terms_usable || record.size() != table.record_length())
        return KeyValue(m_expression, table, record);
    std::string key;
    key.reserve(static_cast<std::size_t>(m_key_length));
    for (const KeyTerm& t : m_terms) {
        // A length of 0 marks a literal term.
        if (t.length != 0)
            key.append(reinterpret_cast<const char*>(record.data()) + t.offset, t.length);
        else
            key.append(t.literal);
    }
    return key;
}

// Adds up the field lengths and takes the type of a single field. Several terms always make a
// character key, whatever their types, because KeyValue joins their texts. One term that is not a
// field empties the whole result, and create then refuses the expression.
KeyInfoResult KeyInfo(std::string_view expression, Table& table)
{
    KeyInfoResult info;
    auto terms = split_terms(expression);
    for (std::string_view term : terms) {
        auto number = table.find_field(trim_trailing(term));
        if (!number)
            return KeyInfoResult{};
        const FieldInfo& f = table.field(*number);
        info.length += f.length;
        info.type = f.type;
    }
    if (terms.size() > 1)
        info.type = 'C';
    return info;
}

// Counts in years that begin in March, so a leap day comes last: January and February are months
// 10 and 11 of the year before. For 20000101, a = 1, yy = 6799 and mm = 10, and the sum is 1 + 306
// + 2481635 + 1699 - 67 + 16 - 32045 = 2451545. Text that is not exactly eight digits gives no
// value.
std::optional<double> julian_day(std::string_view s)
{
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int y = std::stoi(std::string(s.substr(0, 4)));
    int m = std::stoi(std::string(s.substr(4, 2)));
    int d = std::stoi(std::string(s.substr(6, 2)));
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    long jdn = d + (153L * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return static_cast<double>(jdn);
}

std::vector<std::uint8_t> NdxIndex::convert(std::string_view text, bool exact, bool report)
{
    std::vector<std::uint8_t> k;
    convert_into(text, exact, report, k);
    return k;
}

// Brings a key text into the form the entries store, as compare expects it. With exact, character
// keys are cut or padded with blanks to m_key_length; without it they keep the length of the text,
// up to m_key_length, and then match as a prefix. Numeric keys are 8 bytes in either case. A bad
// text still gives a key; the error is set only when report is true.
void NdxIndex::convert_into(std::string_view text, bool exact, bool report, std::vector<std::uint8_t>& out)
{
    if (!m_numeric) {
        std::size_t length = exact ? static_cast<std::size_t>(m_key_length)
                                   : std::min(text.size(), static_cast<std::size_t>(m_key_length));
        out.assign(length, ' ');
        std::memcpy(out.data(), text.data(), std::min(length, text.size()));
        return;
    }
    double value = 0;
    if (m_date && m_date_keys == DateKeys::julian) {
        // An empty date becomes 0 and is no error. Other text that is not eight digits also
        // becomes 0, but is reported.
        if (auto jdn = julian_day(trim_blanks_view(text)))
            value = *jdn;
        else if (!trim_blanks_view(text).empty() && report)
            m_context->error.set(db_code::key_value, text);
    } else if (!plain_decimal(text, value)) {
        // Leading blanks are skipped and trailing blanks end the number; any other character
        // that cannot be part of a number is skipped and reported.
        std::string clean;
        bool bad = false;
        std::size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t end = text.size();
        while (end > i && text[end - 1] == ' ')
            --end;
        for (; i < end; ++i) {
            char c = text[i];
            // A sign counts only at the start or right after the exponent letter: 1e-3 stays
            // whole, while 12-5 becomes 125 and is reported.
            bool sign = c == '+' || c == '-';
            bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E'
                || (sign && (clean.empty() || clean.back() == 'e' || clean.back() == 'E'));
            if (ok)
                clean.push_back(c);
            else
                bad = true;
        }
        if (auto f = parse_float(clean))
            value = *f;
        else if (!clean.empty())
            bad = true;
        if (bad && report)
            m_context->error.set(db_code::key_value, text);
    }
    // update compares keys byte by byte, where -0 and +0 would differ. A NaN would compare equal
    // to every key and upset the order that the binary search relies on.
    if (value == 0 || std::isnan(value))
        value = 0; // -0 counts as +0
    out.resize(8);
    std::memcpy(out.data(), &value, 8);
}

// Only search.size() bytes of a character key take part, so a shorter search key equals each entry
// that begins with it. Numeric keys must be compared as doubles, since the order of their stored
// bytes is not the order of the numbers.
int NdxIndex::compare(const std::uint8_t* entry_key, const std::vector<std::uint8_t>& search) const
{
    if (m_numeric) {
        double a = key_double(entry_key);
        double b = key_double(search.data());
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    int c = std::memcmp(entry_key, search.data(), search.size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Files, header and node cache

NdxIndex::NdxIndex(DbContext& context)
    : m_context(&context)
{
}

NdxIndex::~NdxIndex() { close(); }

// Outside a build, m_broken makes commit drop the changes of the running operation instead of
// writing them.
void NdxIndex::damaged(std::string_view what)
{
    m_broken = true;
    m_context->error.set(db_code::index_damaged, m_file_name + ": " + std::string(what));
}

// Accepts the header only when its numbers agree with each other and with the file size. The node
// code computes its offsets from m_group, m_key_length and m_keys_per_node without checking them
// again.
bool NdxIndex::read_header()
{
    std::int64_t n = m_file->read_at(0, m_header.data(), ndx_block_size);
    if (n != static_cast<std::int64_t>(ndx_block_size)) {
        damaged("Kopf zu kurz");
        return false;
    }
    m_root = get32(&m_header[0]);
    m_next_free = get32(&m_header[4]);
    m_key_length = get16(&m_header[12]);
    m_keys_per_node = get16(&m_header[14]);
    m_numeric = get16(&m_header[16]) != 0;
    m_group = get16(&m_header[18]);
    // Rounded up, so a last block that is cut short still counts here; node refuses it when the
    // read comes back short.
    std::uint64_t blocks = (m_file->size() + ndx_block_size - 1) / ndx_block_size;
    // An entry is a 4-byte child block, a 4-byte record number and the key, so m_group is at least
    // the key length + 8. The 504 bytes for entries leave 4 bytes for the count and 4 for the
    // rightmost child pointer, and 252 is the largest entry of which two fit.
    const char* problem = nullptr;
    if (m_next_free < 2 || m_next_free > blocks)
        problem = "freier Block";
    else if (m_root < 1 || m_root >= m_next_free)
        problem = "Wurzel";
    else if (m_key_length < 1 || m_key_length > ndx_max_key_length || (m_numeric && m_key_length != 8))
        problem = "Schl\xFCssell\xE4nge";
    else if (m_group < m_key_length + 8 || m_group > 252)
        problem = "Eintragsl\xE4nge";
    else if (m_keys_per_node < 2 || m_keys_per_node > 504 / m_group)
        problem = "Schl\xFCssel je Knoten";
    if (problem) {
        damaged(problem);
        return false;
    }
    const char* expr = reinterpret_cast<const char*>(&m_header[24]);
    // The length is bounded because the expression may fill the rest of the block without a zero
    // byte.
    std::size_t length = strnlen(expr, ndx_block_size - 24);
    std::string_view e = trim_blanks_view(std::string_view(expr, length));
    if (e.size() > static_cast<std::size_t>(ndx_max_expression)) {
        m_context->error.set(db_code::key_expression, m_file_name);
        return false;
    }
    m_expression.assign(e);
    return true;
}

// After creation only the root and the next free block change; the rest of m_header goes back as
// it stands. The two m_disk values are noted only after a successful write, since roll_back takes
// them for what the file holds.
bool NdxIndex::write_header()
{
    put32(&m_header[0], m_root);
    put32(&m_header[4], m_next_free);
    if (!m_file->write_at(0, m_header.data(), ndx_block_size)) {
        write_failed();
        return false;
    }
    m_disk_root = m_root;
    m_disk_next_free = m_next_free;
    return true;
}

// A write the file refused (a full disk, a read-only file): the file's error, not the key's.
void NdxIndex::write_failed()
{
    m_failed = true;
    m_context->error.set(file_error::write_fault, m_file_name);
}

int NdxIndex::count(const Node& n) const { return get16(n.bytes.data()); }
// A node starts with a 2-byte count and two zero bytes, which check_node insists on. The entries
// begin at offset 4.
void NdxIndex::set_count(Node& n, int c)
{
    put16(n.bytes.data(), static_cast<std::uint16_t>(c));
    n.bytes[2] = n.bytes[3] = 0;
}
// In an inner node i may equal the count: c keys separate c + 1 children, and the last entry has a
// pointer but no key in use.
std::uint32_t NdxIndex::child(const Node& n, int i) const
{
    return get32(n.bytes.data() + 4 + static_cast<std::size_t>(i) * m_group);
}
std::uint32_t NdxIndex::record_of(const Node& n, int i) const
{
    return get32(n.bytes.data() + 4 + static_cast<std::size_t>(i) * m_group + 4);
}

// Checks a node read from the file before anything uses it. A count above m_keys_per_node would
// lead past the entries, and a child must lie between 1 and m_next_free - 1, as block 0 is the
// header.
bool NdxIndex::check_node(const Node& n)
{
    int c = count(n);
    if (get16(n.bytes.data() + 2) != 0 || c > m_keys_per_node)
        return false;
    if (is_leaf(n))
        return true;
    for (int i = 0; i <= c; ++i) {
        std::uint32_t b = child(n, i);
        if (b == 0 || b >= m_next_free)
            return false;
    }
    return true;
}

// Leaves the changed flag as it is; the callers reset it.
bool NdxIndex::write_node(const Node& n)
{
    if (!m_file->write_at(static_cast<std::uint64_t>(n.block) * ndx_block_size, n.bytes.data(), ndx_block_size)) {
        write_failed();
        return false;
    }
    return true;
}

// Notes an existing block that commit has to rewrite, once per block, with its depth in the tree
// for the order of writing. During a build the changed flag is enough, because end_build goes
// through the cache itself.
void NdxIndex::mark(Node* n, int level)
{
    n->changed = true;
    if (m_building)
        return;
    for (const auto& c : m_changed)
        if (c.first == n->block)
            return;
    m_changed.emplace_back(n->block, level);
}

// New blocks get a list of their own because commit writes them before the changed ones.
void NdxIndex::mark_new(Node* n)
{
    n->changed = true;
    if (!m_building)
        m_new_blocks.push_back(n->block);
}

// A block that a split replaced: once the parent points at the copies nothing points at it,
// and it is never written before then.
void NdxIndex::forget(std::uint32_t block)
{
    // The block does not go to m_unused yet: until commit has written the parent, the file still
    // points at it, and a new node there would overwrite one in use.
    m_freed.push_back(block);
    std::erase_if(m_changed, [block](const auto& c) { return c.first == block; });
    // The cached copy may hold one entry too many, so it is dropped without being written.
    // Pointers to this node are invalid from here on.
    if (auto* at = m_node_map.find(block)) {
        m_nodes.erase(*at);
        m_node_map.erase(block);
    }
}

// Blocks replaced by earlier splits are used again before the file grows. That list lives in
// memory only and ends with close. A build takes new numbers only.
std::uint32_t NdxIndex::allocate()
{
    if (m_building || m_unused.empty())
        return m_next_free++;
    std::uint32_t block = m_unused.back();
    m_unused.pop_back();
    return block;
}

// Writes the changes of one operation so that a block is in the file before the pointer to it: new
// blocks, then the header if it only counts more blocks, then changed nodes from the deepest level
// up, and the header with a new root last. A failure on the way ends in roll_back and false.
bool NdxIndex::commit()
{
    if (m_building)
        return !m_failed;
    // A change that ran into a damaged node stopped half way: none of it is written.
    if (m_broken) {
        roll_back();
        return false;
    }
    bool ok = !m_failed;
    auto write = [&](std::uint32_t block) {
        // A block that is no longer cached was already written when its slot was taken over.
        auto* at = m_node_map.find(block);
        if (ok && at) {
            ok = write_node(***at);
            (**at)->changed = false;
        }
    };
    // New blocks first: nothing on disk points at them yet.
    for (std::uint32_t b : m_new_blocks)
        write(b);
    // The header counts them before a parent points at them; a new root is the header's
    // own change and comes last, after every node below it.
    bool new_root = m_root != m_disk_root;
    // check_node refuses child numbers at or above the next free block, so a parent written before
    // the larger number would not pass when read back.
    if (ok && !new_root && m_next_free != m_disk_next_free)
        ok = write_header();
    if (m_changed.size() > 1) // most operations change one node: no sorting (and its buffer)
        std::stable_sort(m_changed.begin(), m_changed.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& c : m_changed)
        write(c.first);
    if (ok && new_root)
        ok = write_header();
    m_changed.clear();
    m_new_blocks.clear();
    if (!ok) {
        roll_back();
        return false;
    }
    // The file no longer points at the replaced blocks, so allocate may hand them out from now on.
    m_unused.insert(m_unused.end(), m_freed.begin(), m_freed.end());
    m_freed.clear();
    return true;
}

// The cache may hold changes the file never got: it goes, and the index is the file's again.
void NdxIndex::roll_back()
{
    // Node pointers still held by a caller are invalid after this. The position is lost as well,
    // so a following move to the next entry starts at the first one.
    m_nodes.clear();
    m_node_map.clear();
    m_changed.clear();
    m_new_blocks.clear();
    // Which blocks the file still uses is no longer certain: none is taken again.
    m_freed.clear();
    m_unused.clear();
    // Without this, m_root could name a block that was never written.
    m_root = m_disk_root;
    m_next_free = m_disk_next_free;
    m_path.clear();
    m_current_record = 0;
    m_failed = false;
    m_broken = false;
}

// Returns the node from the cache, or reads and checks it; null means that the error is set. The
// list is in order of use, the latest first. A returned pointer holds only until its slot is taken
// over for another block, so code that goes on to other nodes copies what it still needs or asks
// for the node again.
NdxIndex::Node* NdxIndex::node(std::uint32_t block)
{
    ++m_visits;
    if (!m_nodes.empty() && m_nodes.front()->block == block)
        return m_nodes.front().get();
    if (auto* at = m_node_map.find(block)) {
        // splice moves the element without copying it, so the iterators kept in m_node_map stay
        // valid.
        m_nodes.splice(m_nodes.begin(), m_nodes, *at);
        return m_nodes.front().get();
    }
    if (block == 0 || block >= m_next_free) {
        damaged("Knotennummer");
        return nullptr;
    }
    Node* n = new_node(block);
    std::int64_t got = m_file->read_at(static_cast<std::uint64_t>(block) * ndx_block_size, n->bytes.data(), ndx_block_size);
    if (got != static_cast<std::int64_t>(ndx_block_size)) {
        m_broken = true;
        m_context->error.set(db_code::record_range, "Ndx_Get");
        // The slot has to go from the map as well as from the list, or a later call would take it
        // for a good node.
        m_node_map.erase(block);
        m_nodes.pop_front();
        return nullptr;
    }
    if (!check_node(*n)) {
        damaged("Knoten " + std::to_string(block));
        m_node_map.erase(block);
        m_nodes.pop_front();
        return nullptr;
    }
    return n;
}

// Gives the block a zeroed slot at the front of the cache without reading the file. The block must
// not be cached yet, or the list would hold it twice.
NdxIndex::Node* NdxIndex::new_node(std::uint32_t block)
{
    if (m_nodes.size() >= node_cache_slots) {
        // The least recently used slot is taken over for the new block.
        Node& victim = *m_nodes.back();
        // The changes would be lost with the slot. In a build this is how nodes reach the file
        // before end_build; a failed write stays noted in m_failed until commit or end_build looks
        // at it.
        if (victim.changed)
            write_node(victim);
        m_node_map.erase(victim.block);
        m_nodes.splice(m_nodes.begin(), m_nodes, std::prev(m_nodes.end()));
        victim.bytes.fill(0);
        victim.changed = false;
    } else {
        m_nodes.push_front(std::make_unique<Node>());
    }
    Node* n = m_nodes.front().get();
    n->block = block;
    m_node_map.set(block, m_nodes.begin());
    return n;
}

// Closes the index held so far, then tries reading and writing, and reading alone if that is
// refused. After a failure m_file is empty, which the search and change methods take as no open
// index.
bool NdxIndex::open(std::string_view name, Table& table)
{
    close();
    // The name is cut so that it still fits max_file_name with the four characters of the
    // extension.
    m_file_name = std::string(name).substr(0, max_file_name - 4) + ".NDX";
    int code = 0;
    m_file = m_context->files->open(m_file_name, OpenMode::read_write, code);
    m_read_only = !m_file;
    if (!m_file)
        m_file = m_context->files->open(m_file_name, OpenMode::read, code);
    if (!m_file) {
        m_context->error.set(code == file_error::not_found ? db_code::file_missing : code, m_file_name);
        return false;
    }
    if (!read_header()) {
        m_file.reset();
        return false;
    }
    m_disk_root = m_root;
    m_disk_next_free = m_next_free;
    m_failed = m_building = false;
    m_path.clear();
    m_end = m_beginning = false;
    // This holds for the whole context, not for this index alone: find takes its matching mode
    // from there.
    m_context->exact = true;
    KeyInfoResult info = KeyInfo(m_expression, table);
    // The header only tells numbers from characters; whether the numbers are dates follows from
    // the field type in the table.
    m_date = m_numeric && info.type == 'D';
    if (m_date)
        detect_date_keys(table);
    return m_file != nullptr;
}

// dBase keeps date keys as Julian day numbers, indexes we create as yyyymmdd numbers; the two
// ranges cannot overlap, so the first keys tell which one an existing index uses.
void NdxIndex::detect_date_keys(Table&)
{
    // January 1, 2000 is 2451545 as a day number and 20000101 as yyyymmdd, on either side of
    // 10000000. A key of 0 comes from an empty date and tells nothing, so up to 64 entries are
    // tried. An empty index, or one with only zeros among them, counts as yyyymmdd.
    m_date_keys = DateKeys::yyyymmdd;
    std::int32_t r = move(move::first);
    for (int i = 0; i < 64 && r != 0 && !m_end; ++i) {
        double v = key_double(m_current_key.data());
        if (v != 0) {
            if (v > 0 && v < 10000000.0)
                m_date_keys = DateKeys::julian;
            break;
        }
        r = move(move::next);
    }
    // The scan used the normal position, so that is given up again: a newly opened index has no
    // current entry.
    m_path.clear();
    m_current_record = 0;
    m_end = false;
}

bool NdxIndex::create(std::string_view name, std::string_view expression, Table& table, DateKeys date_keys)
{
    close();
    m_file_name = std::string(name).substr(0, max_file_name - 4) + ".NDX";
    KeyInfoResult info = KeyInfo(expression, table);
    if (info.length == 0 || info.length > ndx_max_key_length || expression.size() > static_cast<std::size_t>(ndx_max_expression)) {
        m_context->error.set(db_code::key_expression, expression);
        return false;
    }
    int code = 0;
    m_file = m_context->files->open(m_file_name, OpenMode::create, code);
    if (!m_file) {
        m_context->error.set(code, m_file_name);
        return false;
    }
    m_numeric = info.type == 'N' || info.type == 'D';
    m_date = info.type == 'D';
    // The header has no place for this choice; a later open finds it again from the stored keys.
    m_date_keys = date_keys;
    m_key_length = m_numeric ? 8 : info.length;
    // Rounded up to a multiple of 4. A 10-byte key gives (10 + 8 + 3) / 4 * 4 = 20 bytes and 504 /
    // 20 = 25 keys in a node; a number gives 16 bytes and 31 keys.
    m_group = (m_key_length + 8 + 3) / 4 * 4;
    m_keys_per_node = 504 / m_group;
    // Block 0 is the header and block 1 the root, so 2 is the first block to hand out.
    m_root = 1;
    m_next_free = 2;
    m_expression.assign(trim_blanks_view(expression));
    // The zeros also end the expression, which read_header reads up to the first zero byte.
    m_header.fill(0);
    put16(&m_header[12], static_cast<std::uint16_t>(m_key_length));
    put16(&m_header[14], static_cast<std::uint16_t>(m_keys_per_node));
    put16(&m_header[16], m_numeric ? 1 : 0);
    put16(&m_header[18], static_cast<std::uint16_t>(m_group));
    std::memcpy(&m_header[24], m_expression.data(), m_expression.size());
    m_read_only = m_failed = m_building = false;
    // The empty root before the header that names it.
    std::array<std::uint8_t, ndx_block_size> empty{};
    if (!m_file->write_at(ndx_block_size, empty.data(), empty.size()) || !write_header()) {
        write_failed();
        m_file.reset();
        return false;
    }
    m_path.clear();
    m_end = m_beginning = false;
    return true;
}

// Writes the nodes a build left in the cache. Without a running build it does nothing and returns
// true, so close can call it in any case.
bool NdxIndex::end_build()
{
    if (!m_building)
        return true;
    m_building = false;
    bool ok = !m_failed;
    // Blocks in block order, so that a file grown by splits never gets a hole; the header
    // that names the new root and the blocks in use last.
    std::vector<Node*> changed;
    for (auto& n : m_nodes)
        if (n->changed)
            changed.push_back(n.get());
    std::sort(changed.begin(), changed.end(), [](Node* a, Node* b) { return a->block < b->block; });
    // After the first failure the remaining nodes are not written; roll_back then empties the
    // cache and returns to the last header in the file.
    for (Node* n : changed) {
        ok = ok && write_node(*n);
        n->changed = false;
    }
    ok = ok && write_header();
    if (!ok)
        roll_back();
    m_failed = false;
    return ok;
}

// Returns false only when a running build could not be written. Outside a build commit has already
// written the changes, so the cache is simply dropped. A second call finds no file and returns
// true.
bool NdxIndex::close()
{
    m_terms_table = nullptr;
    if (!m_file)
        return true;
    bool ok = end_build();
    m_nodes.clear();
    m_node_map.clear();
    m_changed.clear();
    m_new_blocks.clear();
    m_freed.clear();
    m_unused.clear();
    m_file.reset();
    m_path.clear();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Positioning

NdxIndex::Node* NdxIndex::node_below(std::uint32_t block)
{
    Node* n = nullptr;
    // m_path has one element for each level, so its size is the depth reached. Without the limit,
    // child pointers that form a circle in a damaged file would be followed for ever. A failure
    // empties the path, which means that there is no position.
    if (m_path.size() >= static_cast<std::size_t>(ndx_max_depth))
        damaged("Baumtiefe");
    else
        n = node(block);
    if (!n)
        m_path.clear();
    return n;
}

// Goes from the root to a leaf and notes the block and the index at each level in m_path. For the
// keys A B B C and the search key B, Bound::lower ends on index 1 and Bound::upper on index 3. The
// index in the leaf may equal its count, one past the last entry, so callers test it before they
// read there.
bool NdxIndex::descend(const std::vector<std::uint8_t>& search, Bound bound)
{
    m_path.clear();
    std::uint32_t block = m_root;
    while (true) {
        Node* n = node_below(block);
        if (!n)
            return false;
        // The keys of a node are in order: a binary search finds the first key not below
        // (lower) or above (upper) the search key.
        int lo = 0;
        int hi = count(*n);
        const int limit = bound == Bound::lower ? 0 : 1;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (compare(key(*n, mid), search) < limit)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int i = lo;
        m_path.push_back({block, i});
        if (is_leaf(*n))
            return true;
        // An inner key is the largest key below its child, so the first key that meets the bound
        // names the child to follow. If none does, i is the count and the rightmost child is
        // taken.
        block = child(*n, i);
    }
}

// Adds to m_path instead of starting it anew: step calls this for a subtree with the upper levels
// still in place, while move clears the path first.
bool NdxIndex::descend_edge(std::uint32_t block, bool leftmost)
{
    while (true) {
        Node* n = node_below(block);
        if (!n)
            return false;
        int c = count(*n);
        if (is_leaf(*n)) {
            m_path.push_back({block, leftmost ? 0 : std::max(c - 1, 0)});
            return true;
        }
        int i = leftmost ? 0 : c;
        m_path.push_back({block, i});
        block = child(*n, i);
    }
}

// Copies the entry at the end of m_path, so key and record remain available when the node leaves
// the cache. Past the last entry the record becomes 0 and the former key stays.
void NdxIndex::take_current()
{
    Node* n = node(m_path.back().block);
    int i = m_path.back().index;
    if (!n || i >= count(*n)) {
        m_current_record = 0;
        return;
    }
    m_current_key.assign(key(*n, i), key(*n, i) + m_key_length);
    m_current_record = static_cast<std::int32_t>(record_of(*n, i));
}

// Returns the record of the first matching entry, or 0. When the context's exact is off, a
// character key matches by its beginning. A miss can still leave the first larger key as the
// current entry, so that a following move goes on from there.
std::int32_t NdxIndex::find(std::string_view key_text)
{
    m_end = false;
    m_current_record = 0;
    if (!m_file)
        return 0;
    convert_into(key_text, m_context->exact, true, m_search);
    const std::vector<std::uint8_t>& search = m_search;
    if (!descend(search, Bound::lower))
        return 0;
    Node* leaf = node(m_path.back().block);
    int i = m_path.back().index;
    if (!leaf || i >= count(*leaf))
        return 0;
    take_current();
    if (compare(key(*leaf, i), search) != 0)
        return 0;
    return m_current_record;
}

// Moves by one entry in the leaf; at its edge it climbs to the nearest level with a neighbour in
// that direction and goes down the near side of that subtree. m_path must not be empty. At either
// end the position stays and its record is returned again, so the end shows in m_end or
// m_beginning and not in the result.
std::int32_t NdxIndex::step(bool forward)
{
    std::vector<Level>& saved = m_saved_path;
    saved = m_path;
    // Empty leaves can only come from damaged files; they are stepped over.
    for (std::size_t guard = 0; guard <= m_next_free; ++guard) {
        Level& leaf = m_path.back();
        Node* n = node(leaf.block);
        if (!n) {
            m_path = saved;
            return 0;
        }
        int c = count(*n);
        if (forward && leaf.index + 1 < c) {
            ++leaf.index;
            take_current();
            return m_current_record;
        }
        if (!forward && leaf.index > 0 && c > 0) {
            // After a search the index may stand one past the last entry; min copes with an index
            // beyond the count before the step back.
            leaf.index = std::min(leaf.index, c) - 1;
            take_current();
            return m_current_record;
        }
        // Climb while the entry at that level is the last (first) of its node.
        std::size_t level = m_path.size() - 1;
        while (level > 0) {
            Level& up = m_path[level - 1];
            Node* p = node(up.block);
            if (!p) {
                m_path = saved;
                return 0;
            }
            // An inner node has count + 1 pointers, so going forward there is another child as
            // long as the index is below the count.
            if (forward ? up.index < count(*p) : up.index > 0)
                break;
            --level;
        }
        if (level == 0) {
            m_path = saved;
            (forward ? m_end : m_beginning) = true;
            take_current();
            return m_current_record;
        }
        Level& up = m_path[level - 1];
        up.index += forward ? 1 : -1;
        Node* p = node(up.block);
        if (!p) {
            m_path = saved;
            return 0;
        }
        std::uint32_t next_block = child(*p, up.index);
        // The levels below the turning point are cut off, and descend_edge adds the new ones:
        // along the left edge going forward, along the right edge going back.
        m_path.resize(level);
        if (!descend_edge(next_block, forward)) {
            m_path = saved;
            return 0;
        }
        Node* l = node(m_path.back().block);
        if (l && count(*l) > 0) {
            take_current();
            return m_current_record;
        }
    }
    m_path = saved;
    damaged("leere Knoten");
    return 0;
}

// Without a position, next and previous both mean the first entry. In an empty index first and
// last set m_end and return 0. A step past either end returns the same record again, so callers
// that loop have to test m_end.
std::int32_t NdxIndex::move(std::int32_t how)
{
    if (!m_file)
        return 0;
    if (m_path.empty() && (how == move::next || how == move::previous))
        how = move::first;
    m_end = m_beginning = false;
    if (how == move::first || how == move::last) {
        m_path.clear();
        if (!descend_edge(m_root, how == move::first))
            return 0;
        Node* leaf = node(m_path.back().block);
        if (!leaf || count(*leaf) == 0) {
            m_end = true;
            m_current_record = 0;
            m_path.clear();
            return 0;
        }
        take_current();
        return m_current_record;
    }
    return step(how == move::next);
}

// Puts the position on the entry of record n. A key text leads there by a search; without one, or
// when the entry is not found under that key, the index is walked from its first entry.
bool NdxIndex::sync(std::int32_t n, const std::string* key_text)
{
    if (!m_path.empty() && m_current_record == n)
        return true;
    if (key_text) {
        bool saved = m_context->exact;
        m_context->exact = true;
        // Nothing is reported here: this is only a lookup, and the walk below can find the record
        // even when the text does not give its stored key.
        auto search = convert(*key_text, true, false);
        m_context->exact = saved;
        position_on(search, n);
        if (!m_path.empty() && m_current_record == n && !m_end)
            return true;
    }
    // A sound tree has no more entries than its blocks can hold; a longer walk means blocks
    // that are reached twice (a damaged file), and must not go on for ever.
    std::uint64_t budget = max_entries();
    std::int32_t r = move(move::first);
    while (r != n && !m_end && !m_path.empty()) {
        if (budget-- == 0) {
            damaged("Knoten mehrfach verwendet");
            return false;
        }
        r = move(move::next);
    }
    return r == n && !m_path.empty();
}

// Finds the entry of record n among the entries whose key equals `search`.
void NdxIndex::position_on(const std::vector<std::uint8_t>& search, std::int32_t n)
{
    m_end = false;
    // The lower bound is the first of the equal keys, and the run is walked from there. A record
    // that is not in the run is told by m_end = true, which sync tests.
    if (!descend(search, Bound::lower))
        return;
    Node* leaf = node(m_path.back().block);
    if (!leaf)
        return;
    if (m_path.back().index >= count(*leaf)) {
        // Past the last key of this leaf: the next entry is in the next leaf.
        if (count(*leaf) == 0) {
            m_path.clear();
            m_current_record = 0;
            return;
        }
        // The last entry of the leaf is made current so that step goes on from it into the next
        // leaf.
        m_path.back().index = count(*leaf) - 1;
        take_current();
        step(true);
        if (m_end)
            return;
    } else {
        take_current();
    }
    std::uint64_t budget = max_entries();
    while (!m_end && m_current_record != n && compare(m_current_key.data(), search) == 0) {
        if (budget-- == 0) {
            damaged("Knoten mehrfach verwendet");
            m_path.clear();
            return;
        }
        step(true);
    }
    if (m_current_record != n || compare(m_current_key.data(), search) != 0)
        m_end = true;
}

// ---------------------------------------------------------------------------------------------
// Changes


bool NdxIndex::update(std::string_view key_text, std::int32_t n, const std::string* old_key_text)
{
    // Without an open index there is nothing to change, which counts as success.
    if (!m_file)
        return true;
    m_broken = false;
    // search refers to m_search until the end of the method, so nothing called below may convert
    // another key into that buffer; sync uses one of its own.
    convert_into(key_text, true, true, m_search);
    const std::vector<std::uint8_t>& search = m_search;
    if (old_key_text && sync(n, old_key_text)) {
        if (std::equal(search.begin(), search.end(), m_current_key.begin(), m_current_key.end()))
            return true; // the key did not change: nothing changes at all
        // Removal and insertion are two operations with a commit each. remove_current also clears
        // the path, and insert finds its own place from the root.
        remove_current();
        if (!commit())
            return false;
    }
    insert(search, n);
    if (!commit())
        return false;
    // The new entry is the last of its run of equal keys. Without a split the path of the
    // insert ends on it; after one, it is found directly, however long the run.
    m_end = m_beginning = false;
    if (!m_split && !m_path.empty()) {
        take_current();
        if (m_current_record == n)
            return true;
    }
    // The walk through the run is needed only when its last entry is not the one for n.
    if (!last_equal(search) || m_current_record != n)
        position_on(search, n);
    return true;
}

// Inserts without looking for an old entry and without moving to the new one afterwards. In a
// build, commit writes nothing here and the nodes wait in the cache.
void NdxIndex::add(std::string_view key_text, std::int32_t n)
{
    if (!m_file)
        return;
    m_broken = false;
    insert(convert(key_text, true), n);
    commit();
}

// Removes the entry only when n is the last record among those with this key; otherwise the tree
// stays as it is and the result is false.
bool NdxIndex::remove_last(std::string_view key_text, std::int32_t n)
{
    if (!m_file || m_read_only)
        return false;
    m_broken = false;
    if (!last_equal(convert(key_text, true, false)) || m_current_record != n)
        return false;
    remove_current();
    return commit();
}

// Goes to the first entry above the key and then one back: for B in A B B C, index 3 and then 2.
// It returns true only if the entry reached there has the key searched for.
bool NdxIndex::last_equal(const std::vector<std::uint8_t>& search)
{
    m_end = m_beginning = false;
    if (!descend(search, Bound::upper))
        return false;
    Level& leaf = m_path.back();
    if (leaf.index > 0) {
        --leaf.index;
        take_current();
    } else {
        // The entry before the first key of this leaf ends the leaf before it.
        take_current();
        // If this step fails, the current entry is still the one above the search key, and the
        // comparison at the end rejects it.
        step(false);
        if (m_beginning)
            return false;
    }
    return m_current_record != 0 && compare(m_current_key.data(), search) == 0;
}

// Keeps the rule that an inner key is the largest key below its child. If the largest key of child
// 1 of three goes from 40 to 45, key 1 of the parent becomes 45. A rightmost child has no key in
// its parent, so the change passes on upwards; on the right edge of the whole tree no key has to
// change.
void NdxIndex::propagate_max(int level, const std::uint8_t* max_key)
{
    // The largest key below path[level] changed: climb while the entry is the rightmost
    // pointer, and set the key of the first entry above that is not.
    for (int l = level - 1; l >= 0; --l) {
        Node* p = node(m_path[static_cast<std::size_t>(l)].block);
        if (!p)
            return;
        int i = m_path[static_cast<std::size_t>(l)].index;
        if (i < count(*p)) {
            std::memmove(entry(*p, i) + 8, max_key, static_cast<std::size_t>(m_key_length));
            mark(p, l);
            return;
        }
    }
}

// The upper bound places the entry behind those with the same key, so equal keys stay in the order
// of insertion. The entry goes even into a full leaf, so the node's buffer needs room beyond
// m_keys_per_node entries until split has divided it.
void NdxIndex::insert(const std::vector<std::uint8_t>& search, std::int32_t n)
{
    m_split = true; // until the leaf has taken the entry without splitting
    if (!descend(search, Bound::upper))
        return;
    int level = static_cast<int>(m_path.size()) - 1;
    Node* leaf = node(m_path.back().block);
    if (!leaf)
        return;
    int c = count(*leaf);
    int i = m_path.back().index;
    std::uint8_t* at = entry(*leaf, i);
    std::memmove(at + m_group, at, static_cast<std::size_t>(c - i) * m_group);
    // This leaves the child field at 0, as leaf entries have it, and clears the padding behind the
    // key.
    std::memset(at, 0, static_cast<std::size_t>(m_group));
    put32(at + 4, static_cast<std::uint32_t>(n));
    std::memcpy(at + 8, search.data(), static_cast<std::size_t>(m_key_length));
    set_count(*leaf, c + 1);
    // A leaf that overflows is never written as it is: the split writes its two halves.
    if (c + 1 <= m_keys_per_node)
        mark(leaf, level);
    else
        leaf->changed = true;
    // The new entry is the last of the leaf, so its key is now the largest there. The parents are
    // set before the split, which leaves that key in place for the upper half.
    if (i == c) {
        std::vector<std::uint8_t> max(search.begin(), search.end());
        propagate_max(level, max.data());
    }
    if (c + 1 > m_keys_per_node)
        split(level);
    else
        m_split = false;
}

// Divides an overfull node and enters the largest key of the lower half in the parent, which is
// split in turn when it overflows. Of 32 leaf entries, 16 go to each half. An inner node with 32
// keys has 33 pointers: 16 go to the lower half with 15 keys, since the key of the last one
// becomes the separator, and 17 to the upper half with 16 keys.
void NdxIndex::split(int level)
{
    Level at = m_path[static_cast<std::size_t>(level)];
    Node* old_node = node(at.block);
    if (!old_node)
        return;
    bool leaf = is_leaf(*old_node);
    int c = count(*old_node);
    int entries = leaf ? c : c + 1;
    int lower = entries / 2;
    // Copied, because new_node may take over the slot of this node in the cache.
    std::vector<std::uint8_t> old_bytes(old_node->bytes.begin(), old_node->bytes.end());
    std::vector<std::uint8_t> separator(old_bytes.begin() + 4 + (lower - 1) * m_group + 8,
        old_bytes.begin() + 4 + (lower - 1) * m_group + 8 + m_key_length);
    // A build splits in place (the upper half stays in the node's block). Any other split
    // copies both halves into new blocks, so the node on disk stays whole until its parent
    // points at the copies; the old block is left unused, as emptied blocks are.
    const bool in_place = m_building;
    std::uint32_t low_block = allocate();
    std::uint32_t high_block = in_place ? at.block : allocate();

    Node* low = new_node(low_block);
    low->bytes.fill(0);
    std::memcpy(low->bytes.data() + 4, old_bytes.data() + 4, static_cast<std::size_t>(lower) * m_group);
    set_count(*low, leaf ? lower : lower - 1);
    mark_new(low);
    // In a build the node is asked for again, since its slot may have gone to the lower half.
    Node* high = in_place ? node(at.block) : new_node(high_block);
    if (!high)
        return;
    int upper = entries - lower;
    high->bytes.fill(0);
    std::memcpy(high->bytes.data() + 4, old_bytes.data() + 4 + lower * m_group, static_cast<std::size_t>(upper) * m_group);
    set_count(*high, leaf ? upper : upper - 1);
    if (in_place) {
        mark(high, level);
    } else {
        mark_new(high);
        forget(at.block);
    }

    if (level == 0) {
        // The tree grows by a level: the new root has one key and two pointers. After a split
        // m_path no longer describes the way to the new entry, which is why update looks at
        // m_split.
        std::uint32_t root_block = allocate();
        Node* root = new_node(root_block);
        root->bytes.fill(0);
        put32(entry(*root, 0), low_block);
        std::memcpy(entry(*root, 0) + 8, separator.data(), static_cast<std::size_t>(m_key_length));
        put32(entry(*root, 1), high_block);
        set_count(*root, 1);
        mark_new(root);
        m_root = root_block;
        return;
    }
    Level up = m_path[static_cast<std::size_t>(level - 1)];
    Node* parent = node(up.block);
    if (!parent)
        return;
    int pc = count(*parent);
    // The old entry moves one place to the right and keeps its key, which is still right for the
    // upper half; the gap takes the lower half and the separator. pc + 1 includes the rightmost
    // pointer: with pc = 3 and index 1, entries 1 to 3 become 2 to 4.
    std::uint8_t* gap = entry(*parent, up.index);
    std::memmove(gap + m_group, gap, static_cast<std::size_t>(pc + 1 - up.index) * m_group);
    std::memset(gap, 0, static_cast<std::size_t>(m_group));
    put32(gap, low_block);
    std::memcpy(gap + 8, separator.data(), static_cast<std::size_t>(m_key_length));
    put32(gap + m_group, high_block);
    set_count(*parent, pc + 1);
    if (pc + 1 > m_keys_per_node) {
        // Like an overfull leaf, this node is not listed for writing, because its own split deals
        // with it.
        parent->changed = true;
        split(level - 1);
    } else {
        mark(parent, level - 1);
    }
}

// Takes the entry at the end of m_path out of its leaf and then clears the path. Leaves that run
// low are not merged; only one that becomes empty loses its pointer in the parent. A root leaf
// stays and is then the empty index.
void NdxIndex::remove_current()
{
    int level = static_cast<int>(m_path.size()) - 1;
    Node* leaf = node(m_path.back().block);
    if (!leaf)
        return;
    int c = count(*leaf);
    int i = m_path.back().index;
    if (i >= c)
        return;
    std::uint8_t* at = entry(*leaf, i);
    std::memmove(at, at + m_group, static_cast<std::size_t>(c - 1 - i) * m_group);
    std::memset(entry(*leaf, c - 1), 0, static_cast<std::size_t>(m_group));
    set_count(*leaf, c - 1);
    mark(leaf, level);
    if (c - 1 > 0) {
        // The leaf has lost its largest key, so the one before it takes that place: with c = 3
        // this is entry 1. It is copied because propagate_max goes on to other nodes.
        if (i == c - 1) {
            std::vector<std::uint8_t> max(key(*leaf, c - 2), key(*leaf, c - 2) + m_key_length);
            propagate_max(level, max.data());
        }
    } else if (level > 0) {
        remove_pointer(level - 1);
    }
    m_path.clear();
}

// The child at path[level] became empty: its pointer goes from this node.
void NdxIndex::remove_pointer(int level)
{
    Level at = m_path[static_cast<std::size_t>(level)];
    Node* n = node(at.block);
    if (!n)
        return;
    int c = count(*n);
    // The rightmost pointer moves along: with c = 3 and index 1, entries 2 and 3 become 1 and 2.
    // The largest key below this node stays the same, so nothing has to change further up.
    if (at.index < c) {
        std::uint8_t* e = entry(*n, at.index);
        std::memmove(e, e + m_group, static_cast<std::size_t>(c - at.index) * m_group);
        set_count(*n, c - 1);
        mark(n, level);
        return;
    }
    if (c > 0) {
        // The rightmost pointer goes: the entry before it becomes the rightmost pointer, and
        // its key, the new largest key of this subtree, moves up.
        std::vector<std::uint8_t> max(key(*n, c - 1), key(*n, c - 1) + m_key_length);
        // The count may become 0 here: the node then has a single child and no key.
        set_count(*n, c - 1);
        // Only the child pointer of this entry stays in use; its record number and key are
        // cleared.
        std::memset(entry(*n, c - 1) + 4, 0, static_cast<std::size_t>(m_group - 4));
        mark(n, level);
        propagate_max(level, max.data());
        return;
    }
    // The node's last pointer is gone: the node is empty and goes from its parent too.
    if (level > 0) {
        remove_pointer(level - 1);
        return;
    }
    n->bytes.fill(0); // a root without pointers becomes an empty leaf
    mark(n, level);
}

} // namespace zorv
