// Fuzz target of the index reader: the input is an index file over a small fixed table.
// Opening, scanning both ways, searching and inserting must end in the database error at worst.

#include "data/dbase_table.h"
#include "data/ndx_index.h"
#include "dbase_memory_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorv;
    fuzz::MemoryFileSystem files;
    DbContext ctx;
    ctx.files = &files;
    std::string structure = "C;C;8;0\nN;N;8;2\nD;D;8;0\n";
    files.files["S"] = std::make_shared<fuzz::MemoryFileSystem::Bytes>(structure.begin(), structure.end());
    if (!TableCreate(ctx, "S", "T.DBF"))
        return 0;
    Table t(ctx);
    if (!t.init("T.DBF") || !t.use())
        return 0;
    // Since 7 and 40 share no factor, the C keys k0 to k39 come out distinct but unsorted (i = 6
    // gives k2); N runs from -20 to 19, and each date occurs twice.
    for (int i = 0; i < 40; ++i) {
        t.blank();
        t.field_put("C", "k" + std::to_string(i * 7 % 40));
        t.number_put_n(2, i - 20);
        t.field_put("D", "199709" + std::to_string(10 + i % 20));
        t.append();
    }
    // Installed only after the forty appends, so building the table never goes through the input
    // index.
    files.files["I.NDX"] = std::make_shared<fuzz::MemoryFileSystem::Bytes>(data, data + size);
    t.open_index_list("I");
    if (!t.index_active())
        return 0;
    t.get(move::first);
    // The step cap ends the walk even if the index's links form a loop that never reaches the end.
    for (int step = 0; step < 200 && !t.at_end() && !ctx.error.is_set(); ++step)
        t.get(move::next);
    ctx.error.clear();
    t.get(move::last);
    for (int step = 0; step < 50 && !ctx.error.is_set(); ++step)
        t.get(move::previous);
    ctx.error.clear();
    // Only "k1" is sought with exact off. Errors are cleared so that one failed search doesn't
    // carry into the next.
    for (const char* key : {"k1", "5", "19970911", ""}) {
        ctx.exact = key[0] != 'k';
        t.seek(key);
        ctx.error.clear();
    }
    for (int r : {3, 17, 40}) {
        t.get(r);
        t.field_put("C", "zz");
        t.number_put_n(2, 99);
        t.put(r);
        ctx.error.clear();
    }
    t.blank();
    t.append();
    t.close();
    return 0;
}
