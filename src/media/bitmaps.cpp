/*
 * Draws, copies and saves pictures through GDI device contexts for the script's bitmap statements.
 * Each statement handler marks the statement as handled, checks that the main window exists and
 * reads its arguments in text order. Screen drawing goes to two surfaces, the window and its
 * shadow; stretching is done on the shadow first and the result copied to the window. MLOADBMP
 * keeps its picture in the MemoryBitmap module for later MCOPYBMP statements, until the next
 * MLOADBMP or the end of the program.
 */
#include "media/bitmaps.h"

#include "core/errors.h"
#include "media/bmp_file.h"
#include "media/printing.h"
#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

namespace {

int scan_int(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return in.reg.integer;
}

// Returned by value, since the scans that follow write the same registers.
Text scan_file(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_raw_text);
    return in.reg.text;
}

// The main window is needed (error 237); false when it is missing.
bool window_required(Interpreter& in)
{
    if (ui(in).window_created)
        return true;
    ReportError(in, 237, "");
    return false;
}

// True when print mode is on, after error 221 with the statement's name; the caller then returns
// without reading its arguments.
bool refused_while_printing(Interpreter& in, std::string_view name)
{
    if (!ui(in).print_mode)
        return false;
    ReportError(in, 221, name);
    return true;
}

// Gives the handles back in the order GDI needs: the DC's former bitmap goes back in first,
// because a bitmap still selected into a DC cannot be deleted. All handles end at 0, so a second
// call does nothing.
void delete_memory_bitmap(Interpreter& in)
{
    MemoryBitmap& m = in.module<MemoryBitmap>();
    Gdi& g = gdi_of(in);
    if (m.dc) {
        if (m.previous)
            g.SelectObject(m.dc, m.previous);
        g.DeleteDC(m.dc);
    }
    if (m.bitmap)
        g.DeleteObject(m.bitmap);
    m.dc = m.bitmap = m.previous = 0;
}

// A picture drawn on the page: at ten times the window coordinates, the mode unused on paper.
void print_picture(Interpreter& in, const DibImage& image, int x, int y, int w, int h)
{
    // -1 stands for the picture's own size; load_and_draw passes it for LOADBMP, which has no size
    // arguments.
    if (w == -1)
        w = image.info.width;
    if (h == -1)
        h = image.info.height;
    const Bitmap& p = image.pixels;
    gdi_of(in).StretchDIBits(ui(in).window_dc, PrintCoordinate(x), PrintCoordinate(y), PrintCoordinate(w),
        PrintCoordinate(h), 0, 0, p.width(), p.height(), p, rop::srccopy);
}

// LOADSIZEDBMP and LOADBMP: `sized` stretches to w x h, otherwise the picture keeps its size.
void load_and_draw(Interpreter& in, bool sized)
{
    in.handled = true;
    if (!window_required(in))
        return;
    // LOADSIZEDBMP reads file,x,y-w,h;mode and LOADBMP file,x,y;mode. Separate statements keep the
    // order, since each scan goes on where the last one stopped.
    const Text file = scan_file(in, ',');
    const int x = scan_int(in, ',');
    int y = 0, w = -1, h = -1;
    if (sized) {
        y = scan_int(in, '-');
        w = scan_int(in, ',');
        h = scan_int(in, ';');
    } else {
        y = scan_int(in, ';');
    }
    const int mode = scan_int(in, sep_rest);
    auto image = LoadBitmapFile(in, file.view());
    if (!image) {
        ReportWarning(in, 228, file.view());
        return;
    }
    UiState& u = ui(in);
    // Printing returns before a GDI object is made, so this path has nothing to free.
    if (u.print_mode) {
        print_picture(in, *image, x, y, w, h);
        return;
    }
    Gdi& g = gdi_of(in);
    const int pw = image->info.width, ph = image->info.height;
    const std::uint16_t bitmap = g.create_bitmap(std::move(image->pixels), image->info.bits_per_pixel);
    const std::uint16_t memory = g.CreateCompatibleDC(u.window_dc);
    const std::uint16_t old = g.SelectObject(memory, bitmap);
    g.SetStretchBltMode(memory, coloroncolor);
    const std::uint32_t rop = RasterOp(mode);
    if (sized) {
        // The shadow takes the picture, and the window shows the shadow's result: what lies
        // over the window or off the screen does not get into the picture.
        const int previous = g.SetStretchBltMode(u.shadow_dc, coloroncolor);
        g.StretchBlt(u.shadow_dc, x, y, w, h, memory, 0, 0, pw, ph, rop);
        g.SetStretchBltMode(u.shadow_dc, previous);
        // A negative size makes StretchBlt draw to the left of x or above y, while this BitBlt is
        // given the top left corner and positive sizes: x = 100 and w = -40 give left 60 and width
        // 40.
        const int left = std::min(x, x + w), top = std::min(y, y + h);
        g.BitBlt(u.window_dc, left, top, std::abs(w), std::abs(h), u.shadow_dc, left, top, rop::srccopy);
    } else {
        g.BitBlt(u.window_dc, x, y, pw, ph, memory, 0, 0, rop);
        g.BitBlt(u.shadow_dc, x, y, pw, ph, memory, 0, 0, rop);
    }
    if (old)
        g.SelectObject(memory, old);
    g.DeleteDC(memory);
    g.DeleteObject(bitmap);
}

