// The functions that create controls and read and fill them, and the statements that change
// them: buttons, texts, icons, edit fields, list boxes, combo boxes and scroll bars.

#include "platform/platform.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/handle_arguments.h"
#include "ui/drawing.h"
#include "values/item_list.h"
#include "values/scanner.h"

#include <string>

namespace zorv {

namespace {

namespace args = handle_args;

// Creates controls and exchanges values with them, mostly by sending window messages. Functions
// read their arguments in source order, each read naming the character that ends it, with ')' for
// the last, and leave their result in the interpreter's registers. Templates bind a control kind
// or a message number at compile time, so that one body serves many table entries, and
// register_control_functions puts them in place. The item list supplies the text for filling boxes
// and windows, and CONTROLFONT sets a flag that later creations consult.
constexpr std::size_t text_room = 255;

// Separates the cases create_control treats differently: the meaning of the height, the control
// id, the font and the scroll range. The window class alone would not do, as single-line and
// multi-line fields share one.
enum class Kind { button, text, edit, multiedit, list, combo, scroll };

struct ControlKind {
    const char* class_name;
    std::uint32_t style;
    Kind kind;
};

// Parent, caption, x, y, width, height; the new window or 0.
void create_control(Interpreter& in, const ControlKind& k)
{
    // The reads must stay in this order, because each takes its argument from the front of what is
    // left of the source.
    const std::uint16_t parent = args::window(in, ',');
    const Text caption = args::text(in, ',');
    const int x = args::number(in, ',');
    const int y = args::number(in, ',');
    const int width = args::number(in, ',');
    int height = args::number(in, ')');
    std::uint32_t style = k.style;
    // An edit field of height -20 becomes a password field 20 high. Other kinds pass a negative
    // height on unchanged.
    if (height <= 0 && (k.kind == Kind::edit || k.kind == Kind::multiedit)) {
        // A height of 0 or less: a password field, or a multi-line field without a
        // horizontal scroll bar, of the absolute height.
        style = k.kind == Kind::edit ? style | es::password : style & ~ws::hscroll;
        height = -height;
    }
    // The id is taken whether or not the window can be made.
    const std::uint16_t id = k.kind == Kind::text ? 0 : TakeControlId(in);
    WindowManager& w = user_of(in);
    const std::uint16_t window = w.CreateWindow(k.class_name, caption.view(), style, x, y, width,
        height, parent, id);
    // Gives a new scroll bar a range of 0 to 100, which stays in force until SETSCROLLRANGE
    // changes it.
    if (window && k.kind == Kind::scroll)
        w.SetScrollRange(window, sb::ctl, 0, 100, false);
    // Tested before HandOutScriptFont is called, so a font is handed out only when a control will
    // receive it. Scroll bars show no text and are left out. The final 1 asks the control to
    // redraw.
    if (window && k.kind != Kind::scroll && controls(in).control_font)
        w.SendMessage(window, wm::setfont, HandOutScriptFont(in), 1);
    args::integer_result(in, window);
}

// The tables hold functions that take only the interpreter, so the kind has to be a template
// argument. It is passed by reference, which requires constants with static storage like those
// below.
template <const ControlKind& K> void fn_create(Interpreter& in) { create_control(in, K); }

// All button entries share one window class and one Kind; the style alone tells a push button from
// a check box or a group box.
constexpr ControlKind new_button{"BUTTON", 0x50010000, Kind::button};
constexpr ControlKind new_defbutton{"BUTTON", 0x50010001, Kind::button};
constexpr ControlKind new_checkbox{"BUTTON", 0x50010003, Kind::button};
constexpr ControlKind new_radiobutton{"BUTTON", 0x50010009, Kind::button};
constexpr ControlKind new_groupbox{"BUTTON", 0x50030007, Kind::button};
constexpr ControlKind new_static_text{"STATIC", 0x50000000, Kind::text};
constexpr ControlKind new_edit{"EDIT", 0x50810080, Kind::edit};
constexpr ControlKind new_multiedit{"EDIT", 0x50B11144, Kind::multiedit};
constexpr ControlKind new_listbox{"LISTBOX", 0x50B101C1, Kind::list};
// Differs from the plain list box in a single style bit, so the same messages fill and read both.
constexpr ControlKind new_sortedlist{"LISTBOX", 0x50B101C3, Kind::list};
constexpr ControlKind new_combobox{"COMBOBOX", 0x50B10303, Kind::combo};
constexpr ControlKind new_hscroll{"SCROLLBAR", 0x50810000, Kind::scroll};
constexpr ControlKind new_vscroll{"SCROLLBAR", 0x50010001, Kind::scroll};

// Parent, icon name, x, y: a static icon of the program's icon by that name.
void fn_icon(Interpreter& in)
{
    const std::uint16_t parent = args::window(in, ',');
    const Text name = args::text(in, ',');
    const int x = args::number(in, ',');
    const int y = args::number(in, ')');
    // Size and id are all 0: the script gives no size for an icon, and no control id is used up.
    // The name goes in as the window text.
    args::integer_result(in, user_of(in).CreateWindow("STATIC", name.view(), 0x50000003, x, y, 0, 0, parent, 0));
}

void fn_gettext(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    std::string text;
    // WM_GETTEXT counts the terminating zero, so 256 is passed to allow 255 characters.
    user_of(in).send_for_text(window, wm::gettext, text_room + 1, text_room, text);
    args::text_result(in, text);
}

void fn_getcheck(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    args::integer_result(in, user_of(in).SendMessage(window, bm::getcheck, 0, 0));
}

void fn_scrollpos(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    // The low 16 bits are taken as a signed number, so 0xFFFF is returned as -1.
    args::integer_result(in, static_cast<std::int16_t>(user_of(in).GetScrollPos(window, sb::ctl)));
}

// A message with the window and one more number.
template <std::uint16_t Message> void fn_send_index(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    const std::int16_t index = args::number(in, ')');
    // The index travels as an unsigned 16-bit word: -1 is sent as 65535 and not widened to 32
    // bits.
    args::integer_result(in, user_of(in).SendMessage(window, Message, static_cast<std::uint16_t>(index), 0));
}

// A message with only the window.
template <std::uint16_t Message> void fn_send_plain(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    args::integer_result(in, user_of(in).SendMessage(window, Message, 0, 0));
}

// A message with the window and a text.
template <std::uint16_t Message> void fn_send_text(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    const Text text = args::text(in, ')');
    // The function's value is the control's own answer, such as the index of an added string, or a
    // negative code on failure.
    args::integer_result(in, user_of(in).send_text(window, Message, 0, text.view()));
}

// A message with the window, an index and a text.
template <std::uint16_t Message> void fn_send_index_text(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    const std::int16_t index = args::number(in, ',');
    const Text text = args::text(in, ')');
    // The index is converted as in fn_send_index, so -1 again arrives as 65535.
    args::integer_result(in, user_of(in).send_text(window, Message, static_cast<std::uint16_t>(index), text.view()));
}

void fn_boxitem(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    const std::uint16_t index = static_cast<std::uint16_t>(args::number(in, ')'));
    WindowManager& w = user_of(in);
    std::string text;
    // The length is asked for first, so the text is fetched only when it fits. A negative answer
    // means there is no such item, and an item of 300 characters gives an empty text, not its
    // first 255.
    const std::int32_t length = w.SendMessage(window, lb::gettextlen, index, 0);
    if (length >= 0 && length < 256) {
        const std::int32_t n = w.send_for_text(window, lb::gettext, index, text_room, text);
        // A failed read must not leave part of a text behind as the result.
        if (n <= 0)
            text.clear();
    }
    args::text_result(in, text);
}

// Every item of the item list into a list or combo box; the result of the last one, or the
// window argument itself when the list is empty.
template <std::uint16_t Message> void fn_list_to(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    const ItemList& items = item_list(in);
    WindowManager& w = user_of(in);
    // last() is the index of the last item, not a count, hence the inclusive bound. An item the
    // box refuses does not stop the loop; only the final answer is kept.
    for (int i = 0; i <= items.last(); ++i)
        in.reg.long_int = w.send_text(window, Message, 0, items.get(i).view());
    // The number is already in the long register, so only its floating copy and the kind are
    // filled in.
    in.reg.floating = in.reg.long_int;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void fn_listtotext(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    constexpr std::size_t room = 63998;
    const ItemList& items = item_list(in);
    std::string buffer;
    bool complete = true;
    for (int i = 0; i <= items.last(); ++i) {
        const Text item = items.get(i);
        // An item that does not fit is skipped as a whole, and later, shorter ones may still go
        // in: with 63990 characters gathered, one of 10 is left out but one of 5 is added.
        if (buffer.size() + item.size() <= room) {
            buffer.append(item.view());
            buffer.append("\r\n");
        } else {
            complete = false;
        }
    }
    // The window's text is replaced even when items were skipped; the result 0 then tells the
    // script so. An empty list clears the text and returns 1.
    user_of(in).SetWindowText(window, buffer);
    args::integer_result(in, complete ? 1 : 0);
}

void fn_editline(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    const std::uint16_t line = static_cast<std::uint16_t>(args::number(in, ')'));
    std::string text;
    // EM_GETLINE counts lines from 0. An empty line and a line that does not exist both give an
    // empty text, so a script cannot tell them apart by this result.
    if (user_of(in).send_for_text(window, em::getline, line, text_room, text) <= 0)
        text.clear();
    args::text_result(in, text);
}

void st_setcheck(Interpreter& in)
{
    in.handled = true;
    const std::uint16_t window = args::window(in, ',');
    ScanArgument(in, ' ', kind_any);
    // Any value but 0 checks the box. The long register is tested, so 65536 counts as set although
    // its low 16 bits are 0.
    const bool check = in.reg.long_int != 0;
    user_of(in).SendMessage(window, bm::setcheck, check ? 1 : 0, 0);
}

void st_setscrollpos(Interpreter& in)
{
    in.handled = true;
    const std::uint16_t window = args::window(in, ',');
    ScanArgument(in, ' ', kind_any);
    const int pos = in.reg.integer;
    // The last argument asks for the bar to be redrawn, so the new position shows at once.
    user_of(in).SetScrollPos(window, sb::ctl, pos, true);
}

void st_setscrollrange(Interpreter& in)
{
    in.handled = true;
    const std::uint16_t window = args::window(in, ',');
    // Has to be kept in a local, as scanning the maximum writes to the same registers.
    const int minimum = args::number(in, ',');
    ScanArgument(in, ' ', kind_any);
    const int maximum = in.reg.integer;
    user_of(in).SetScrollRange(window, sb::ctl, minimum, maximum, true);
}

void st_controlfont(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ' ', kind_any);
    // Controls that already exist keep their font, since the flag is read only when one is
    // created.
    controls(in).control_font = in.reg.long_int != 0;
}

} // namespace

// The numbers are the positions under which the interpreter finds each handler, so they must agree
// with its numbering of functions and statements. Statements have a table of their own.
void register_control_functions(HandlerTables& t)
{
    t.functions[238] = fn_create<new_button>;
    t.functions[239] = fn_create<new_defbutton>;
    t.functions[240] = fn_create<new_checkbox>;
    t.functions[241] = fn_create<new_radiobutton>;
    t.functions[242] = fn_create<new_groupbox>;
    t.functions[243] = fn_create<new_static_text>;
    t.functions[244] = fn_icon;
    t.functions[245] = fn_create<new_edit>;
    t.functions[117] = fn_create<new_multiedit>;
    t.functions[116] = fn_create<new_listbox>;
    t.functions[115] = fn_create<new_sortedlist>;
    t.functions[114] = fn_create<new_combobox>;
    t.functions[80] = fn_create<new_hscroll>;
    t.functions[81] = fn_create<new_vscroll>;
    t.functions[248] = fn_gettext;
    t.functions[249] = fn_getcheck;
    t.functions[82] = fn_scrollpos;
    // List boxes and combo boxes use different message numbers for the same operation, so each
    // needs its own instance of the template.
    t.functions[113] = fn_send_text<lb::addstring>;
    t.functions[111] = fn_send_index_text<lb::insertstring>;
    t.functions[112] = fn_send_index_text<lb::selectstring>;
    t.functions[106] = fn_send_index<lb::deletestring>;
    t.functions[108] = fn_send_plain<lb::getcount>;
    t.functions[109] = fn_send_plain<lb::getcursel>;
    t.functions[110] = fn_boxitem;
    t.functions[102] = fn_send_text<cb::addstring>;
    t.functions[107] = fn_send_index<cb::deletestring>;
    t.functions[101] = fn_list_to<lb::addstring>;
    t.functions[100] = fn_list_to<cb::addstring>;
    t.functions[103] = fn_listtotext;
    t.functions[105] = fn_send_plain<em::getlinecount>;
    t.functions[104] = fn_editline;
    t.statements[251] = st_setcheck;
    t.statements[91] = st_setscrollpos;
    t.statements[92] = st_setscrollrange;
    t.statements[118] = st_controlfont;
}

} // namespace zorv
