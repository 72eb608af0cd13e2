// Declarations with DLL bodies: the parameter block a built-in export receives, the result
// forms, every failure of a call, the built-in Windows modules seen from a script, host
// shared libraries with every parameter and result kind, and @KEEPLIBRARY.

#include "listing/listing.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/windows_modules.h"
#include "support/test_interpreter.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace zorv {
namespace {

struct CallRun {
    int exit_code = -1;
    std::vector<std::string> rows; // the console's non-empty rows, trailing blanks removed
    std::vector<std::string> log;
};

CallRun run(const std::string& listing, std::vector<std::string> answers = {})
{
    test::TestInterpreter t(std::move(answers), [](PlatformOptions& o) {
        o.echo_module = true;
        o.dll_mappings["ZVTEST"] = ZORV_TEST_LIBRARY;
    });
    CallRun r;
    auto assembled = listing::assemble(listing);
    EXPECT_TRUE(assembled) << listing::describe(assembled.error());
    if (!assembled)
        return r;
    r.exit_code = t.run(*assembled);
    for (std::string row : console_rows(t.in)) {
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        if (!row.empty())
            r.rows.push_back(row);
    }
    r.log = t.log();
    return r;
}

TEST(LibraryCalls, TheParameterBlockHasTheFirstParameterAtTheTop)
{
    CallRun r = run(R"(DECLARE i%
ASSIGN i%=@echo(258,196612,5)
PRINT i%
ASSIGN i%=0
WHILE @NUMLESS(i%,9)
  PRINT @byte(i%);
  PRINT " ";
  INC i%
WEND
GOTO "ende"
FUNCTION echo 3)*"ZVECHO","ECHOBLOCK","%&%","%"
FUNCTION byte 1)*"zvecho.dll","EchoByte","%","%"
ende:
)");
    EXPECT_EQ(r.exit_code, 0);
    // 8 bytes: parameter 3 (5) at 0..1, parameter 2 (0x00030004) at 2..5, parameter 1
    // (0x0102) at 6..7; byte 8 lies beyond the block.
    ASSERT_EQ(r.rows.size(), 2u) << ::testing::PrintToString(r.rows);
    EXPECT_EQ(r.rows[0], "8");
    EXPECT_EQ(r.rows[1], "5 0 4 0 3 0 2 1 65535");
}

TEST(LibraryCalls, ResultForms)
{
    CallRun r = run(R"(DECLARE i%,l&
ASSIGN i%=@minus_one
ASSIGN l&=@minus_one
PRINT i%;" ";l&;" ";@minus_one
ASSIGN l&=@high_low
PRINT l&
ASSIGN l&=@no_result
PRINT l&;" ";@no_result
GOTO "ende"
FUNCTION minus_one 0)*"ZVTEST","zv_minus_one","","%"
FUNCTION high_low 0)*"ZVTEST","zv_high_and_low","","&"
FUNCTION no_result 0)*"ZVTEST","zv_high_and_low","","-"
ende:
)");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.rows, (std::vector<std::string>{"-1 65535 65535", "65538", "0 0"}));
}

TEST(LibraryCalls, EveryFailureMakesNoCall)
{
    // Error mode -1 goes on after each report; nothing is called and the result is 0.
    CallRun r = run(R"(DECLARE l&,a#
DIM a#,4
ERRORMODE -1
ASSIGN l&=7
ASSIGN l&=@missing_library
PRINT %LASTERROR;" ";l&
ASSIGN l&=7
ASSIGN l&=@missing_export
PRINT %LASTERROR;" ";l&
ASSIGN l&=7
ASSIGN l&=@count_differs(1,2)
PRINT %LASTERROR;" ";l&
ASSIGN l&=7
ASSIGN l&=@bad_type(1,2)
PRINT %LASTERROR;" ";l&
ASSIGN l&=7
ASSIGN l&=@length(12345)
PRINT %LASTERROR;" ";l&
ASSIGN l&=@length(0)
PRINT "null ";l&
ASSIGN l&=@from_path
PRINT %LASTERROR;" ";l&
ASSIGN l&=@twin
PRINT %LASTERROR;" ";l&
GOTO "ende"
FUNCTION missing_library 0)*"NOPE.DLL","X","","&"
FUNCTION missing_export 0)*"USER","NOSUCHEXPORT","","&"
FUNCTION count_differs 2)*"ZVTEST","zv_add16","%","%"
FUNCTION bad_type 2)*"ZVTEST","zv_add16","%X","%"
FUNCTION length 1)*"ZVTEST","zvlength","#","&"
FUNCTION from_path 0)*"libc","getpid","","&"
FUNCTION twin 0)*"ZVTEST","Zv_Twin","","&"
ende:
)");
    EXPECT_EQ(r.exit_code, 0);
    // After 247 the registers hold what the scan of the library name left. A bare "libc" is
    // not looked for along any path; "Zv_Twin" matches two functions without regard to case.
    EXPECT_EQ(r.rows, (std::vector<std::string>{"247 0", "248 0", "245 0", "246 0", "243 0", "null -1", "247 0",
                          "248 0"}));
}

