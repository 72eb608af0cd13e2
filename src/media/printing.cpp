/*
 * Prints on the default printer in two ways: a job that redirects the program's drawing to a page
 * until it is ended, and hard copies of the screen or a window that are finished within one
 * statement. Both open the printer, map the page, start a document and later end it and delete the
 * DC. The order matters, because OpenDefaultPrinter stores the resolution scales in the print
 * state and PageMapping reads them. The print_mode flag marks a running job and keeps a second job
 * or a hard copy from starting meanwhile.
 */
#include "media/printing.h"

#include "core/errors.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer_dc.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "values/scanner.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace zorv {

namespace {

constexpr std::uint16_t wait_cursor = 32514;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The printer's cursor while a hard copy runs; the previous one comes back at the end.
class PrinterCursor {
public:
    explicit PrinterCursor(Interpreter& in)
        : m_user(user_of(in))
        , m_previous(m_user.SetCursor(m_user.LoadCursor(wait_cursor)))
    {
    }
    ~PrinterCursor() { m_user.SetCursor(m_previous); }

private:
    // Must stay declared before m_previous, whose initializer already calls through it.
    WindowManager& m_user;
    std::uint16_t m_previous;
};

// Opens a document with one page on `dc`; on refusal the DC is deleted and 235 reported.
bool start_document(Interpreter& in, std::uint16_t dc, std::string_view name)
{
    PrintSpooler& p = in.platform.printing();
    if (p.StartDoc(dc, name) > 0) {
        if (p.StartPage(dc) > 0)
            return true;
        // The document is open by now, so it is aborted before its DC is deleted.
        p.AbortDoc(dc);
    }
    p.DeleteDC(dc);
    ReportError(in, 235, "");
    return false;
}

// Ends the page and the document; false when the printer refused either.
bool end_document(Interpreter& in, std::uint16_t dc)
{
    PrintSpooler& p = in.platform.printing();
    // Kept as two separate statements so that EndDoc runs even when EndPage is refused; joining
    // the calls with && would skip it.
    const bool page = p.EndPage(dc) > 0;
    const bool doc = p.EndDoc(dc) > 0;
    return page && doc;
}

// Puts the displaced objects back into the DC, then deletes the printer's own ones, which must not
// be selected when they go. Needs a living DC, so it runs before DeleteDC. The cleared slots let
// the next job recognise its first selection of a kind.
void release_printer_objects(Interpreter& in, std::uint16_t dc)
{
    PrintState& s = print_state(in);
    Gdi& g = gdi_of(in);
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
        if (!s.objects[k])
            continue;
        if (s.displaced[k])
            g.SelectObject(dc, s.displaced[k]);
        g.DeleteObject(s.objects[k]);
        s.objects[k] = s.displaced[k] = 0;
    }
}

// Serves as the end_print_job hook; with report false a refusal goes to stderr instead of becoming
// a warning in the program.
void end_print_job_at_end(Interpreter& in) { EndPrintJob(in, false); }

void st_startprint(Interpreter& in)
{
    in.handled = true;
    EnsureMainWindow(in);
    UiState& u = ui(in);
    // A second STARTPRINT would lose the screen's DCs saved by the first.
    if (u.print_mode) {
        ReportError(in, 221, "STARTPRINT");
        return;
    }
    const std::uint16_t dc = OpenDefaultPrinter(in);
    if (!dc) {
        ReportError(in, 235, "");
        return;
    }
    // The page is 6400 by 9600 units, so with PrintCoordinate's factor of 10 a program coordinate
    // range of 640 by 960 fills it.
    PageMapping(in, dc, 6400, 9600);
    if (!start_document(in, dc, "DruckSeite"))
        return;
    print_state(in).printer_dc = dc;
    // The screen's DCs are saved before both are replaced; EndPrintJob puts them back. Until then,
    // drawing to the window or to the shadow lands on the page.
    u.saved_window_dc = u.window_dc;
    u.saved_shadow_dc = u.shadow_dc;
    u.window_dc = u.shadow_dc = dc;
    u.print_mode = true;
    u.end_print_job = end_print_job_at_end;
}

void st_endprint(Interpreter& in)
{
    in.handled = true;
    if (!ui(in).print_mode) {
        ReportError(in, 120, "");
        return;
    }
    EndPrintJob(in, true);
}

// Left at zeros, which means the single pixel 0,0, when no area is given and there is no main
// window.
struct CopyArea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

