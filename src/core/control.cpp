#include "core/control.h"

#include "core/errors.h"

namespace zorv {

void CallUserProcedure(Interpreter& in)
{
    // FIXME: procedures are not built yet.
    ReportNotAvailable(in, "Befehl", "(Prozeduraufruf)");
}

} // namespace zorv
