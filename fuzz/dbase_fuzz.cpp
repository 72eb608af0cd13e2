// Fuzz target of the table reader: the input is the table file and, read as memo blocks, its
// memo file too (so the fixtures are good seeds). Opening, moving, reading every field and memo, writing, packing
// and closing must end in the database error at worst.

#include "data/dbase_table.h"
#include "data/memo.h"
#include "values/conversions.h"
#include "dbase_memory_files.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorv;
    fuzz::MemoryFileSystem files;
    files.files["T.DBF"] = std::make_shared<fuzz::MemoryFileSystem::Bytes>(data, data + size);
    files.files["T.DBT"] = std::make_shared<fuzz::MemoryFileSystem::Bytes>(data, data + size);
    DbContext ctx;
    ctx.files = &files;
    Table t(ctx);
    if (!t.init("T.DBF") || !t.use())
        return 0;
    ItemList items;
    std::set<std::string> memos;
    t.get(move::first);
    for (int step = 0; step < 64 && !t.at_end(); ++step) {
        for (int f = 1; f <= t.field_count(); ++f) {
            Text value = t.field_get_n(f);
            if (t.field(f).type == 'N')
                t.number_get_n(f);
            // Each memo is read and written once: records that point at the same memo would
            // only repeat the work (and a memo without its end byte is read to the end of a
            // file that every write makes longer).
            if (t.field(f).type == 'M' && memos.insert(std::string(trim_blanks_view(value.view()))).second) {
                MemoRead(t, value.view(), items);
                t.memo_block = 0;
                MemoWrite(t, items);
            }
            ctx.error.clear();
        }
        t.get(move::next);
        ctx.error.clear();
    }
    t.get(move::last);
    t.put(t.current_record());
    t.remove_record();
    t.append();
    t.pack();
    t.close();
    return 0;
}
