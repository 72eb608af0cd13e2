#include "functions/declared_functions.h"

#include "core/errors.h"
#include "core/statement_table.h"

namespace zorv {

void CallDeclaredFunction(Interpreter& in)
{
    int line = in.args.size() >= 2 ? in.args[0] + 256 * in.args[1] : 0;
    in.args.drop_front(2);
    if (line < 1 || line > in.program.line_count()
        || in.program.token(line) != stmt::declaration) {
        ReportError(in, 101, "");
        return;
    }
    ReportNotAvailable(in, "Funktion", "(deklariert)");
}

} // namespace zorv
