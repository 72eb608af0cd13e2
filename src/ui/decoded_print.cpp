// PRINT to the console from the decoded line: a list of texts, numbers and declared variables,
// each read as its scan reads it and written as the text path writes it.

#include "core/decoded_lines.h"
#include "core/errors.h"
#include "ui/console.h"
#include "ui/ui_handlers.h"
#include "ui/ui_state.h"
#include "values/scanner.h"

#include <string>

namespace zorv {

namespace {

// Items longer than this stay with the text path (a line holds no more in practice).
constexpr std::size_t most_items = 64;

bool run_print(Interpreter& in, DecodedLine& d)
{
    const UiState& u = ui(in);
    // While a print job is open PRINT reports a message; before the main window exists the
    // first write creates it: both through the text path.
    if (u.print_mode || !u.window_created)
        return false;
    for (PlainArgument& a : d.arguments)
        if (!plain_argument_readable(in, a))
            return false; // the scan warns
    // The pump after each write may end the program, which reads the line's windows.
    form_decoded_windows(in);
    in.reg.end_of_list = false;
    if (ConsoleWritesAtOnce(in)) {
        // The items' texts go to the console in one write, which leaves the cells, the
        // cursor and the held-back drawing as the writes one by one do.
        thread_local std::string line;
        line.clear();
        for (PlainArgument& a : d.arguments) {
            read_plain_argument(in, a);
            CollectPrintItem(in, line);
        }
        ConsoleWrite(in, line);
        EndIfInterrupted(in);
        return true;
    }
    for (PlainArgument& a : d.arguments) {
        read_plain_argument(in, a);
        PrintItemToConsole(in);
    }
    return true;
}

} // namespace

void decode_print(Interpreter& in, DecodedLine& d, std::string_view text)
{
    // An empty list and a file channel stay with the text path.
    if (text.empty() || text.front() == '#' || in.handlers.statements[d.token] != st_print)
        return;
    std::size_t offset = 1;
    std::vector<PlainArgument> items;
    for (bool end = false; !end;) {
        PlainArgument a;
        std::size_t consumed = 0;
        // The last item leaves the argument text where it begins.
        if (items.size() == most_items || !plain_argument_at(in, d.line, offset, sep_list, a, consumed) ||
            (consumed == 0 && !a.end_of_list))
            return;
        offset += consumed;
        end = a.end_of_list;
        items.push_back(std::move(a));
    }
    d.arguments = std::move(items);
    d.args_end = static_cast<std::uint16_t>(offset);
    d.run = run_print;
}

} // namespace zorv
