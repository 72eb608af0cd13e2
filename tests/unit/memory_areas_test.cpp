/*
 * Checks global memory that is handed out by 16-bit handles, and the named memory areas that
 * statements use on top of it. The MemorySelectors tests drive GlobalMemory directly: GlobalAlloc
 * gives a handle, GlobalLock turns it into a far pointer, and resolve maps that pointer and a
 * length to host bytes or to nullptr. The MemoryAreas tests run statement handlers and @ functions
 * through a Harness, then look at its registers and last_error(). A name must be in
 * in.variables.areas before DIM can give it a block, and later statements build on the state that
 * earlier ones left.
 */
#include "arith_harness.h"

#include "platform/kernel/global_memory.h"
#include "values/memory_areas.h"

#include <gtest/gtest.h>

#include <vector>

#include <fstream>

namespace zorv {
namespace {

using test::Harness;

struct AreaHarness : Harness {
    AreaHarness()
    {
        // The name has to be known before DIM runs on it. DIM with 10 gives a block of 11 bytes,
        // offsets 0 to 10, and the limits tested below rest on that.
        in.variables.areas.add("A#");
        statement(st_dim, "a#,10");
    }
    std::uint8_t byte(int offset) { return static_cast<std::uint8_t>(eval("@AREABYTE(a#," + std::to_string(offset) + ")").long_int); }
};

TEST(MemorySelectors, PointersMapOnlyIntoTheirOwnBlock)
{
    GlobalMemory memory;
    std::uint16_t a = memory.GlobalAlloc(0, 16);
    std::uint16_t b = memory.GlobalAlloc(0, 16);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    std::uint32_t pa = memory.GlobalLock(a);
    std::uint32_t pb = memory.GlobalLock(b);
    // A locked pointer has offset 0 in its low word, so pa + 15 keeps the same selector and still
    // leads back to the handle.
    EXPECT_EQ(pa & 0xFFFF, 0u);
    EXPECT_EQ(memory.handle_of(pa + 15), a);
    EXPECT_NE(memory.resolve(pa, 16), nullptr);
    EXPECT_EQ(memory.resolve(pa + 1, 16), nullptr); // one byte past the end
    EXPECT_EQ(memory.resolve(pa + 16, 1), nullptr);
    EXPECT_NE(memory.resolve(pa, 16), memory.resolve(pb, 16));
    EXPECT_EQ(memory.resolve(0, 1), nullptr);
    EXPECT_EQ(memory.resolve(0x12340000, 1), nullptr); // no such selector
    EXPECT_EQ(memory.GlobalSize(a), 16u);
    // GlobalFree returns 0 on success and the handle itself when it refuses.
    EXPECT_EQ(memory.GlobalFree(a), 0);
    EXPECT_EQ(memory.GlobalFree(a), a); // freed twice: refused
    EXPECT_EQ(memory.resolve(pa, 1), nullptr); // a stale pointer reaches nothing
    // The freed selector is not handed out again at once.
    std::uint16_t c = memory.GlobalAlloc(0, 16);
    EXPECT_NE(c, a);
    EXPECT_EQ(memory.resolve(pa, 1), nullptr);
    // Sizes outside the range give handle 0: an empty block, and one byte more than a 16-bit
    // offset can address.
    EXPECT_EQ(memory.GlobalAlloc(0, 0), 0);
    EXPECT_EQ(memory.GlobalAlloc(0, 65537), 0);
}

TEST(MemorySelectors, EverySelectorOnceInOrderThenTheFreedOnesOldestFirst)
{
    GlobalMemory memory;
    std::vector<std::uint16_t> handles;
    // Takes one-byte blocks until GlobalAlloc returns 0, so that selectors run out rather than
    // memory.
    for (std::uint16_t h; (h = memory.GlobalAlloc(0, 1)) != 0;)
        handles.push_back(h);
    ASSERT_EQ(handles.size(), 4096u - 8u);
    for (std::size_t i = 1; i < handles.size(); ++i)
        ASSERT_EQ(handles[i], handles[i - 1] + 8);
    // With no selector left nothing can be allocated, so the largest free block is 0 until a
    // handle is freed.
    EXPECT_EQ(memory.largest_free_block(), 0u);
    const std::uint32_t far = memory.GlobalLock(handles[0]);
    memory.resolve(far, 1)[0] = 42;
    // Freed in the order 200, 100: the next allocations must return them in that order, not lowest
    // first.
    memory.GlobalFree(handles[200]);
    memory.GlobalFree(handles[100]);
    EXPECT_NE(memory.largest_free_block(), 0u);
    EXPECT_EQ(memory.GlobalAlloc(0, 1), handles[200]);
    EXPECT_EQ(memory.GlobalAlloc(0, 1), handles[100]);
    EXPECT_EQ(memory.GlobalAlloc(0, 1), 0);
    // Blocks stay where they are while the table fills.
    EXPECT_EQ(memory.resolve(far, 1)[0], 42);
}

TEST(MemorySelectors, BudgetLimitsAllocation)
{
    GlobalMemory memory(100);
    EXPECT_EQ(memory.largest_free_block(), 100u);
    std::uint16_t a = memory.GlobalAlloc(0, 60);
    EXPECT_NE(a, 0);
    // 60 of the 100 bytes are in use, so only 40 remain. Freeing the first block gives its share
    // back.
    EXPECT_EQ(memory.GlobalAlloc(0, 60), 0);
    memory.GlobalFree(a);
    EXPECT_NE(memory.GlobalAlloc(0, 60), 0);
}

TEST(MemoryAreas, WritesAndReadsWithinTheBlock)
{
    AreaHarness h;
    h.statement(st_areastring, "a#,0=\"Hello\"");
    EXPECT_EQ(h.eval("@AREASTRING$(a#,0)").text.view(), "Hello");
    EXPECT_EQ(h.byte(5), 0);
    // Bytes 8 to 10 are left for the text. The last one takes the closing zero, so only "He" is
    // stored.
    h.statement(st_areastring, "a#,8=\"Hello\"");
    EXPECT_EQ(h.eval("@AREASTRING$(a#,8)").text.view(), "He");
    EXPECT_EQ(h.byte(10), 0);
    // 258 is 0x0102, stored low byte first: 2, 1, 0, 0.
    h.statement(st_arealong, "a#,0=258");
    EXPECT_EQ(h.byte(0), 2);
    EXPECT_EQ(h.byte(1), 1);
    EXPECT_EQ(h.byte(3), 0);
    EXPECT_EQ(h.eval("@AREALONG(a#,0)").long_int, 258);
    EXPECT_EQ(h.in.reg.kind, ValueKind::long_int);
    h.statement(st_arealong, "a#,7=-1"); // bytes 7..10, the last one the block's extra byte
    EXPECT_EQ(h.last_error(), 0);
    EXPECT_EQ(h.eval("@AREALONG(a#,7)").long_int, -1);
    // A word is read unsigned: bytes 9 and 10 are both 255 from the -1 above, which gives 65535
    // and not -1.
    EXPECT_EQ(h.eval("@AREAWORD(a#,9)").long_int, 65535);
    // Only the low byte is stored: 321 - 256 = 65.
    h.statement(st_areabyte, "a#,10=321");
    EXPECT_EQ(h.byte(10), 65);
    // A text that fills the area stops after the block's last byte.
    h.statement(st_areastring, "a#,0=\"0123456789\"");
    // Overwrites the closing zero with "X", so no zero is left in the block and the read must end
    // at its edge after 11 characters.
    h.statement(st_areabyte, "a#,10=88");
    EXPECT_EQ(h.eval("@AREASTRING$(a#,0)").text.view(), "0123456789X");
}

TEST(MemoryAreas, OffsetsOutsideTheAreaReport207AndWriteNothing)
{
    AreaHarness h;
    // A marker at offset 1. An offset of 65537 cut to 16 bits would land here and replace the 5
    // with 7.
    h.statement(st_areabyte, "a#,1=5");
    struct Case {
        Handler handler;
        const char* args;
    } writes[] = {
        {st_areabyte, "a#,11=7"},
        {st_areabyte, "a#,65537=7"}, // not offset 1
        {st_areabyte, "a#,-1=7"},
        {st_areaword, "a#,10=7"},    // would reach past the block
        {st_arealong, "a#,8=7"},
        {st_areastring, "a#,65536=\"x\""},
    };
    for (const auto& w : writes) {
        h.statement(w.handler, w.args);
        EXPECT_EQ(h.last_error(), 207) << w.args;
        // A refused write still counts as handled; the error number alone tells of the failure.
        EXPECT_TRUE(h.in.handled) << w.args;
    }
    EXPECT_EQ(h.byte(1), 5);
    for (const char* read : {"@AREABYTE(a#,11)", "@AREABYTE(a#,-1)", "@AREABYTE(a#,65537)",
             "@AREAWORD(a#,10)", "@AREALONG(a#,8)", "@AREASTRING$(a#,11)"}) {
        Registers& r = h.eval(read);
        EXPECT_EQ(h.last_error(), 207) << read;
        if (r.kind == ValueKind::text)
            EXPECT_TRUE(r.text.empty()) << read;
        else
            EXPECT_EQ(r.long_int, 0) << read;
    }
}

TEST(MemoryAreas, NameAndDimensionErrors)
{
    Harness h;
    h.in.variables.areas.add("A#");
    struct Case {
        Handler handler;
        const char* args;
        int message;
    } cases[] = {
        {st_areabyte, "a#,0=1", 243},
        {st_areabyte, "a,0=1", 121},
        {st_areabyte, "b#,0=1", 215},
        {st_dim, "a#,65521", 200},
        {st_dim, "a#,-1", 200},  // not a block of 0 bytes with size 65535
        {st_dim, "a#,70000", 200},
        {st_dim, "a#,65520", 0},
        {st_dim, "a#,5", 241},
        {st_dispose, "a#", 0},
        {st_dispose, "a#", 0},   // nothing to release
        {st_dim, "a#,0", 0},     // again after DISPOSE
    };
    for (const auto& c : cases) {
        h.statement(c.handler, c.args);
        EXPECT_EQ(h.last_error(), c.message) << c.args;
    }
    // DIM with 0 still gives one byte, so offset 0 can be read and holds 0.
    EXPECT_EQ(h.eval("@AREABYTE(a#,0)").long_int, 0);
    EXPECT_EQ(h.last_error(), 0);
    h.eval("@AREABYTE(b#,0)");
    EXPECT_EQ(h.last_error(), 215);
    h.statement(st_dispose, "a#");
    // A released area has address 0, and asking for it reports the same 243 as an area without a
    // DIM.
    EXPECT_EQ(h.eval("a#").long_int, 0);
    EXPECT_EQ(h.last_error(), 243);
}

TEST(MemoryAreas, AddressIsTheBlocksFarPointer)
{
    AreaHarness h;
    std::uint32_t address = static_cast<std::uint32_t>(h.eval("a#").long_int);
    EXPECT_EQ(h.in.reg.kind, ValueKind::long_int);
    // Fetched before the write below, so bytes[3] shows that statements and far pointers reach the
    // same storage.
    std::uint8_t* bytes = h.platform.memory().resolve(address, 11);
    ASSERT_NE(bytes, nullptr);
    h.statement(st_areabyte, "a#,3=99");
    EXPECT_EQ(bytes[3], 99);
    EXPECT_EQ(h.platform.memory().resolve(address, 12), nullptr);
}

TEST(MemoryAreas, LoadTextKeepsInsideTheArea)
{
    Harness h;
    // Binary mode keeps the mixed line ends as written. The temporary stream closes the file at
    // the end of this statement, before LOADTEXT opens it.
    std::ofstream(h.folder.file("three.txt"), std::ios::binary) << "one\r\ntwo\nthree";
    std::string quoted = "\"C:\\THREE.TXT\"";
    for (const char* name : {"A#", "B#", "C#"})
        h.in.variables.areas.add(name);
    h.statement(st_dim, "a#,100");
    h.statement(st_loadtext, "a#," + quoted);
    EXPECT_EQ(h.last_error(), 0);
    // The bare line feed and the missing last line end both come out as CR LF.
    EXPECT_EQ(h.eval("@AREASTRING$(a#,0)").text.view(), "one\r\ntwo\r\nthree\r\n");
    // Room for "one" and its line end only: the rest is refused with warning 244.
    h.statement(st_dim, "b#,9");
    h.statement(st_loadtext, "b#," + quoted);
    EXPECT_EQ(h.last_error(), 244);
    EXPECT_EQ(h.eval("@AREASTRING$(b#,0)").text.view(), "one\r\n");
    // "one" with its line end takes 5 bytes and never fits in these blocks of 1 to 3 bytes, so the
    // area must read as empty.
    for (const char* size : {"0", "1", "2"}) {
        h.statement(st_dispose, "c#");
        h.statement(st_dim, std::string("c#,") + size);
        h.statement(st_loadtext, "c#," + quoted);
        EXPECT_EQ(h.eval("@AREASTRING$(c#,0)").text.view(), "") << size;
    }
    h.statement(st_loadtext, "a#,\"missing.txt\"");
    EXPECT_EQ(h.last_error(), 300);
    h.statement(st_dispose, "a#");
    h.statement(st_loadtext, "a#," + quoted);
    EXPECT_EQ(h.last_error(), 243);
}

} // namespace
} // namespace zorv
