#pragma once
// Random program listings for differential runs: the same program run with the interpreter's
// speed paths and without them must do exactly the same. The programs lean on what those
// paths touch: declarations of every scalar type (global, local, re-declared), assignments,
// steps, nested arithmetic and text calls over literals, variables and parameter slots,
// declared functions (also recursive), procedures (calling each other, with parameters and
// locals that hide globals and the caller's locals, left by RETURN from inside blocks, by
// ENDPROC, and by GOTO out of the body to a label whose ENDPROC ends the call), GOSUB, GOTO,
// every loop and branch form, number formats, PRINT lists and error mode -1 with provoked
// errors. A seed always gives the same program.

#include <random>
#include <string>
#include <vector>

namespace zorv::test {

class ProgramGenerator {
public:
    explicit ProgramGenerator(unsigned seed) : m_random(seed) {}

    std::string listing()
    {
        m_procs = pick(1, 3);
        m_funcs = pick(0, 3);
        m_subs = pick(0, 2);
        for (int f = 0; f < m_funcs; ++f)
            m_arity.push_back(pick(0, 3));
        line("DECLARE i%,j%,n%,l&,q&,x!,y!,s$,t$");
        // Mostly error mode -1, so that a provoked error is reported and the program goes on.
        if (chance(0.85))
            line("ERRORMODE -1");
        const int statements = pick(8, 30);
        for (int k = 0; k < statements; ++k)
            statement(2);
        line("GOTO \"ende\"");
        for (int p = 0; p < m_procs; ++p)
            procedure(p);
        // Where a procedure's GOTO out of its body lands: its frame is still on the stack, and
        // the ENDPROC here returns from it.
        for (int p = 0; p < m_procs; ++p) {
            line("px" + std::to_string(p) + ":");
            m_in_proc = true;
            m_current_proc = p;
            m_in_exit = true;
            for (int k = pick(0, 2); k > 0; --k)
                statement(1);
            m_in_exit = false;
            m_current_proc = -1;
            m_in_proc = false;
            line("ENDPROC");
        }
        for (int s = 0; s < m_subs; ++s) {
            line("sb" + std::to_string(s) + ":");
            m_in_sub = true;
            for (int k = pick(1, 4); k > 0; --k)
                statement(1);
            m_in_sub = false;
            line("RETURN");
        }
        for (int f = 0; f < m_funcs; ++f) {
            m_current_function = f;
            m_recursed = false;
            // Some bodies are one call over slots, literals and variables: the shape the calls
            // with plain arguments compute without the scans.
            const double body = std::uniform_real_distribution<double>(0, 1)(m_random);
            line("FUNCTION uf" + std::to_string(f) + " " + std::to_string(m_arity[static_cast<std::size_t>(f)]) +
                ")" + (body < 0.3 ? simple_body() : body < 0.75 ? numeric(3) : text(2)));
            m_current_function = -1;
        }
        line("ende:");
        return m_out;
    }

private:
    // -----------------------------------------------------------------------------------
    // Choices

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    template <typename T> const T& one_of(const std::vector<T>& v) { return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))]; }

    void line(const std::string& text)
    {
        if (text.size() <= 240)
            m_out += std::string(static_cast<std::size_t>(2 * m_depth), ' ') + text + "\n";
    }

    // -----------------------------------------------------------------------------------
    // Names and leaves

    std::string variable(char type)
    {
        static const std::vector<std::string> integers = {"i%", "j%", "n%", "I%", "loc%"};
        static const std::vector<std::string> longs = {"l&", "q&", "L&", "loc&"};
        static const std::vector<std::string> floats = {"x!", "y!", "X!", "loc!"};
        static const std::vector<std::string> texts = {"s$", "t$", "S$", "loc$"};
        if (chance(0.02))
            return std::string("nope") + type; // never declared
        // The locals "loc" exist inside procedures only.
        const std::vector<std::string>& names =
            type == '%' ? integers : type == '&' ? longs : type == '!' ? floats : texts;
        std::string name = one_of(names);
        while (!m_in_proc && name.starts_with("loc"))
            name = one_of(names);
        return name;
    }

    std::string slot(char type)
    {
        const int n = chance(0.02) ? 9 : pick(0, 3);
        return std::string("@") + type + "(" + std::to_string(n) + ")";
    }

    std::string number_literal()
    {
        static const std::vector<std::string> literals = {"0", "1", "2", "3", "-1", "7", "10", "100", "255",
            "32767", "32768", "-32768", "65535", "70000", "2147483647", "-2147483648", "0.5", "1.5", "-2.7",
            "0.1", "1e3", "3e9", "2.5E-3", "12345678901", "3.14159", ".5", "5."};
        return chance(0.3) ? std::to_string(pick(-50, 50)) : one_of(literals);
    }

    std::string text_literal()
    {
        static const std::vector<std::string> literals = {"\"abc\"", "\"12\"", "\"2.5\"", "\"\"", "\"a,b\"",
            "\"x;y\"", "\"A(1)\"", "\" pad \"", "\"12abc\"", "\"-3\"", "\"a;b;;d\"", "\"(\"", "\")\"", "\"x)y\""};
        return one_of(literals);
    }

    std::string number_leaf()
    {
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        if ((m_current_function >= 0 || m_in_proc) && x < 0.3)
            return slot(one_of(std::vector<char>{'%', '&', '!'}));
        if (x < 0.4)
            return number_literal();
        if (x < 0.85)
            return variable(one_of(std::vector<char>{'%', '%', '&', '!'}));
        if (x < 0.92)
            return one_of(std::vector<std::string>{"%LASTERROR", "&ERRORKIND", "@PI"});
        return text_leaf();
    }

    std::string text_leaf()
    {
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        if ((m_current_function >= 0 || m_in_proc) && x < 0.25)
            return slot('$');
        if (x < 0.5)
            return text_literal();
        if (x < 0.9)
            return variable('$');
        return number_leaf();
    }

    // -----------------------------------------------------------------------------------
    // Expressions

    std::string function_call(int depth)
    {
        int limit = m_current_function >= 0 ? m_current_function : m_funcs;
        // A function may call itself now and then: the nesting limit ends that.
        // At most one call of itself per body: two would double the work at every level of
        // the nesting limit, all inside one statement.
        const bool recursive = m_current_function >= 0 && !m_recursed && chance(0.05);
        m_recursed = m_recursed || recursive;
        if (limit == 0 && !recursive)
            return number_leaf();
        const int f = recursive ? m_current_function : pick(0, limit - 1);
        const int arity = m_arity[static_cast<std::size_t>(f)];
        std::string call = "@uf" + std::to_string(f);
        if (arity == 0)
            return call;
        call += "(";
        for (int a = 0; a < arity; ++a)
            call += (a ? "," : "") + (chance(0.7) ? numeric(depth - 1) : text(depth - 1));
        return call + ")";
    }

    // A binary call over slots, literals and variables, at times dividing by a slot that
    // may hold 0.
    std::string simple_body()
    {
        static const std::vector<std::string> binary = {"PLUS", "PLUS", "MINUS", "TIMES", "DIVIDE", "INTDIVIDE",
            "REMAINDER", "NUMSAME", "NUMGREATER", "NUMLESS"};
        auto leaf = [&] {
            if (chance(0.6))
                return slot(one_of(std::vector<char>{'%', '&', '&', '!'}));
            return chance(0.5) ? number_literal() : variable(one_of(std::vector<char>{'%', '&', '!'}));
        };
        const std::string a = leaf();
        return "@" + one_of(binary) + "(" + a + "," + leaf() + ")";
    }

    // A call of a declared function whose arguments are literals, numbers and variables.
    std::string plain_call()
    {
        if (m_funcs == 0 || m_current_function >= 0)
            return number_leaf();
        const int f = pick(0, m_funcs - 1);
        const int arity = m_arity[static_cast<std::size_t>(f)];
        std::string call = "@uf" + std::to_string(f);
        if (arity == 0)
            return call;
        call += "(";
        for (int a = 0; a < arity; ++a) {
            const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
            const std::string argument = x < 0.35 ? number_literal()
                : x < 0.8  ? variable(one_of(std::vector<char>{'%', '&', '&', '!', '$'}))
                           : text_literal();
            call += (a ? "," : "") + argument;
        }
        return call + ")";
    }

    std::string numeric(int depth)
    {
        if (depth <= 0 || chance(0.25))
            return number_leaf();
        static const std::vector<std::string> binary = {"PLUS", "PLUS", "MINUS", "TIMES", "DIVIDE", "INTDIVIDE",
            "REMAINDER", "BITAND", "BITOR", "NUMSAME", "NUMDIFFERS", "NUMGREATER", "NUMLESS", "POWER", "ROUNDTO"};
        static const std::vector<std::string> unary = {"NOT", "ABSOLUTE", "SQUARE", "ROOT", "TRUNCATE", "SINE",
            "NATLOG", "DECLOG"};
        static const std::vector<std::string> of_text = {"LENGTH", "CODE", "NUMBER"};
        static const std::vector<std::string> of_texts = {"FIND", "TEXTSAME", "TEXTLESS", "TEXTGREATER"};
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        if (x < 0.55) {
            const std::string& f = one_of(binary);
            std::string b = numeric(depth - 1);
            if ((f == "DIVIDE" || f == "INTDIVIDE" || f == "REMAINDER") && chance(0.3))
                b = "0";
            if (chance(0.02))
                return "@" + f + "(" + numeric(depth - 1) + ")"; // an argument missing
            return "@" + f + "(" + numeric(depth - 1) + "," + b + ")";
        }
        if (x < 0.7)
            return "@" + one_of(unary) + "(" + numeric(depth - 1) + ")";
        if (x < 0.8)
            return "@" + one_of(of_text) + "(" + text(depth - 1) + ")";
        if (x < 0.88)
            return "@" + one_of(of_texts) + "(" + text(depth - 1) + "," + text(depth - 1) + ")";
        return function_call(depth);
    }

    std::string text(int depth)
    {
        if (depth <= 0 || chance(0.3))
            return text_leaf();
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        if (x < 0.3)
            return "@JOIN$(" + text(depth - 1) + "," + text(depth - 1) + ")";
        if (x < 0.45)
            return "@PART$(" + text(depth - 1) + "," + numeric(depth - 1) + "," + numeric(depth - 1) + ")";
        if (x < 0.55)
            return "@" + one_of(std::vector<std::string>{"UPPER$", "LOWER$", "TRIM$"}) + "(" + text(depth - 1) + ")";
        if (x < 0.7)
            return "@NUMTEXT$(" + numeric(depth - 1) + ")";
        if (x < 0.8)
            return "@CHAR$(" + numeric(depth - 1) + ")";
        if (x < 0.84)
            return "@FIELD$(" + text(depth - 1) + "," + numeric(depth - 1) + "," +
                (chance(0.7) ? "\";\"" : text(depth - 1)) + ")";
        if (x < 0.88)
            return "@" + one_of(std::vector<std::string>{"CUT$(", "INSERT$("}) + text(depth - 1) + "," +
                (chance(0.5) ? text(depth - 1) : numeric(depth - 1)) + "," + numeric(depth - 1) + ")";
        return function_call(depth);
    }

    std::string condition() { return numeric(2); }

    // -----------------------------------------------------------------------------------
    // Statements

    void statement(int depth)
    {
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        const char type = one_of(std::vector<char>{'%', '&', '!', '$'});
        if (m_in_proc && !m_in_exit && chance(0.05)) {
            // Leaving the procedure from wherever this statement stands.
            if (chance(0.5))
                line("RETURN" + (chance(0.6) ? " " + numeric(1) : std::string()));
            else
                line("GOTO \"px" + std::to_string(m_current_proc) + "\"");
            return;
        }
        if (x < 0.1 && m_funcs > 0) {
            // A declared call with plain arguments: alone, or inside a call.
            std::string value = plain_call();
            if (chance(0.25))
                value = "@PLUS(" + value + "," + (chance(0.5) ? plain_call() : number_leaf()) + ")";
            line("ASSIGN " + variable(type) + "=" + value);
        } else if (x < 0.25) {
            const std::string target = variable(type);
            line("ASSIGN " + target + "=" + (type == '$' ? text(3) : numeric(3)));
            if (chance(0.15))
                probe();
        } else if (x < 0.32) {
            text_assignment();
            if (chance(0.3))
                probe();
        } else if (x < 0.4) {
            std::string items;
            for (int k = pick(1, 4); k > 0; --k)
                items += (items.empty() ? "" : one_of(std::vector<std::string>{";", ";", ","})) +
                    (chance(0.5) ? numeric(2) : text(2));
            line("PRINT " + items + (chance(0.2) ? ";" : ""));
        } else if (x < 0.47) {
            line(one_of(std::vector<std::string>{"INC ", "DEC "}) + variable(one_of(std::vector<char>{'%', '&'})));
        } else if (x < 0.52) {
            line(one_of(std::vector<std::string>{"ADDINT ", "SUBINT "}) + variable('%') + "," + numeric(1));
        } else if (x < 0.6 && depth > 0) {
            line((chance(0.7) ? "IF " : "IFNOT ") + condition());
            block(depth);
            if (chance(0.4)) {
                line("ELSEIF " + condition());
                block(depth);
            }
            if (chance(0.5)) {
                line("ELSE");
                block(depth);
            }
            line("ENDIF");
        } else if (x < 0.67 && depth > 0) {
            // A counted loop, so that it ends.
            const std::string counter = "c" + std::to_string(m_counters++) + "%";
            line("DECLARE " + counter);
            line("ASSIGN " + counter + "=0");
            line(chance(0.5) ? "WHILE @NUMLESS(" + counter + "," + std::to_string(pick(0, 4)) + ")"
                             : "WHILENOT @NUMGREATER(" + counter + "," + std::to_string(pick(0, 3)) + ")");
            ++m_depth;
            line("INC " + counter);
            --m_depth;
            block(depth);
            line("WEND");
        } else if (x < 0.72) {
            line((chance(0.5) ? "IFLINE " : "IFNOTLINE ") + condition() + ":ASSIGN " + variable('%') + "=" + numeric(1));
        } else if (x < 0.8 && m_procs > 0 && (!m_in_proc || m_current_proc > 0)) {
            // Inside a procedure only the ones defined before it, so that calls end.
            const int p = pick(0, (m_in_proc ? m_current_proc : m_procs) - 1);
            std::string call = "pr" + std::to_string(p);
            for (int a = pick(0, 3); a > 0; --a)
                call += (call.find(' ') == std::string::npos ? " " : ",") +
                    (chance(0.6) ? (chance(0.4) ? number_leaf() : numeric(2)) : (chance(0.4) ? text_leaf() : text(1)));
            line(call);
        } else if (x < 0.84 && m_subs > 0 && !m_in_sub) {
            line("GOSUB \"sb" + std::to_string(pick(0, m_subs - 1)) + "\"");
        } else if (x < 0.88) {
            line(one_of(std::vector<std::string>{"DECIMALS ", "NUMWIDTH "}) + std::to_string(pick(0, 8)));
        } else if (x < 0.91) {
            line("ERRORMODE " + one_of(std::vector<std::string>{"-1", "-1", "1"}));
        } else if (x < 0.94) {
            const std::string label = "l" + std::to_string(m_labels++);
            line("GOTO \"" + label + "\"");
            line("PRINT \"übersprungen\"");
            line(label + ":");
        } else {
            line("DECLARE " + variable(type));
        }
    }

    // ASSIGN of a text from a list, from calls of string functions over numbers turned to
    // text and back, and texts that grow to the 255-byte limit and past it.
    void text_assignment()
    {
        const std::string target = variable('$');
        const double x = std::uniform_real_distribution<double>(0, 1)(m_random);
        if (x < 0.3) {
            std::string items;
            for (int k = pick(1, 4); k > 0; --k)
                items += (items.empty() ? "" : one_of(std::vector<std::string>{",", ";"})) +
                    (chance(0.6) ? text(2) : numeric(1));
            line("ASSIGN " + target + "=" + items + (chance(0.1) ? "," : ""));
        } else if (x < 0.5) {
            // Doubling: past 255 bytes within a few runs of the line.
            line("ASSIGN " + target + "=@JOIN$(" + target + ",@JOIN$(" + target + "," +
                one_of(std::vector<std::string>{"\"" + std::string(60, 'w') + "\"", "s$", "\"xyz\""}) + "))");
        } else if (x < 0.65) {
            line("ASSIGN " + target + "=@NUMTEXT$(@NUMBER(@JOIN$(" + text(1) + ",@NUMTEXT$(" + numeric(2) + "))))");
        } else if (x < 0.8) {
            line("ASSIGN " + target + "=@PART$(" + text(2) + "," + one_of(std::vector<std::string>{"0", "1", "3", "255",
                "256", "-1", "i%", "l&"}) + "," + one_of(std::vector<std::string>{"0", "2", "5", "255", "-3", "j%"}) + ")");
        } else {
            const std::string f = one_of(std::vector<std::string>{"FIND", "CODE", "TEXTDIFFERS", "TEXTLESS", "LENGTH"});
            const std::string args = f == "CODE" || f == "LENGTH" ? text(2) : text(2) + "," + text(1);
            line("ASSIGN " + variable(one_of(std::vector<char>{'%', '&', '!'})) + "=@PLUS(@" + f + "(" + args + ")," +
                numeric(1) + ")");
        }
    }

    // Reads the registers an assignment left: a missing value leaves them as they were.
    void probe()
    {
        const std::string target = variable(one_of(std::vector<char>{'%', '&', '!'}));
        line("ASSIGN " + target + "=");
        line("PRINT @UPPER$(");
        line("PRINT " + target);
    }

    void block(int depth)
    {
        ++m_depth;
        for (int k = pick(0, 3); k > 0; --k)
            statement(depth - 1);
        --m_depth;
    }

    void procedure(int p)
    {
        line("PROC pr" + std::to_string(p));
        m_in_proc = true;
        m_current_proc = p;
        ++m_depth;
        std::string locals = "loc%,loc&,loc!,loc$";
        static const std::vector<std::string> globals = {"i%", "j%", "l&", "q&", "x!", "y!", "s$", "t$"};
        if (chance(0.6)) {
            // The parameters come first; the other locals are declared after them. Some
            // parameters take the name of a global and hide it for the call.
            const char first = one_of(std::vector<char>{'%', '&', '!', '$'});
            std::string parameters = "loc" + std::string(1, first);
            for (int k = chance(0.5) ? pick(1, 2) : 0; k > 0; --k)
                parameters += "," + one_of(globals);
            line("PARAMETERS " + parameters);
            locals.erase(locals.find(std::string("loc") + first), 5);
            if (!locals.empty() && locals.back() == ',')
                locals.pop_back();
        } else if (chance(0.3)) {
            line("PARAMETERS " + one_of(globals));
        }
        if (chance(0.3))
            locals += "," + one_of(globals); // a local hiding a global
        line("DECLARE " + locals);
        for (int k = pick(1, 5); k > 0; --k)
            statement(1);
        if (chance(0.5))
            line("RETURN " + numeric(2));
        --m_depth;
        m_in_proc = false;
        m_current_proc = -1;
        line("ENDPROC");
    }

    std::mt19937 m_random;
    std::string m_out;
    int m_procs = 0;
    int m_funcs = 0;
    int m_subs = 0;
    std::vector<int> m_arity;
    int m_current_function = -1;
    bool m_recursed = false; // the current function's body calls itself already
    bool m_in_proc = false;
    int m_current_proc = -1;
    bool m_in_exit = false; // in the statements after a "px" label
    bool m_in_sub = false;
    int m_depth = 0;
    int m_counters = 0;
    int m_labels = 0;
};

} // namespace zorv::test
