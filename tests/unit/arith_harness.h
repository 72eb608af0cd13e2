#pragma once
// A headless interpreter for driving function handlers through ScanArgument, with argument
// texts written readably: "@PLUS(2,@MINUS(5,1))" becomes "@", 129, "2,@", 130, "5,1))".

#include "app/handler_registry.h"
#include "core/interpreter.h"
#include "core/program_exit.h"
#include "functions/function_table.h"
#include "platform/dos/host_drive.h"
#include "platform/platform.h"
#include "values/scanner.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorv::test {

// Replaces every "@NAME(" (or "@NAME" without arguments) by "@" and the function's token.
inline std::string encode_calls(std::string_view readable)
{
    std::string out;
    std::size_t i = 0;
    while (i < readable.size()) {
        char c = readable[i];
        if (c == '"') { // copy a literal unchanged
            std::size_t close = readable.find('"', i + 1);
            close = close == std::string_view::npos ? readable.size() : close + 1;
            out.append(readable.substr(i, close - i));
            i = close;
            continue;
        }
        if (c != '@') {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < readable.size() && (std::isupper(static_cast<unsigned char>(readable[j]))
                   || readable[j] == '$'))
            ++j;
        std::string name = "@" + std::string(readable.substr(i + 1, j - i - 1));
        std::uint8_t token = 0;
        for (const auto& info : function_table())
            if (name == info.name)
                token = info.token;
        if (token == 0) { // a parameter function or a raw byte
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back('@');
        out.push_back(static_cast<char>(token));
        if (j < readable.size() && readable[j] == '(')
            ++j;
        i = j;
    }
    return out;
}

// A fresh folder under the system's temporary folder, removed again with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(std::string_view name) const { return (path / name).string(); }
};

inline PlatformOptions with_windows_dir(PlatformOptions options, const TempFolder& folder)
{
    if (options.windows_dir.empty())
        options.windows_dir = folder.file("windows");
    return options;
}

struct Harness {
    // Drive C: and the Windows directory (its folder "windows") lie in it, so no test reads
    // the user's WIN.INI or files beside the folder.
    TempFolder folder;
    Automation automation;
    Platform platform;
    Interpreter in;

    explicit Harness(PlatformOptions options = {})
        : platform(with_windows_dir(options, folder), automation)
        , in(platform, runtime_handler_tables())
    {
        // Errors and warnings are recorded, not shown: a test reads in.error.last_number.
        in.error.mode = -1;
        platform.dos().mount(dos::drive_c,
            std::make_unique<dos::HostDrive>(folder.path.string(), platform.oem()));
    }

    // Evaluates one argument as a statement would with ScanArgument(" ", 0).
    Registers& eval(std::string_view readable)
    {
        in.error.last_number = 0;
        in.args = Text(encode_calls(readable));
        ScanArgument(in, ' ', kind_any);
        return in.reg;
    }

    // Runs a statement handler on an argument text.
    void statement(Handler handler, std::string_view readable)
    {
        in.error.last_number = 0;
        in.handled = false;
        in.args = Text(encode_calls(readable));
        handler(in);
    }

    int last_error() const { return in.error.last_number; }
};

} // namespace zorv::test
