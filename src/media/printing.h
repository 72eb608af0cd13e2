#pragma once
// Print jobs and hard copies: STARTPRINT makes the default printer the target of every drawing
// statement, ENDPRINT finishes the page; SCREENCOPY and WINCOPY print a picture as a document
// of its own. The page is a logical 2:3 area mapped onto 2200 x 3300 dots at 300 dpi (scaled to
// the printer's real resolution).

#include "core/interpreter.h"

#include <array>
#include <cstdint>

namespace zorv {

enum class PrinterObject { pen = 0, brush = 1, font = 2 };

struct PrintState : Module {
    std::uint16_t printer_dc = 0;
    double horizontal_scale = 1.0;
    double vertical_scale = 1.0;
    // Drawing objects made for the printer during the job, and what each displaced there.
    std::array<std::uint16_t, 3> objects{};
    std::array<std::uint16_t, 3> displaced{};
};

inline PrintState& print_state(Interpreter& in) { return in.module<PrintState>(); }

// The printer of "device" in [windows] of WIN.INI (name,driver,port), or 0; sets the scales.
// Always 0 when the run has no default printer (--printer none).
std::uint16_t OpenDefaultPrinter(Interpreter& in);
// MM_ANISOTROPIC: the logical window_width x window_height onto 2200 x 3300 dots at 300 dpi.
void PageMapping(Interpreter& in, std::uint16_t dc, int window_width, int window_height);
// The body of ENDPRINT without its check: the page and the document are finished, the
// printer's objects and DC deleted, and the screen's DCs are the drawing targets again. With
// `report`, a printer that refuses the end gives warning 235; otherwise it is noted on
// standard error only (at the end of the program, when no box may be shown).
void EndPrintJob(Interpreter& in, bool report = true);
// Selects an object made while a print job is open into the printer DC. It replaces the
// printer's earlier object of its kind (deleted then) and is deleted at the end of the job; the
// screen's script objects stay as they are. False when no job is open.
bool SelectPrinterObject(Interpreter& in, PrinterObject kind, std::uint16_t object);
// A coordinate of a drawing statement in print mode: ten times, saturated to 16 bits.
int PrintCoordinate(int value);

// A fresh WIN.INI names the PDF printer as the default printer.
void EnsureDefaultPrinterProfile(class ProfileService& profile);

void register_printing_handlers(HandlerTables& tables);

} // namespace zorv
