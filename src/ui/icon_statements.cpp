// The icon statements: the main window's class icon, and icons drawn on the window and the
// shadow (from the program, from an icon file, from a module, from the system).

#include "core/errors.h"
#include "data/long_names.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/ui_handlers.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int gcw_hicon = -14;

int scan_number(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_number);
    return in.reg.integer;
}

// The position "x, y" that ends every drawing statement.
Point scan_position(Interpreter& in)
{
    const int x = scan_number(in, ',');
    const int y = scan_number(in, ' ');
    return {x, y};
}

// Draws on the window DC and the shadow DC, then destroys the icon. False when drawing on the
// window DC failed (no icon, or no window); the shadow is still tried.
bool draw_on_both(Interpreter& in, std::uint16_t icon, Point at)
{
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    const bool shown = w.DrawIcon(u.window_dc, at.x, at.y, icon);
    w.DrawIcon(u.shadow_dc, at.x, at.y, icon);
    w.DestroyIcon(icon);
    return shown;
}

void st_windowicon(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_text);
    const Text name = in.reg.text;
    UiState& u = ui(in);
    if (!u.window_created) {
        ReportError(in, 237, "");
        return;
    }
    WindowManager& w = user_of(in);
    const std::uint16_t icon = w.LoadIcon(program_instance, name.view());
    // The class keeps the icon it shows; the one it had is given back.
    if (const std::uint16_t old = w.SetClassWord(u.main_window, gcw_hicon, icon))
        w.DestroyIcon(old);
    if (!icon)
        ReportWarning(in, 224, name.view());
}

void st_drawicon(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_any);
    std::string name;
    if (in.reg.kind == ValueKind::text)
        name = in.reg.text.str();
    else if (in.reg.kind == ValueKind::floating)
        name = FloatToText(in.reg.floating, in.decimals, 0).str();
    else
        name = LongToText(in.reg.long_int, 0).str();
    const Point at = scan_position(in);
    WindowManager& w = user_of(in);
    // A name that is a whole number is a resource id.
    const auto id = parse_long(name);
    const std::uint16_t icon = id ? w.LoadIcon(program_instance, static_cast<int>(*id))
                                  : w.LoadIcon(program_instance, name);
    if (!draw_on_both(in, icon, at))
        ReportWarning(in, 224, name);
}

void st_drawfileicon(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_text);
    const Text file = in.reg.text;
    const int index = scan_number(in, ',');
    const Point at = scan_position(in);
    const Text short_name = ShortName(in, file.view());
    std::string bytes;
    auto f = OpenScriptFile(in, short_name.view(), dos::Access::read);
    if (f) {
        // An icon file is small; a larger one is no icon file.
        char buffer[4096];
        for (;;) {
            auto n = f.value->read(buffer, sizeof buffer);
            if (!n || n.value == 0 || bytes.size() > (1u << 20))
                break;
            bytes.append(buffer, n.value);
        }
    }
    const std::uint16_t icon = bytes.empty() ? 0 : user_of(in).ExtractIcon(bytes, index);
    if (!draw_on_both(in, icon, at))
        ReportWarning(in, 224, file.view());
}

void st_drawlibicon(Interpreter& in)
{
    in.handled = true;
    const int module = scan_number(in, ',');
    ScanArgument(in, ',', kind_any);
    const std::string name = in.reg.kind == ValueKind::text ? in.reg.text.str()
                                                            : LongToText(in.reg.long_int, 0).str();
    const Point at = scan_position(in);
    WindowManager& w = user_of(in);
    const auto id = parse_long(name);
    const auto handle = static_cast<std::uint16_t>(module);
    const std::uint16_t icon = id ? w.LoadIcon(handle, static_cast<int>(*id)) : w.LoadIcon(handle, name);
    if (!draw_on_both(in, icon, at))
        ReportWarning(in, 224, name);
}

void st_drawsysicon(Interpreter& in)
{
    in.handled = true;
    const int n = scan_number(in, ',');
    const Point at = scan_position(in);
    const std::uint16_t icon = user_of(in).LoadIcon(0, 32512 + n);
    if (!draw_on_both(in, icon, at))
        ReportWarning(in, 225, "");
}

} // namespace

void register_icon_statements(HandlerTables& t)
{
    t.statements[171] = st_windowicon;
    t.statements[173] = st_drawicon;
    t.statements[120] = st_drawfileicon;
    t.statements[127] = st_drawlibicon;
    t.statements[174] = st_drawsysicon;
}

} // namespace zorv