void st_screencopy(Interpreter& in)
{
    in.handled = true;
    UiState& u = ui(in);
    if (u.print_mode) {
        ReportError(in, 221, "SCREENCOPY");
        return;
    }
    PrinterCursor cursor(in);
    CopyArea a;
    if (!in.args.empty()) {
        // The argument form is x1,y1-x2,y2. Each scan leaves its number in in.reg.integer, so it
        // is fetched before the next scan overwrites it.
        ScanArgument(in, ',', kind_any);
        a.x1 = in.reg.integer;
        ScanArgument(in, '-', kind_any);
        a.y1 = in.reg.integer;
        ScanArgument(in, ',', kind_any);
        a.x2 = in.reg.integer;
        ScanArgument(in, sep_rest, kind_any);
        a.y2 = in.reg.integer;
    } else if (u.main_window) {
        Rect client;
        user_of(in).GetClientRect(u.main_window, client);
        // The client area's last column and row: the second pair is an included corner.
        a.x2 = client.right - 1;
        a.y2 = client.bottom - 1;
    }
    // The page is as wide as the surface and half as high again, so one surface pixel is one page
    // unit: a width of 640 gives 640 by 960.
    const int w = u.surface_width, h = u.surface_height, page_height = w * 3 / 2;
    const std::uint16_t dc = OpenDefaultPrinter(in);
    if (!dc) {
        ReportError(in, 235, "");
        return;
    }
    // The second pair is the opposite corner of the area, included: the limits below read it
    // so, and the copy takes x2 - x1 + 1 by y2 - y1 + 1 pixels.
    if (a.x2 - a.x1 > w - 1)
        a.x2 = a.x1 + w - 1;
    // On a 640 by 480 surface, 100,0-900,599 is cut to 100,0-739,479: the first corner stays and
    // the second moves.
    if (a.y2 - a.y1 > h - 1)
        a.y2 = a.y1 + h - 1;
    // Matters for a surface taller than the page: 400 by 800 has a page height of 600, so at most
    // 600 rows are printed.
    if (a.y2 - a.y1 > page_height - 1)
        a.y2 = a.y1 + page_height - 1;
    PageMapping(in, dc, w, page_height);
    if (!start_document(in, dc, "ScreenCopy"))
        return;
    Gdi& g = gdi_of(in);
    // The whole surface is first copied into a memory bitmap at the same coordinates. The area can
    // then use x1,y1 as both source and target, and keeps its place on the page instead of moving
    // to the corner.
    const std::uint16_t memory = g.CreateCompatibleDC(u.window_dc);
    const std::uint16_t bitmap = g.CreateCompatibleBitmap(u.window_dc, w, h);
    const std::uint16_t old = g.SelectObject(memory, bitmap);
    const bool copied = old && g.BitBlt(memory, 0, 0, w, h, u.window_dc, 0, 0, rop::srccopy)
        && g.BitBlt(dc, a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, memory, a.x1, a.y1, rop::srccopy);
    // Ended even after a failed copy, so that the document is not left open when the DC is
    // deleted.
    const bool ended = end_document(in, dc);
    in.platform.printing().DeleteDC(dc);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    if (old)
        g.SelectObject(memory, old);
    g.DeleteObject(bitmap);
    g.DeleteDC(memory);
    if (!copied || !ended)
        ReportWarning(in, 236, "");
}

void st_wincopy(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_any);
    const auto handle = static_cast<std::uint16_t>(in.reg.integer);
    WindowManager& w = user_of(in);
    // Handle 0 would be the whole screen's DC: only a window that exists is copied.
    if (handle == 0 || !w.IsWindow(handle)) {
        ReportError(in, 242, "");
        return;
    }
    if (ui(in).print_mode) {
        ReportError(in, 221, "WINCOPY");
        return;
    }
    PrinterCursor cursor(in);
    Gdi& g = gdi_of(in);
    // This DC covers the whole window with its frame, matching GetWindowRect below. From here on
    // every return has to delete it.
    const std::uint16_t wdc = w.GetWindowDC(handle);
    if (!wdc) {
        ReportError(in, 242, "");
        return;
    }
    const std::uint16_t dc = OpenDefaultPrinter(in);
    if (!dc) {
        g.DeleteDC(wdc);
        ReportError(in, 235, "");
        return;
    }
    Rect r;
    w.GetWindowRect(handle, r);
    const int width = r.width(), height = r.height();
    // The page keeps a 2:3 shape that holds the whole window: 600 by 400 gets a page of 600 by
    // 900, while 300 by 600 exceeds the height of 450 and gets 400 by 600.
    int page_width = width, page_height = width * 3 / 2;
    if (height > page_height) {
        page_width = height * 2 / 3;
        page_height = height;
    }
    // An empty or very flat window would give an extent of 0, which cannot be mapped.
    PageMapping(in, dc, std::max(page_width, 1), std::max(page_height, 1));
    if (!start_document(in, dc, "WindowCopy")) {
        g.DeleteDC(wdc);
        return;
    }
    const std::uint16_t memory = g.CreateCompatibleDC(wdc);
    const std::uint16_t bitmap = g.CreateCompatibleBitmap(wdc, width, height);
    const std::uint16_t old = g.SelectObject(memory, bitmap);
    const bool from_window = old && g.BitBlt(memory, 0, 0, width, height, wdc, 0, 0, rop::srccopy);
    const bool to_page = old && g.BitBlt(dc, 0, 0, width, height, memory, 0, 0, rop::srccopy);
    const bool ended = end_document(in, dc);
    in.platform.printing().DeleteDC(dc);
    g.DeleteDC(wdc);
    if (old)
        g.SelectObject(memory, old);
    g.DeleteObject(bitmap);
    g.DeleteDC(memory);
    if (!from_window)
        ReportWarning(in, 236, "");
    if (!to_page || !ended)
        ReportWarning(in, 236, "");
}

} // namespace

