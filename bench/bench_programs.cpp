// Writes the benchmark programs B1..B5 as compiled programs (.ZVC) into a folder.
//
// Each program is given below as its listing, one statement per line, with the function
// tokens spelled out; the writer turns it into the compiled form (header, length-prefixed
// lines). Every program checks its own result at the end: a wrong checksum jumps to a label
// that does not exist, so the run ends with a fatal error (exit code 3) instead of 0.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Statement tokens.
constexpr char k_declare = char(204), k_assign = char(206), k_parameters = char(207),
               k_if = char(133), k_ifnot = char(135), k_else = char(134), k_elseif = char(243),
               k_endif = char(132), k_whilenot = char(137), k_wend = char(138),
               k_return = char(139), k_endproc = char(140), k_goto = char(141),
               k_proc = char(143), k_declaration = char(131), k_call = char(50);

// Function calls: "@" token, then the arguments written with "," and ")".
std::string f(int token, const std::string& args) { return std::string{'@', char(token)} + args; }
// f leaves the closing parenthesis out, so each builder appends its own and its result can be
// nested as an argument. plus("s&", "i&") gives '@', the byte 129, then s&,i&).
std::string plus(const std::string& a, const std::string& b) { return f(129, a + "," + b + ")"); }
std::string minus(const std::string& a, const std::string& b) { return f(130, a + "," + b + ")"); }
std::string times(const std::string& a, const std::string& b) { return f(131, a + "," + b + ")"); }
std::string remainder(const std::string& a, const std::string& b) { return f(134, a + "," + b + ")"); }
std::string numsame(const std::string& a, const std::string& b) { return f(138, a + "," + b + ")"); }
std::string numgreater(const std::string& a, const std::string& b) { return f(139, a + "," + b + ")"); }
std::string numless(const std::string& a, const std::string& b) { return f(140, a + "," + b + ")"); }
std::string absolute(const std::string& x) { return f(163, x + ")"); }
std::string sine(const std::string& x) { return f(165, x + ")"); }
std::string join(const std::string& a, const std::string& b) { return f(146, a + "," + b + ")"); }
std::string part(const std::string& s, const std::string& p, const std::string& n)
{
    return f(147, s + "," + p + "," + n + ")");
}
std::string length(const std::string& s) { return f(150, s + ")"); }
std::string numtext(const std::string& x) { return f(154, x + ")"); }
// b4 reads slot 0 right after its call to fetch the result; b4f reads slots 1 and 2 in the
// declaration as the two arguments.
std::string slot_long(int n) { return f('&', std::to_string(n) + ")"); }
std::string index_bytes(int line) { return std::string{char(line & 0xFF), char(line >> 8)}; }

struct Program {
    std::vector<std::string> lines;
    void add(char token, const std::string& args = {}) { lines.push_back(token + args); }
    // Counts from 1, so after four lines it gives 5. Read it before adding the line that a call is
    // to point at.
    int next_line() const { return static_cast<int>(lines.size()) + 1; }
    // The last lines: a wrong result jumps to a missing label (a fatal error).
    void check(const std::string& condition)
    {
        // The GOTO is reached only if the condition is false. Call check() after the loop's end,
        // and let no program define this label.
        add(k_ifnot, condition);
        add(k_goto, "\"pruefsumme_falsch\"");
        add(k_endif);
    }
};

// The loop includes n& itself, so the sum is 50000005000000. Less 11641 times 2^32 that leaves
// 2290707264, which as a signed 32-bit value is -2004260032. s& is never assigned before the loop,
// so the check relies on it starting at 0.
Program b1()
{
    Program p;
    p.add(k_declare, "s&,i&,n&");
    p.add(k_assign, "n&=10000000");
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_assign, "s&=" + plus("s&", "i&"));
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    p.check(numsame("s&", "-2004260032"));
    return p;
}

Program b2()
{
    Program p;
    p.add(k_declare, "x!,i&,n&");
    p.add(k_assign, "n&=2000000");
    p.add(k_assign, "i&=1");
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_assign, "x!=" + plus("x!", times(sine("i&"), "0.5")));
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    // The summed sines carry rounding error, so the total is compared within a millionth instead
    // of for equality.
    p.check(numless(absolute(minus("x!", "-0.051815")), "0.000001"));
    return p;
}

// The 9 one-digit numbers give texts like "abc7" with cut lengths 4 and 2, the 90 two-digit ones
// give 5 and 3, and the other 499901 give 5 and 4: 54 + 720 + 4499109 = 4499883. Changing n&, the
// prefix or either cut needs a new checksum.
Program b3()
{
    Program p;
    p.add(k_declare, "t$,a$,b$,total&,i&,n&");
    p.add(k_assign, "n&=500000");
    p.add(k_assign, "i&=1");
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_assign, "t$=" + join("\"abc\"", numtext("i&")));
    p.add(k_assign, "a$=" + part("t$", "1", "5"));
    p.add(k_assign, "b$=" + part("t$", "3", "4"));
    p.add(k_assign, "total&=" + plus("total&", plus(length("a$"), length("b$"))));
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    p.check(numsame("total&", "4499883"));
    return p;
}

