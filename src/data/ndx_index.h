#pragma once
// NDX indexes: a B-tree of 512-byte nodes over the records of one table, ordered by a key
// computed from each record. Nodes go through a node cache; every header and node read from
// disk is checked before it is used, so a damaged file gives the database error (code
// index_damaged) and never a wild read or a hang.
//
// Changes reach the file when the operation that makes them ends, in an order that leaves a
// valid tree on disk after every single write: a node that splits is copied into two new
// blocks, the new blocks are written before the header that counts them, and the header
// before the parent that points at them (a root split commits with the header's new root).
// A process killed between two writes, or a write refused by a full disk, leaves the old tree
// or the new one. A failed write sets the database error (write fault, the file name) and
// the index in memory goes back to what the file holds. Only the build of a new index defers
// its writes to the end (`begin_build` / `end_build`): until then the file holds nothing of
// value.

#include "data/dbase_table.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorv {

inline constexpr std::size_t ndx_block_size = 512;
inline constexpr int ndx_max_key_length = 100;
inline constexpr int ndx_max_expression = 100;
inline constexpr int ndx_max_depth = 25;

// KeyValue: the key text of the record buffer for an expression of field names and quoted
// literals joined by "+"; sets database error 601 for any other term.
std::string KeyValue(std::string_view expression, Table& table);
// The same for a record given as bytes (a record as it is on disk).
std::string KeyValue(std::string_view expression, Table& table, const std::vector<std::uint8_t>& record);

struct KeyInfoResult {
    char type = 'C';
    int length = 0; // 0 when a term is not a field
};
KeyInfoResult KeyInfo(std::string_view expression, Table& table);

// How the numbers of a date index are kept: as the yyyymmdd number (indexes we create) or as
// the Julian day number (how dBase itself writes them).
enum class DateKeys { yyyymmdd, julian };

// Julian day number of a date given as eight digits yyyymmdd; nothing for another text.
std::optional<double> julian_day(std::string_view yyyymmdd);

class NdxIndex {
public:
    explicit NdxIndex(DbContext& context);
    ~NdxIndex();
    NdxIndex(const NdxIndex&) = delete;
    NdxIndex& operator=(const NdxIndex&) = delete;

    // IndexOpen: the file `name` + ".NDX"; false with the database error set on failure.
    bool open(std::string_view name, Table& table);
    // A new index file `name` + ".NDX" with a header and an empty root (nothing indexed yet).
    bool create(std::string_view name, std::string_view expression, Table& table,
        DateKeys date_keys = DateKeys::yyyymmdd);
    // IndexClose: writes what a build still holds and closes the file; false when a write
    // failed (the database error is set).
    bool close();
    bool is_open() const { return m_file != nullptr; }

    // IndexFind: the record of the first key equal to the search key (a prefix search when
    // exact matching is off), or 0; the index stays positioned.
    std::int32_t find(std::string_view key_text);
    // IndexMove: move::first, move::last, move::next or move::previous.
    std::int32_t move(std::int32_t how);
    // IndexSync: positions the index on record n. `key_text`, when given, is the record's key
    // as the index holds it and makes the search direct instead of a scan.
    bool sync(std::int32_t n, const std::string* key_text = nullptr);
    // IndexUpdate: keeps the index in step with a written record. `old_key_text` is the key
    // the record had before (nothing for an append). False when the change could not be
    // written (the database error is set; the file keeps the index as it was).
    bool update(std::string_view key_text, std::int32_t n, const std::string* old_key_text);
    // Inserts the key of record n behind all equal keys, without positioning (index builds).
    void add(std::string_view key_text, std::int32_t n);
    // Removes the entry of record n when it is the last entry with this key (where the
    // newest key of a run of equal keys stands); true when one was removed.
    bool remove_last(std::string_view key_text, std::int32_t n);
    // While a new index is built, nodes stay in the cache; `end_build` writes them in block
    // order and then the header. False when a write failed.
    void begin_build() { m_building = true; }
    bool end_build();
    bool read_only() const { return m_read_only; }
    // How many times a node was asked for, from the cache or the file (for measurements).
    std::uint64_t nodes_visited() const { return m_visits; }

