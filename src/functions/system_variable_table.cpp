// The system-variable table: every system variable with its token byte (129..195).

#include "functions/system_variable_table.h"

#include <array>

namespace zorv {

namespace {

// Lookup goes by token, so the order of the rows is free. The first character of a name is the
// type character of its value: "&TICKS" is a long, "$CURDRIVE" a text.
constexpr SystemVariableInfo system_variable_rows[] = {
    {129, "%DIALOGRESULT"},
    {130, "%INPUTINT"},
    {131, "&INPUTLONG"},
    {132, "!INPUTFLOAT"},
    {133, "$INPUTTEXT"},
    {134, "%LASTITEM"},
    {135, "$INPUTBOXTEXT"},
    {136, "$CHOSENTEXT"},
    {137, "%MOUSEX"},
    {138, "%MOUSEY"},
    {139, "%MOUSEBUTTON"},
    {140, "%COMMAND"},
    {141, "&MCIERROR"},
    {142, "%WAITEDCHAR"},
    {143, "%LASTKEY"},
    {144, "%WINDOWDC"},
    {145, "%SHADOWDC"},
    {146, "%MAINWINDOW"},
    {147, "%FILEERROR"},
    {148, "%LASTERROR"},
    {149, "$CURDRIVE"},
    {150, "%CHOSENINDEX"},
    {151, "$WINDOWSDIR"},
    {152, "$SYSTEMDIR"},
    {153, "$DOSVERSION"},
    {154, "$WINVERSION"},
    {155, "%WINTOP"},
    {156, "%WINBOTTOM"},
    {157, "%WINLEFT"},
    {158, "%WINRIGHT"},
    {159, "%FOCUS"},
    {160, "&RECCOUNT"},
    {161, "%HEADERLEN"},
    {162, "%RECORDLEN"},
    {163, "&RECORDNO"},
    {164, "%FIELDCOUNT"},
    {165, "$TABLEDATE"},
    {166, "$FIELDTYPE"},
    {167, "%FIELDDECIMALS"},
    {168, "%FIELDLENGTH"},
    {169, "%FIELDNUMBER"},
    {170, "$FIELDNAME"},
    {171, "%DELETED"},
    {172, "%TABLEEND"},
    {173, "%SCREENWIDTH"},
    {174, "%SCREENHEIGHT"},
    {175, "%DESKTOP"},
    {176, "%PARAMCOUNT"},
    {177, "%INPUTSEEN"},
    {178, "%BUTTONDOWN"},
    {184, "&SQLROWS"},
    {185, "%BMPWIDTH"},
    {186, "%BMPHEIGHT"},
    {187, "&ERRORKIND"},
    {188, "%COLORBITS"},
    {189, "&BMPCOLORS"},
    {190, "%SCRIPTFONT"},
    {191, "%LONGNAMESOK"},
    {192, "&TICKS"},
    {193, "&DDEPARTNER"},
    {194, "%HASMEMO"},
    {195, "%TABLEVERSION"},
};
// 195 - 129 + 1 gives 67 tokens, and without the five of 179..183 there are 62. Only the number of
// rows is checked, not that each token occurs once.
static_assert(std::size(system_variable_rows) == 62, "tokens 129..195 less 179..183");

// Runs at compile time and turns the rows into an array indexed by token; entries that no row
// fills stay null pointers.
constexpr std::array<const char*, 256> make_names()
{
    std::array<const char*, 256> names{};
    for (const auto& row : system_variable_rows)
        names[row.token] = row.name;
    return names;
}

constexpr std::array<const char*, 256> system_variable_names = make_names();

} // namespace

// The span refers to the static rows, so it stays valid for the whole run.
std::span<const SystemVariableInfo> system_variable_table() { return system_variable_rows; }

std::string_view system_variable_name(std::uint8_t token)
{
    // 256 entries cover every std::uint8_t value, so the index needs no check: 137 gives
    // "%MOUSEX", 180 a null pointer.
    const char* name = system_variable_names[token];
    // A std::string_view must not be built from a null pointer, so a token without a name gets an
    // empty view.
    return name ? name : std::string_view{};
}

} // namespace zorv
