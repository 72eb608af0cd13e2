/*
 * Lets a program switch dialogs and controls to a sculpted look through a table of exported
 * functions that two built-in modules share. A call is looked up by name in the table, and the
 * function found reads its arguments from the parameter block and acts on the window manager or
 * the GDI. The modules hold one common state, the registered tasks, so a registration made through
 * one name counts under the other. Registration has to come first for automatic sculpting:
 * auto_subclass fails while no task is registered, and removing the last task clears the flag it
 * set.
 */
#include "platform/user/sculpted_look.h"

#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/classic_colours.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/window_manager.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zorv {

namespace {

// What both names of the library share: the tasks registered with it.
struct SculptedLookState {
    // A multiset, so a task that registers twice must unregister twice before its last entry is
    // gone.
    std::multiset<std::uint16_t> tasks;
};

class SculptedLookModule final : public BuiltinModule {
public:
    SculptedLookModule(std::string name, std::shared_ptr<SculptedLookState> state)
        : m_name(std::move(name)), m_state(std::move(state)) {}
    std::string_view name() const override { return m_name; }
    // The untyped address is that of the table entry itself, so null means the name is not
    // exported.
    const void* find_export(std::string_view export_name) const override { return callable_export(export_name); }
    const BuiltinExport* callable_export(std::string_view export_name) const override;
    SculptedLookState& state() const { return *m_state; }

private:
    std::string m_name;
    std::shared_ptr<SculptedLookState> m_state;
};

// The cast relies on the entry that add_sculpted_look_modules makes under this name, so the
// modules must be in the table before an export runs. Either name would lead to the same state.
SculptedLookState& state_of(Platform& p)
{
    return static_cast<SculptedLookModule*>(p.modules().find("CTL3DV2"))->state();
}

std::uint32_t boolean(bool b) { return b ? 1u : 0u; }

std::uint32_t register_task(Platform& p, const ParameterBlock& a)
{
    state_of(p).tasks.insert(a.word(1));
    return 1;
}

// The last task to leave switches the look off for dialogs made from then on.
std::uint32_t unregister_task(Platform& p, const ParameterBlock& a)
{
    auto& tasks = state_of(p).tasks;
    const auto it = tasks.find(a.word(1));
    if (it == tasks.end())
        return 0;
    // Erasing through the iterator takes out one entry. Erasing by value would drop every
    // registration of the task at once.
    tasks.erase(it);
    if (tasks.empty())
        p.user().sculpt_dialogs = false;
    return 1;
}

std::uint32_t get_version(Platform&, const ParameterBlock&) { return ctl3d_version; }

// Sculpted drawing needs a registered task.
std::uint32_t enabled(Platform& p, const ParameterBlock&) { return boolean(!state_of(p).tasks.empty()); }

std::uint32_t auto_subclass(Platform& p, const ParameterBlock&)
{
    if (state_of(p).tasks.empty())
        return 0;
    p.user().sculpt_dialogs = true;
    return 1;
}

// Serves both the plain and the EX export. The EX form's extra argument is not read.
std::uint32_t subclass_dialog(Platform& p, const ParameterBlock& a)
{
    if (!p.user().IsWindow(a.word(1)))
        return 0;
    sculpt_dialog(p.user(), a.word(1));
    return 1;
}

std::uint32_t subclass_control(Platform& p, const ParameterBlock& a)
{
    Window* w = p.user().find(a.word(1));
    if (!w)
        return 0;
    w->sculpted = true;
    // Setting the flag draws nothing, so the control is invalidated, background included, to show
    // the new look.
    p.user().InvalidateRect(a.word(1), nullptr, true);
    return 1;
}

// CTL3DCTLCOLOREX(message, DC, lParam): for WM_CTLCOLOR the light grey of the faces (with
// the DC's colours set) for everything but edit fields and list boxes, which keep the
// caller's colours (0).
std::uint32_t control_colours(Platform& p, const ParameterBlock& a)
{
    if (a.word(1) != wm::ctlcolor)
        return 0;
    // For WM_CTLCOLOR the high word of lParam is the kind of control and the low word its window:
    // 0x00021234 gives kind 2.
    const std::uint16_t kind = static_cast<std::uint16_t>(a.dword(3) >> 16);
    if (kind == ctlcolor::edit || kind == ctlcolor::listbox)
        return 0;
    Gdi& gdi = p.gdi();
    gdi.SetTextColor(a.word(2), classic::black);
    gdi.SetBkColor(a.word(2), classic::light_grey);
    return gdi.GetStockObject(stock::ltgray_brush);
}

// The system colours changed: every sculpted window is drawn again.
std::uint32_t colour_change(Platform& p, const ParameterBlock&)
{
    WindowManager& user = p.user();
    // The list grows while it is walked: each window appends its children, so the whole tree is
    // reached level by level. The loop counts by index because push_back may invalidate iterators.
    std::vector<std::uint16_t> order = user.children(0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Window* w = user.find(order[i]);
        if (w && w->sculpted)
            user.InvalidateRect(order[i], nullptr, true);
        for (std::uint16_t c : user.children(order[i]))
            order.push_back(c);
    }
    return 1;
}

// CTL3DDLGFRAMEPAINT(window, message, wParam, lParam): the default handling, then the
// dialog's frame in the sculpted look.
std::uint32_t dialog_frame_paint(Platform& p, const ParameterBlock& a)
{
    WindowManager& user = p.user();
    // The default handling goes first so that the sculpted frame ends up on top. It may also
    // destroy the window, which is why the window is looked up only afterwards.
    const std::int32_t result = user.DefWindowProc(a.word(1), a.word(2), a.word(3), static_cast<std::int32_t>(a.dword(4)));
    if (Window* w = user.find(a.word(1))) {
        w->sculpted = true;
        user.draw_frame(a.word(1));
    }
    return static_cast<std::uint32_t>(result);
}

// In the second field % stands for an argument read as a word and & for one read as a dword.
// Indexes count arguments from 1, so the last one of "%%&" is a.dword(3).
const BuiltinExport sculpted_look_exports[] = {
        {"CTL3DREGISTER", "%", register_task},
        {"CTL3DUNREGISTER", "%", unregister_task},
        {"CTL3DGETVER", "", get_version},
        {"CTL3DENABLED", "", enabled},
        {"CTL3DAUTOSUBCLASS", "%", auto_subclass},
        {"CTL3DSUBCLASSDLG", "%%", subclass_dialog},
        {"CTL3DSUBCLASSDLGEX", "%&", subclass_dialog},
        {"CTL3DSUBCLASSCTL", "%", subclass_control},
        {"CTL3DCTLCOLOREX", "%%&", control_colours},
        {"CTL3DCOLORCHANGE", "", colour_change},
        {"CTL3DDLGFRAMEPAINT", "%%%&", dialog_frame_paint},
};

const BuiltinExport* SculptedLookModule::callable_export(std::string_view export_name) const
{
    for (const BuiltinExport& e : sculpted_look_exports)
        if (same_ascii_name(e.name, export_name))
            return &e;
    return nullptr;
}

} // namespace

void add_sculpted_look_modules(ModuleTable& table)
{
    auto shared = std::make_shared<SculptedLookState>();
    // This name must stay in the table, because state_of finds the shared state through it.
    table.add(std::make_unique<SculptedLookModule>("CTL3DV2", shared));
    table.add(std::make_unique<SculptedLookModule>("CTL3D", shared));
}

} // namespace zorv