    // The key text of a record (as KeyValue gives it), with the expression's fields looked up
    // once for the table the index belongs to.
    std::string key_text(Table& table, const std::vector<std::uint8_t>& record);
    // True when every term of the expression is a field of the table or a literal (a key of
    // any other expression reports its error whenever it is formed).
    bool plain_key(Table& table)
    {
        if (m_terms_table != &table)
            compile_terms(table);
        return m_terms_usable;
    }
    // True when the index stands on the entry of record n (a sync would not move it).
    bool positioned_on(std::int32_t n) const { return !m_path.empty() && m_current_record == n; }

    const std::string& file_name() const { return m_file_name; }
    const std::string& expression() const { return m_expression; }
    bool numeric() const { return m_numeric; }
    DateKeys date_keys() const { return m_date_keys; }
    int key_length() const { return m_key_length; }
    bool at_end() const { return m_end; }
    bool at_beginning() const { return m_beginning; }
    std::int32_t current_record() const { return m_current_record; }
    const std::vector<std::uint8_t>& current_key() const { return m_current_key; }

private:
    struct Level {
        std::uint32_t block;
        int index; // 0-based; equal to the key count: the rightmost pointer
    };
    struct Node {
        std::uint32_t block = 0;
        bool changed = false;
        std::array<std::uint8_t, 1024> bytes{}; // a full node plus the entries of a split
    };

    bool read_header();
    bool write_header();
    Node* node(std::uint32_t block);
    Node* new_node(std::uint32_t block);
    // A node changed in place at a level of the path (0 the root), or a new block.
    void mark(Node* n, int level);
    void mark_new(Node* n);
    void forget(std::uint32_t block);
    // A block for a new node: one that an earlier operation left unused, or the next free.
    std::uint32_t allocate();
    // Writes what the operation changed, in the order that keeps the tree on disk valid;
    // after a failure the cache is dropped and the index is what the file holds.
    bool commit();
    void roll_back();
    bool write_node(const Node& n);
    void write_failed();
    void damaged(std::string_view what);

    int count(const Node& n) const;
    void set_count(Node& n, int c);
    std::uint8_t* entry(Node& n, int i) { return n.bytes.data() + 4 + static_cast<std::size_t>(i) * m_group; }
    std::uint32_t child(const Node& n, int i) const;
    std::uint32_t record_of(const Node& n, int i) const;
    const std::uint8_t* key(const Node& n, int i) const
    {
        return n.bytes.data() + 4 + static_cast<std::size_t>(i) * m_group + 8;
    }
    bool is_leaf(const Node& n) const { return child(n, 0) == 0; }
    std::uint64_t max_entries() const { return static_cast<std::uint64_t>(m_next_free) * m_keys_per_node; }
    bool check_node(const Node& n);

    std::vector<std::uint8_t> convert(std::string_view text, bool exact, bool report = true);
    void convert_into(std::string_view text, bool exact, bool report, std::vector<std::uint8_t>& out);
    bool compile_terms(Table& table);
    int compare(const std::uint8_t* entry_key, const std::vector<std::uint8_t>& search) const;

    enum class Bound { lower, upper };
    // Descends to the leaf for the search key; leaves the path there. False on damage.
    // The next node on the way down from the path so far; nullptr, with the path cleared,
    // when the tree is deeper than an index can be or the node cannot be read.
    Node* node_below(std::uint32_t block);
    bool descend(const std::vector<std::uint8_t>& search, Bound bound);
    bool descend_edge(std::uint32_t block, bool leftmost);
    void take_current();
    std::int32_t step(bool forward);
    void insert(const std::vector<std::uint8_t>& search, std::int32_t n);
    void remove_current();
    void propagate_max(int level, const std::uint8_t* max_key);
    void split(int level);
    void remove_pointer(int level);
    void position_on(const std::vector<std::uint8_t>& search, std::int32_t n);
    // Positions on the last entry whose key equals `search`; false when there is none.
    bool last_equal(const std::vector<std::uint8_t>& search);
    void detect_date_keys(Table& table);