void st_loadsizedbmp(Interpreter& in) { load_and_draw(in, true); }
void st_loadbmp(Interpreter& in) { load_and_draw(in, false); }

void st_mloadbmp(Interpreter& in)
{
    in.handled = true;
    if (refused_while_printing(in, "MLOADBMP") || !window_required(in))
        return;
    // The former picture goes before the new file is read, so a failed load leaves no memory
    // bitmap, and MCOPYBMP then draws nothing.
    delete_memory_bitmap(in);
    const Text file = scan_file(in, sep_rest);
    auto image = LoadBitmapFile(in, file.view());
    if (!image) {
        ReportWarning(in, 228, file.view());
        return;
    }
    Gdi& g = gdi_of(in);
    MemoryBitmap& m = in.module<MemoryBitmap>();
    m.bitmap = g.create_bitmap(std::move(image->pixels), image->info.bits_per_pixel);
    m.dc = g.CreateCompatibleDC(ui(in).window_dc);
    // The bitmap stays selected between statements, so MCOPYBMP can copy straight from m.dc.
    m.previous = g.SelectObject(m.dc, m.bitmap);
}

struct CopyArgs {
    int x1, y1, w, h, x2, y2, mode;
};

// Reads x1,y1-w,h>x2,y2;mode: with "0,0-32,32>100,50" in front of the mode, the 32 x 32 area at
// 0,0 goes to 100,50.
CopyArgs scan_copy(Interpreter& in)
{
    CopyArgs a{};
    a.x1 = scan_int(in, ',');
    a.y1 = scan_int(in, '-');
    a.w = scan_int(in, ',');
    a.h = scan_int(in, '>');
    a.x2 = scan_int(in, ',');
    a.y2 = scan_int(in, ';');
    a.mode = scan_int(in, sep_rest);
    return a;
}

void st_mcopybmp(Interpreter& in)
{
    in.handled = true;
    if (refused_while_printing(in, "MCOPYBMP") || !window_required(in))
        return;
    const CopyArgs a = scan_copy(in);
    const MemoryBitmap& m = in.module<MemoryBitmap>();
    if (!m.dc)
        return;
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    g.BitBlt(u.window_dc, a.x2, a.y2, a.w, a.h, m.dc, a.x1, a.y1, RasterOp(a.mode));
    g.BitBlt(u.shadow_dc, a.x2, a.y2, a.w, a.h, m.dc, a.x1, a.y1, RasterOp(a.mode));
}

