// The look of the list box and the combo box, flat and three-dimensional: entries, the
// selection in the highlight colours, the focus frame, tab stops, disabled controls, the
// field with its button, and the dropped list. Compared with reference PNGs in golden/ (a
// missing one is written as a candidate, to be looked at before it is committed).

#include "list_controls_support.h"
#include "support/golden_picture.h"


namespace zorv::test {
namespace {

class ListControlsLook : public ListControls, public ::testing::WithParamInterface<bool> {
protected:
    std::uint16_t control(std::string_view cls, std::uint32_t style, int x, int y, int w, int h,
        std::uint16_t id, std::initializer_list<const char*> entries)
    {
        const std::uint16_t c = make(cls, style, x, y, w, h, id);
        wm_.find(c)->sculpted = GetParam();
        for (const char* e : entries)
            wm_.send_text(c, cls == "LISTBOX" ? lb::addstring : cb::addstring, 0, e);
        return c;
    }
    std::string suffix() const { return GetParam() ? "_sculpted.png" : "_flat.png"; }
};

INSTANTIATE_TEST_SUITE_P(Looks, ListControlsLook, testing::Values(false, true),
    [](const auto& info) { return info.param ? "sculpted" : "flat"; });

constexpr std::uint32_t list_style = ws::border | ws::vscroll | lbs::notify | lbs::hasstrings | lbs::usetabstops;
constexpr std::uint32_t combo_style = ws::border | ws::vscroll | cbs::dropdownlist | cbs::sort | cbs::hasstrings;

TEST_P(ListControlsLook, ListBoxes)
{
    const std::uint16_t normal = control("LISTBOX", list_style | lbs::sort, 10, 30, 100, 86, 1,
        {"Kirsche", "Apfel", "Birne", "Dattel", "Feige", "Erdbeere", "Gurke"});
    const std::uint16_t focused = control("LISTBOX", list_style, 120, 30, 100, 86, 2,
        {"eins", "zwei", "drei"});
    const std::uint16_t disabled = control("LISTBOX", list_style, 230, 30, 100, 86, 3, {"aus", "grau"});
    const std::uint16_t multi = control("LISTBOX", list_style | lbs::multiplesel, 10, 130, 200, 70, 4,
        {"Name\tWert", "Breite\t120", "H\xF6he\t86"});
    send(normal, lb::setcursel, 1);
    send(focused, lb::setcursel, 1);
    send(disabled, lb::setcursel, 0);
    send(multi, lb::selitemrange, 1, (2 << 16) | 1);
    wm_.EnableWindow(disabled, false);
    wm_.SetFocus(focused);
    drain();
    expect_picture(wm_.screen(), "list_box" + suffix());
}

// Every column shows its entries, the last one cut off at the right edge too.
TEST_P(ListControlsLook, MultiColumnListBox)
{
    const std::uint16_t list = control("LISTBOX", ws::border | ws::hscroll | lbs::multicolumn | lbs::hasstrings | lbs::sort,
        10, 30, 170, 86, 1, {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September",
            "Oktober", "November", "Dezember"});
    send(list, lb::setcolumnwidth, 70);
    send(list, lb::setcursel, 5);
    wm_.SetFocus(list);
    drain();
    Rect r;
    wm_.GetWindowRect(list, r);
    expect_picture(wm_.screen(), Rect{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4}, "list_box_columns" + suffix());
}

TEST_P(ListControlsLook, ComboBoxes)
{
    const std::uint16_t normal = control("COMBOBOX", combo_style, 10, 30, 100, 100, 1, {"Apfel", "Birne"});
    const std::uint16_t focused = control("COMBOBOX", combo_style, 120, 30, 100, 100, 2, {"eins", "zwei"});
    const std::uint16_t disabled = control("COMBOBOX", combo_style, 230, 30, 100, 100, 3, {"grau"});
    const std::uint16_t dropped = control("COMBOBOX", combo_style, 10, 120, 140, 90, 4,
        {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"});
    const std::uint16_t editable = control("COMBOBOX", ws::border | cbs::dropdown | cbs::hasstrings, 200, 130,
        130, 80, 5, {"eins"});
    wm_.SetWindowText(editable, "frei getippt");
    send(normal, cb::setcursel, 0);
    send(focused, cb::setcursel, 1);
    send(disabled, cb::setcursel, 0);
    send(dropped, cb::setcursel, 2);
    wm_.EnableWindow(disabled, false);
    wm_.SetFocus(focused);
    send(dropped, cb::showdropdown, 1);
    drain();
    expect_picture(wm_.screen(), "combo_box" + suffix());
}

} // namespace
} // namespace zorv::test
