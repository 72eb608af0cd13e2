#pragma once
// Runs small compiled programs, written line by line as token byte + argument text, in an
// interpreter with a headless platform; message boxes are read back from the log.

#include "app/handler_registry.h"
#include "core/errors.h"
#include "core/interpreter.h"
#include "core/program_exit.h"
#include "core/run_loop.h"
#include "platform/platform.h"
#include "values/scanner.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorv::test {

namespace t {
inline constexpr char comment = 39, declaration = char(131), end_if = char(132), if_ = char(133),
                      else_ = char(134), if_not = char(135), while_ = char(136),
                      while_not = char(137), wend = char(138), return_ = char(139),
                      end_proc = char(140), goto_ = char(141), gosub = char(142), proc = char(143),
                      declare = char(204), assign = char(206), parameters = char(207),
                      inc = char(208), dec = char(209), addint = char(210), subint = char(211),
                      errormode = char(239), else_if = char(243), if_line = char(129),
                      evaluate = '@';
} // namespace t

inline std::string L(char token, std::string_view args = {})
{
    return std::string(1, token) + std::string(args);
}
// A procedure call line (token 50) to the PROC on line `target`.
inline std::string call(int target, std::string_view args = {})
{
    return std::string{char(50), char(target & 0xFF), char(target >> 8)} + std::string(args);
}
// A declared-function call "@" marker index, without its arguments.
inline std::string fn(int declaration_line)
{
    return std::string{'@', char(96), char(declaration_line & 0xFF), char(declaration_line >> 8)};
}
// A declaration line: bytes 2..5 unused, then count ")" body.
inline std::string declaration(std::string_view text)
{
    return std::string(1, t::declaration) + "    " + std::string(text);
}

// A fake @PLUS (token 129) for the tests of the core: long sum, value kind 3.
inline void fake_plus(Interpreter& in)
{
    ScanArgument(in, ',', 2);
    std::int32_t a = in.reg.long_int;
    ScanArgument(in, ')', 2);
    in.reg.long_int = a + in.reg.long_int;
    in.reg.kind = ValueKind::long_int;
    in.function_handled = true;
}

inline const HandlerTables& test_tables()
{
    static const HandlerTables tables = [] {
        HandlerTables t = runtime_handler_tables();
        if (!t.functions[129])
            t.functions[129] = fake_plus;
        return t;
    }();
    return tables;
}

class TestRun {
public:
    explicit TestRun(std::initializer_list<std::string> lines, bool caches = true)
        : m_log(make_log_path())
    {
        m_automation.open_log(m_log);
        for (const auto& l : lines)
            in.program.lines.emplace_back(l);
        in.use_caches = caches;
    }
    ~TestRun() { std::remove(m_log.c_str()); }

    void answers(std::vector<std::string> a) { m_automation.set_answers(std::move(a)); }

    int run()
    {
        try {
            Run(in);
        } catch (const ProgramExit& end) {
            return end.code;
        }
        return -1;
    }
    // The text of every message box so far ("caption|text"), in order.
    std::vector<std::string> boxes()
    {
        std::ifstream f(m_log);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(f, line)) {
            if (line.find("\"messagebox\"") == std::string::npos)
                continue;
            out.push_back(field(line, "caption") + "|" + field(line, "text"));
        }
        return out;
    }
    std::int16_t integer(std::string_view name) { return *in.variables.integers.find(name); }
    std::int32_t long_int(std::string_view name) { return *in.variables.longs.find(name); }
    std::string text(std::string_view name) { return in.variables.texts.find(name)->str(); }

private:
    static std::string make_log_path()
    {
        static int n = 0;
        return "/tmp/zorv_unit_" + std::to_string(getpid()) + "_" + std::to_string(++n) + ".log";
    }
    static std::string field(const std::string& line, const std::string& name)
    {
        auto p = line.find("\"" + name + "\":\"");
        if (p == std::string::npos)
            return {};
        p += name.size() + 4;
        return line.substr(p, line.find('"', p) - p);
    }

    std::string m_log;
    Automation m_automation;
    Platform m_platform{PlatformOptions{}, m_automation};

public:
    Interpreter in{m_platform, test_tables()};
};

} // namespace zorv::test