    DbContext* m_context;
    std::string m_file_name;
    std::unique_ptr<EngineFile> m_file;
    std::array<std::uint8_t, ndx_block_size> m_header{};
    std::string m_expression;
    std::uint32_t m_root = 1;
    std::uint32_t m_next_free = 2;
    std::uint32_t m_disk_root = 1; // as the header in the file says
    std::uint32_t m_disk_next_free = 2;
    bool m_read_only = false;
    bool m_building = false;
    bool m_failed = false; // a write of the operation in progress failed
    bool m_broken = false; // the operation in progress met a damaged node
    std::uint64_t m_visits = 0;
    int m_key_length = 0;
    int m_keys_per_node = 0;
    int m_group = 0;
    bool m_numeric = false;
    bool m_date = false;
    DateKeys m_date_keys = DateKeys::yyyymmdd;

    // The expression's terms, once looked up: a field's place in the record, or a literal.
    struct KeyTerm {
        std::uint16_t offset = 0;
        std::uint16_t length = 0;
        std::string literal;
    };
    std::vector<KeyTerm> m_terms;
    const Table* m_terms_table = nullptr; // the table the terms were looked up in
    bool m_terms_usable = false;          // every term is a field or a literal
    bool m_split = false;                 // the last insert split its leaf
    std::vector<std::uint8_t> m_search;   // the converted key of the change in progress

    std::vector<Level> m_path;
    std::vector<Level> m_saved_path; // where a step began, for a step that cannot go on
    std::vector<std::uint8_t> m_current_key;
    std::int32_t m_current_record = 0;
    bool m_end = false;
    bool m_beginning = false;

    // What the operation in progress changed: nodes in place (block, level) and new blocks.
    std::vector<std::pair<std::uint32_t, int>> m_changed;
    std::vector<std::uint32_t> m_new_blocks;
    // Blocks a split replaced: unused once the operation's writes are done (`m_freed`), and
    // from then on taken for new nodes before the file grows (`m_unused`).
    std::vector<std::uint32_t> m_freed;
    std::vector<std::uint32_t> m_unused;

    // The node cache: most recently used first. Outside a build every change is written when
    // its operation ends, so the cache only saves reads. It never holds more nodes than the
    // file has blocks, and an index file of up to 4 MB (some 100,000 short keys) stays in it
    // whole.
    using NodeList = std::list<std::unique_ptr<Node>>;
    // Where each cached block is in the list, by block number (blocks are numbered densely
    // from 1 to the next free block, which the file's size bounds).
    class NodeSlots {
    public:
        NodeList::iterator* find(std::uint32_t block)
        {
            return block < m_used.size() && m_used[block] ? &m_slots[block] : nullptr;
        }
        void set(std::uint32_t block, NodeList::iterator at)
        {
            if (block >= m_used.size()) {
                m_slots.resize(static_cast<std::size_t>(block) + 1);
                m_used.resize(static_cast<std::size_t>(block) + 1, 0);
            }
            m_slots[block] = at;
            m_used[block] = 1;
        }
        void erase(std::uint32_t block)
        {
            if (block < m_used.size())
                m_used[block] = 0;
        }
        void clear()
        {
            m_slots.clear();
            m_used.clear();
        }

    private:
        std::vector<NodeList::iterator> m_slots;
        std::vector<std::uint8_t> m_used;
    };
    NodeList m_nodes;
    NodeSlots m_node_map;
    static constexpr std::size_t node_cache_slots = 8192;
};

} // namespace zorv
