// The profile (INI) parser over any bytes as the file's content: reading never crashes, and an
// entry written reads back as written while the entries of other sections keep their values.

#include "platform/kernel/profile.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// One file in memory, whatever its name.
class MemoryFile final : public zorv::ProfileFiles {
public:
    std::string content;
    Read read(std::string_view, std::string& out) override
    {
        out = content;
        return Read::ok;
    }
    bool write(std::string_view, const std::string& replacement) override
    {
        content = replacement;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto owned = std::make_unique<MemoryFile>();
    MemoryFile& file = *owned;
    file.content.assign(reinterpret_cast<const char*>(data), size);
    zorv::ProfileService profile("/nonexistent/zorv-fuzz-windows");
    profile.set_files(std::move(owned));
    const char* ini = "C:\\FUZZ.INI";

    // Names taken from the input itself reach the odd corners of the parser.
    const std::string_view text = file.content;
    const std::string section(text.substr(0, std::min<std::size_t>(text.size(), 6)));
    const std::string key(text.substr(std::min<std::size_t>(text.size(), 6), 6));
    profile.GetPrivateProfileString(section, key, "def", 255, ini);
    profile.GetPrivateProfileString(section, key, "def", 0, ini);

    const std::string before = profile.GetPrivateProfileString("andere", "k", "<none>", 4096, ini);
    if (!profile.WritePrivateProfileString("fuzz", "key", "value", ini))
        std::abort();
    if (profile.GetPrivateProfileString("FUZZ", "KEY", "", 255, ini) != "value")
        std::abort();
    if (profile.GetPrivateProfileString("andere", "k", "<none>", 4096, ini) != before)
        std::abort();
    // A key that starts with ";" is written, and reads as the comment it is.
    const std::size_t first = key.find_first_not_of(" \t");
    const bool comment = first != std::string::npos && key[first] == ';';
    if (zorv::profile_entry_is_safe(section, key, "v") && !comment
        && profile.WritePrivateProfileString(section, key, "v", ini)
        && profile.GetPrivateProfileString(section, key, "", 255, ini) != "v")
        std::abort();
    return 0;
}