void st_copydbmp(Interpreter& in)
{
    in.handled = true;
    if (refused_while_printing(in, "COPYDBMP") || !window_required(in))
        return;
    const CopyArgs a = scan_copy(in);
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    // Each surface is copied from itself, so what covers the window on the screen does not reach
    // the shadow.
    g.BitBlt(u.window_dc, a.x2, a.y2, a.w, a.h, u.window_dc, a.x1, a.y1, RasterOp(a.mode));
    g.BitBlt(u.shadow_dc, a.x2, a.y2, a.w, a.h, u.shadow_dc, a.x1, a.y1, RasterOp(a.mode));
}

void st_copysizedbmp(Interpreter& in)
{
    in.handled = true;
    if (refused_while_printing(in, "COPYSIZEDBMP") || !window_required(in))
        return;
    // The form is x1,y1-w1,h1>x2,y2-w2,h2;mode. Declarators of one declaration are evaluated from
    // left to right, which the scanning relies on.
    const int x1 = scan_int(in, ','), y1 = scan_int(in, '-'), w1 = scan_int(in, ','), h1 = scan_int(in, '>');
    const int x2 = scan_int(in, ','), y2 = scan_int(in, '-'), w2 = scan_int(in, ','), h2 = scan_int(in, ';');
    const int mode = scan_int(in, sep_rest);
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    // Shadow onto shadow, then the window shows the result.
    const int previous = g.SetStretchBltMode(u.shadow_dc, coloroncolor);
    g.StretchBlt(u.shadow_dc, x2, y2, w2, h2, u.shadow_dc, x1, y1, w1, h1, RasterOp(mode));
    g.SetStretchBltMode(u.shadow_dc, previous);
    g.SetStretchBltMode(u.window_dc, coloroncolor);
    g.BitBlt(u.window_dc, std::min(x2, x2 + w2), std::min(y2, y2 + h2), std::abs(w2), std::abs(h2), u.shadow_dc,
        std::min(x2, x2 + w2), std::min(y2, y2 + h2), rop::srccopy);
}

void st_savebmp(Interpreter& in)
{
    in.handled = true;
    if (!window_required(in) || refused_while_printing(in, "SAVEBMP"))
        return;
    const Text file = scan_file(in, ',');
    const int x = scan_int(in, ','), y = scan_int(in, '-'), w = scan_int(in, ','), h = scan_int(in, sep_rest);
    UiState& u = ui(in);
    Gdi& g = gdi_of(in);
    DrawTarget shadow;
    bool saved = false;
    // A width or height of 0 or less, or a shadow DC without a target, skips the writing and ends
    // in warning 229 like a failed save.
    if (w > 0 && h > 0 && g.target_of(u.shadow_dc, shadow)) {
        // The area as the shadow holds it; what lies outside the shadow is black.
        saved = SaveBitmapFile(in, file.view(), *shadow.surface, Rect{x, y, x + w, y + h}.offset(shadow.origin.x, shadow.origin.y));
    }
    if (!saved)
        ReportWarning(in, 229, file.view());
}

// 0 until a picture has been read; ReadSystemVariable carries the value on into the long and
// floating registers.
void sv_bmpwidth(Interpreter& in) { in.reg.integer = in.module<BitmapFileState>().width; }
void sv_bmpheight(Interpreter& in) { in.reg.integer = in.module<BitmapFileState>().height; }
void sv_bmpcolors(Interpreter& in) { in.reg.long_int = in.module<BitmapFileState>().colours; }

} // namespace

void MemoryBitmap::on_end(Interpreter& in, int) { delete_memory_bitmap(in); }

void register_bitmap_handlers(HandlerTables& t)
{
    // The index is the token byte; 185, 186 and 189 match the names in the system-variable table.
    t.statements[157] = st_loadsizedbmp;
    t.statements[158] = st_loadbmp;
    t.statements[126] = st_mloadbmp;
    t.statements[125] = st_mcopybmp;
    t.statements[160] = st_copydbmp;
    t.statements[161] = st_copysizedbmp;
    t.statements[159] = st_savebmp;
    t.system_variables[185] = sv_bmpwidth;
    t.system_variables[186] = sv_bmpheight;
    t.system_variables[189] = sv_bmpcolors;
}

} // namespace zorv
