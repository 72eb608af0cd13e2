#pragma once
// The main window and its text console: the operations the statements of every subsystem use.

#include "ui/ui_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class WindowManager;
class Gdi;
WindowManager& user_of(Interpreter& in);
Gdi& gdi_of(Interpreter& in);

// Creates the main window with its DCs, shadow bitmap and console when it does not exist.
void EnsureMainWindow(Interpreter& in);
// Writes characters at the console cursor with the current attribute and font.
void ConsoleWrite(Interpreter& in, std::string_view characters);
// Reads an edited line (without the CR LF) of at most capacity - 2 characters.
std::string ConsoleReadLine(Interpreter& in, int capacity = 128);
// Takes the oldest code of the console key buffer, waiting for one.
std::uint8_t ConsoleReadKey(Interpreter& in);
void ClearConsole(Interpreter& in);
// Writes the registers as PRINT writes one item of its list to the console, with what the
// item's separator adds.
void PrintItemToConsole(Interpreter& in);
// True when the writes of a PRINT statement may go to the console as one: headless, with no
// terminal picture and no message to pump between them (the pump would only look for an
// interrupt). CollectPrintItem then appends what PrintItemToConsole would write.
bool ConsoleWritesAtOnce(Interpreter& in);
void CollectPrintItem(Interpreter& in, std::string& text);
// Does the held-back scrolls of the console and draws what was written meanwhile.
void FlushConsole(Interpreter& in);
// Forgets the drawing the console holds back, for an end after which no one looks at the
// surfaces.
void ForgetHeldBackConsoleDrawing(Interpreter& in);
// 1-based; clamped into the console.
void SetConsoleCursor(Interpreter& in, int column, int row);
// Draws text at a 1-based cell without storing it in the console buffer.
void DrawCellText(Interpreter& in, int column, int row, std::string_view text, int count, int font);
// The console's picture on the terminal (--stdio=ansi), begun on first use; null without.
TerminalView* console_terminal(Interpreter& in);
// The console's rows as they stand (Windows-1252), trailing blanks removed.
std::vector<std::string> console_rows(Interpreter& in);
// Recomputes the console's buffer-safe size after the window or the console size changed.
int stock_font_of_console_font(int font);

// The message pump: every queued message, without waiting.
void PumpMessages(Interpreter& in);
// Sleeps until input arrives; when none can come (headless, scripted input used up), the main
// window is closed for the program.
void WaitForInput(Interpreter& in);
// Character recording of the main window and the pseudo characters.
void RecordCharacter(Interpreter& in, std::uint8_t code);
bool KeyAvailable(Interpreter& in);

// Repaints the whole main window from the shadow bitmap (after warning boxes).
void RepaintMainWindow(Interpreter& in);
// Registers the classes of the runtime's windows.
void RegisterRuntimeClasses(Interpreter& in);

} // namespace zorv
