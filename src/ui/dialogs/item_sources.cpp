// The ways of filling the item list from the system: a directory listing, the titles of the
// top-level windows, the installed fonts.

#include "ui/dialogs/builtin_dialogs.h"

#include "core/errors.h"
#include "data/long_names.h"
#include "platform/dos/dos_file_system.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "values/item_list.h"
#include "values/scanner.h"

#include <fontconfig/fontconfig.h>

#include <set>

namespace zorv {

namespace {

constexpr int msg_list_full = 232;

Text scan_any_text(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return value_text_form(in);
}

// Appends, or reports the full list; false when full.
bool append_item(Interpreter& in, std::string_view text)
{
    if (item_list(in).append(text))
        return true;
    ReportError(in, msg_list_full, "");
    return false;
}

std::string last_component(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void st_addfiles(Interpreter& in)
{
    in.handled = true;
    const std::string mask = scan_any_text(in, sep_rest).str();
    const std::size_t cut = mask.find_last_of("\\:");
    std::string directory = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? mask : mask.substr(cut + 1);
    // A mask that names only a directory lists all of it.
    if (name.empty())
        name = "*.*";
    if (!directory.empty() && UseLongNames(in)) {
        // The classic search below needs the directory's short form; a directory that does
        // not exist has none, and lists nothing.
        const bool root = directory == "\\" || (directory.size() == 3 && directory[1] == ':' && directory[2] == '\\');
        const bool slash = directory.back() == '\\';
        const Text short_form = root ? Text(directory) : ShortName(in, directory.substr(0, directory.size() - (slash ? 1 : 0)));
        if (short_form.empty())
            return;
        directory = short_form.str();
        if (directory.back() != '\\' && directory.back() != ':')
            directory += '\\';
    }
    Platform& p = in.platform;
    dos::FindState state;
    constexpr std::uint8_t attributes = 0x37;
    for (auto found = p.dos().find_first(p.oem().AnsiToOem(directory + name), attributes,
             dos::NameMode::short_names, state);
         found; found = p.dos().find_next(state)) {
        std::string entry = p.oem().OemToAnsi(found.value.short_name);
        if (UseLongNames(in) && !entry.ends_with(".")) {
            // The long form of the whole path; its last component is the entry's long name.
            const Text long_form = LongName(in, directory + entry);
            if (!long_form.empty())
                entry = last_component(long_form.view());
        }
        if (found.value.attributes & dos::attribute::directory)
            entry = "[" + entry + "]";
        if (!append_item(in, entry))
            return;
    }
}

bool prefix_matches(std::string_view title, std::string_view prefix)
{
    if (title.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = title[i], b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

void st_addwindows(Interpreter& in)
{
    in.handled = true;
    const Text prefix = scan_any_text(in, sep_rest);
    WindowManager& user = in.platform.user();
    for (std::uint16_t window : user.children(0)) {
        std::string title = user.GetWindowText(window);
        if (title.size() > 255)
            title.resize(255);
        if (!title.empty() && prefix_matches(title, prefix.view()) && !append_item(in, title))
            return;
    }
}

// The family names of the installed fonts, in the order of their names, each once.
std::vector<std::string> font_families()
{
    std::set<std::string> names;
    // A configuration of our own over the system's font folders, made once: the system's
    // configuration files are not read, as for the outline fonts of the drawing statements.
    static FcConfig* const config = [] {
        FcConfig* c = FcConfigCreate();
        FcConfigParseAndLoadFromMemory(c,
            reinterpret_cast<const FcChar8*>("<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>"),
            FcFalse);
        for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"})
            FcConfigAppFontAddDir(c, reinterpret_cast<const FcChar8*>(dir));
        return c;
    }();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
                std::string name = utf8_to_ansi(reinterpret_cast<const char*>(family));
                if (!name.empty() && name.size() < 32)
                    names.insert(name);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return {names.begin(), names.end()};
}

void st_addfonts(Interpreter& in)
{
    in.handled = true;
    for (const std::string& family : font_families())
        if (!append_item(in, family))
            return;
}

} // namespace

void register_item_source_handlers(HandlerTables& t)
{
    t.statements[222] = st_addfiles;
    t.statements[253] = st_addwindows;
    t.statements[116] = st_addfonts;
}

} // namespace zorv