// Reads the profile entry as device, driver and port; CreateDC wants the driver first. Returns 0
// when printing is switched off, the entry has fewer than two commas or the DC is refused.
// Otherwise the caller owns the DC.
std::uint16_t OpenDefaultPrinter(Interpreter& in)
{
    if (in.platform.options().no_printer)
        return 0;
    const std::string device = in.platform.profile().GetProfileString("windows", "device", "", 129);
    const std::size_t first = device.find(',');
    if (first == std::string::npos)
        return 0;
    const std::size_t second = device.find(',', first + 1);
    if (second == std::string::npos)
        return 0;
    const std::string_view all(device);
    const std::uint16_t dc = in.platform.printing().CreateDC(trimmed(all.substr(first + 1, second - first - 1)),
        trimmed(all.substr(0, first)), trimmed(all.substr(second + 1)));
    if (!dc)
        return 0;
    Gdi& g = gdi_of(in);
    PrintState& s = print_state(in);
    // Scales are relative to 300 dots per inch: a 600 dpi printer gives 2.0.
    s.horizontal_scale = g.GetDeviceCaps(dc, caps::logpixelsx) / 300.0;
    s.vertical_scale = g.GetDeviceCaps(dc, caps::logpixelsy) / 300.0;
    return dc;
}

// Stretches the given logical size over an area of 2200 by 3300 dots at 300 dpi; at 600 dpi the
// viewport is 4400 by 6600. The mapping mode comes first, since the fixed modes ignore extents.
void PageMapping(Interpreter& in, std::uint16_t dc, int window_width, int window_height)
{
    Gdi& g = gdi_of(in);
    const PrintState& s = print_state(in);
    g.SetMapMode(dc, mm_anisotropic);
    g.SetWindowExt(dc, window_width, window_height);
    g.SetViewportExt(dc, static_cast<int>(std::lround(s.horizontal_scale * 2200.0)),
        static_cast<int>(std::lround(s.vertical_scale * 3300.0)));
}

// Does nothing without a running job, so the end-of-program hook may call it at any time. The
// screen's DCs and print_mode are restored before a refusal is reported, so the report no longer
// meets the printer DC.
void EndPrintJob(Interpreter& in, bool report)
{
    UiState& u = ui(in);
    PrintState& s = print_state(in);
    if (!u.print_mode)
        return;
    const std::uint16_t dc = s.printer_dc;
    const bool ended = end_document(in, dc);
    release_printer_objects(in, dc);
    in.platform.printing().DeleteDC(dc);
    s.printer_dc = 0;
    u.window_dc = u.saved_window_dc;
    u.shadow_dc = u.saved_shadow_dc;
    u.saved_window_dc = u.saved_shadow_dc = 0;
    u.print_mode = false;
    if (!ended) {
        if (report)
            ReportWarning(in, 235, "");
        else
            std::fprintf(stderr, "zorvrun: the printer refused the end of the document\n");
    }
}

// On true the print state owns the object and deletes it at the next selection of its kind or at
// the job's end; on false it stays with the caller.
bool SelectPrinterObject(Interpreter& in, PrinterObject kind, std::uint16_t object)
{
    PrintState& s = print_state(in);
    if (!ui(in).print_mode || !s.printer_dc)
        return false;
    Gdi& g = gdi_of(in);
    const auto k = static_cast<std::size_t>(kind);
    const std::uint16_t previous = g.SelectObject(s.printer_dc, object);
    if (s.objects[k]) {
        // The earlier printer object is out of the DC now, so it can go.
        g.DeleteObject(s.objects[k]);
    } else {
        // Only the first selection records what it displaced. After selecting A and then B, A is
        // deleted, and the DC's original object is still the one put back at the end.
        s.displaced[k] = previous;
    }
    s.objects[k] = object;
    return true;
}

// Limits the result to GDI's 16-bit coordinates: 3277 becomes 32767, not 32770. The 64-bit product
// keeps large values from overflowing before the clamp.
int PrintCoordinate(int value)
{
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(value) * 10, -32768, 32767));
}

// Writes a default printer only when there is no WIN.INI; an existing one is left alone even if it
// names no device. A missing directory makes the loop run zero times, because the error goes into
// ec, and the directory is then created.
void EnsureDefaultPrinterProfile(ProfileService& profile)
{
    std::error_code ec;
    // WIN.INI is found in the Windows directory without regard to case.
    for (const auto& e : std::filesystem::directory_iterator(profile.windows_dir(), ec)) {
        std::string name = e.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "WIN.INI")
            return;
    }
    std::filesystem::create_directories(profile.windows_dir(), ec);
    profile.WriteProfileString("windows", "device", "PDF,PDF,FILE:");
}

void register_printing_handlers(HandlerTables& t)
{
    t.statements[237] = st_startprint;
    t.statements[238] = st_endprint;
    t.statements[241] = st_screencopy;
    t.statements[103] = st_wincopy;
}

} // namespace zorv