// B4 with a procedure: PROC add with two parameters, RETURN of their sum.
Program b4()
{
    Program p;
    p.add(k_declare, "s&,i&,n&");
    p.add(k_assign, "n&=2000000");
    p.add(k_assign, "i&=1");
    // Jumps over the procedure's lines, which stand between the setup and the loop.
    p.add(k_goto, "\"start\"");
    // Four lines are in place, so this is 5; the call below carries this number instead of the
    // name.
    const int proc_line = p.next_line();
    p.add(k_proc, "add");
    p.add(k_parameters, "a&,b&");
    p.add(k_return, plus("a&", "b&"));
    p.add(k_endproc);
    p.add('\'', "start:");
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_call, index_bytes(proc_line) + "s&,i&");
    p.add(k_assign, "s&=" + slot_long(0));
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    // 2000001000000 wrapped to 32 bits.
    p.check(numsame("s&", std::to_string(static_cast<std::int32_t>(2000001000000LL & 0xFFFFFFFF))));
    return p;
}

// B4 with a declared function add(a, b) = a + b.
Program b4f()
{
    Program p;
    p.add(k_declare, "s&,i&,n&");
    p.add(k_assign, "n&=2000000");
    p.add(k_assign, "i&=1");
    const int decl_line = p.next_line();
    p.add(k_declaration, "    2)" + plus(slot_long(1), slot_long(2)));
    // The front part of a call, with the declaration's line number (4) inside; the arguments and
    // closing parenthesis follow where it is used.
    const std::string add = std::string{'@', char(96)} + index_bytes(decl_line);
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_assign, "s&=" + add + "s&,i&)");
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    p.check(numsame("s&", std::to_string(static_cast<std::int32_t>(2000001000000LL & 0xFFFFFFFF))));
    return p;
}

// Since 5000000 = 3 * 1666666 + 2, the remainders 1 and 2 each occur once more than 0. The three
// counts are checked separately, so a wrong branch cannot hide behind a correct total.
Program b5()
{
    Program p;
    p.add(k_declare, "m&,c0&,c1&,c2&,i&,n&");
    p.add(k_assign, "n&=5000000");
    p.add(k_assign, "i&=1");
    p.add(k_whilenot, numgreater("i&", "n&"));
    p.add(k_assign, "m&=" + remainder("i&", "3"));
    p.add(k_if, numsame("m&", "0"));
    p.add(k_assign, "c0&=" + plus("c0&", "1"));
    p.add(k_elseif, numsame("m&", "1"));
    p.add(k_assign, "c1&=" + plus("c1&", "1"));
    p.add(k_else);
    p.add(k_assign, "c2&=" + plus("c2&", "1"));
    p.add(k_endif);
    p.add(k_assign, "i&=" + plus("i&", "1"));
    p.add(k_wend);
    p.check(numsame("c0&", "1666666"));
    p.check(numsame("c1&", "1666667"));
    p.check(numsame("c2&", "1666667"));
    return p;
}

bool write(const std::string& path, const Program& p)
{
    // Header bytes not set below stay zero; the magic fills bytes 1 to 11 without its terminating
    // zero.
    std::vector<char> bytes(32, 0);
    bytes[0] = 31;
    const char magic[] = "QXT-ZORVAN3";
    for (int i = 0; i < 11; ++i)
        bytes[1 + static_cast<std::size_t>(i)] = magic[i];
    bytes[20] = bytes[21] = ' ';
    for (const auto& line : p.lines) {
        // The length must fit in the single byte pushed below. Returning before the file is opened
        // leaves any existing file at the path untouched.
        if (line.size() > 254)
            return false;
        bytes.push_back(static_cast<char>(line.size()));
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvbench_programs FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    Program empty;
    empty.add('\'', " B0: start-up only");
    // The chain stops at the first failed write, so later programs are not attempted. The folder
    // must already exist, as opening a file does not create it.
    bool ok = write(dir + "/B0.ZVC", empty) && write(dir + "/B1.ZVC", b1())
        && write(dir + "/B2.ZVC", b2()) && write(dir + "/B3.ZVC", b3())
        && write(dir + "/B4.ZVC", b4()) && write(dir + "/B4F.ZVC", b4f())
        && write(dir + "/B5.ZVC", b5());
    return ok ? 0 : 1;
}