TEST(LibraryCalls, HostLibrariesTakeEveryParameterKind)
{
    CallRun r = run(R"(DECLARE l&,s$,a#
DIM a#,16
ASSIGN l&=@mix(3,45,a#)
ASSIGN s$=@AREASTRING$(a#,0)
PRINT l&;" ";s$
PRINT @add16(30000,10000)
PRINT @length(a#)
GOTO "ende"
FUNCTION mix 3)*"ZVTEST","zv_mix","%&#","&"
FUNCTION add16 2)*"zvtest.dll","zv_add16","%%","%"
FUNCTION length 1)*"ZVTEST","ZVLENGTH","#","&"
ende:
)");
    EXPECT_EQ(r.exit_code, 0);
    // 30000 + 10000 wraps in 16 bits, as the C function computes it: -25536, whose
    // unsigned form is the long register and the text of a "%" result.
    EXPECT_EQ(r.rows, (std::vector<std::string>{"300045 host", "40000", "4"}));
}

TEST(LibraryCalls, BuiltInModulesChangeWhatTheProgramSees)
{
    CallRun r = run(R"(DECLARE i%,s$,text#,caption#,file#,value#,buffer#
DIM text#,32
DIM caption#,32
DIM file#,32
DIM value#,32
DIM buffer#,32
AREASTRING text#,0="Alles gut?"
AREASTRING caption#,0="Frage"
ASSIGN i%=@box(0,text#,caption#,4)
PRINT "Antwort ";i%
AREASTRING file#,0="TEST.INI"
AREASTRING value#,0="blau"
AREASTRING text#,0="Farbe"
AREASTRING caption#,0="Optionen"
ASSIGN i%=@write(caption#,text#,value#,file#)
PRINT "geschrieben ";i%
PRINT @INIREAD$("TEST.INI","Optionen","Farbe")
ASSIGN i%=@length(value#)
PRINT i%
GOTO "ende"
FUNCTION box 4)*"USER.EXE","MessageBox","%##%","%"
FUNCTION write 4)*"KERNEL","WRITEPRIVATEPROFILESTRING","####","%"
FUNCTION length 1)*"KERNEL","lstrlen","#","%"
ende:
)", {"no"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.rows, (std::vector<std::string>{"Antwort 7", "geschrieben 1", "blau", "4"}));
    ASSERT_FALSE(r.log.empty());
    EXPECT_NE(r.log.front().find("\"caption\":\"Frage\",\"text\":\"Alles gut?\",\"style\":4"), std::string::npos)
        << r.log.front();
}

TEST(LibraryCalls, KeepLibraryHoldsOneLibrary)
{
    CallRun r = run(R"(DECLARE h&
ASSIGN h&=@KEEPLIBRARY("USER")
PRINT @NUMGREATER(h&,31);" ";@usage(h&)
ASSIGN h&=@KEEPLIBRARY("NOPE")
PRINT h&;" ";@usage(256)
ASSIGN h&=@KEEPLIBRARY("")
PRINT h&
GOTO "ende"
FUNCTION usage 1)*"KERNEL","GetModuleUsage","%","%"
ende:
)");
    EXPECT_EQ(r.exit_code, 0);
    // During the call of GetModuleUsage, KERNEL is loaded by the call itself; USER (256) is
    // kept by @KEEPLIBRARY once, then freed by the next @KEEPLIBRARY.
    EXPECT_EQ(r.rows, (std::vector<std::string>{"1 1", "2 0", "0"}));
}

TEST(LibraryCalls, RandomParameterBlocksNeverReachOutsideABlock)
{
    test::TestInterpreter t;
    Platform& p = t.platform;
    const std::uint16_t block = p.memory().GlobalAlloc(0, 64);
    const std::uint32_t good_pointer = p.memory().GlobalLock(block);
    std::mt19937 random(20261220);
    std::vector<const ExportTableModule*> modules;
    for (const char* name : {"USER", "KERNEL", "GDI", "KEYBOARD", "SHELL", "MMSYSTEM", "SOUND"})
        if (auto* m = dynamic_cast<const ExportTableModule*>(p.modules().find(name)))
            modules.push_back(m);
    ASSERT_EQ(modules.size(), 7u);
    int calls = 0;
    for (int round = 0; round < 400; ++round) {
        for (const ExportTableModule* m : modules) {
            for (const BuiltinExport& e : m->exports()) {
                // A message box waits for an answer, and the starts of programs and help
                // would start whatever the random texts name: their pointers are read by
                // the same code as every other export's.
                if (e.name == "MESSAGEBOX" || e.name == "WINEXEC" || e.name == "SHELLEXECUTE" || e.name == "WINHELP")
                    continue;
                std::vector<std::uint8_t> bytes(random() % 32);
                for (auto& b : bytes)
                    b = static_cast<std::uint8_t>(random());
                // Now and then a pointer that maps, at a random offset into the block.
                if (bytes.size() >= 4 && random() % 3 == 0) {
                    const std::uint32_t ptr = good_pointer + random() % 80;
                    std::memcpy(bytes.data() + (random() % (bytes.size() - 3)), &ptr, 4);
                }
                e.call(p, ParameterBlock(bytes.data(), bytes.size(), e.layout));
                ++calls;
            }
        }
    }
    EXPECT_GT(calls, 10000);
}

} // namespace
} // namespace zorv
