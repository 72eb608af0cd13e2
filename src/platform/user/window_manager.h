#pragma once
// USER: window classes, windows with 16-bit handles, parent and child, Z order, the message
// queue, painting, focus and activation, carets, cursors and the keyboard state. One thread
// owns everything; window procedures run synchronously inside SendMessage, DispatchMessage
// and the calls that send messages.

#include "platform/gdi/gdi.h"
#include "platform/user/directory_listing.h"
#include "platform/user/icons.h"
#include "platform/user/messages.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class Clipboard;
class Control;
class GlobalMemory;
class OemCodePage;
struct DialogState;

using WindowProc = std::function<std::int32_t(std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)>;

struct Message {
    std::uint16_t window = 0;
    std::uint16_t message = 0;
    std::uint16_t wparam = 0;
    std::int32_t lparam = 0;
    Point point; // screen position of the mouse when the message was queued
};

struct WindowClass {
    std::string name; // compared without regard to case
    std::uint16_t style = 0;
    WindowProc proc;
    std::uint16_t icon = 0;
    std::uint16_t cursor = 0;
    std::uint16_t background = 0; // a brush, 0 for none
    int window_bytes = 0;         // the extra bytes of each window (GetWindowWord and kin)
};

inline constexpr std::uint16_t cs_owndc = 0x0020;
inline constexpr std::uint16_t cs_dblclks = 0x0008;

// Predefined pointers.
namespace idc {
inline constexpr std::uint16_t arrow = 32512;
inline constexpr std::uint16_t ibeam = 32513;
} // namespace idc

// Non-client hit-test codes.
namespace ht {
inline constexpr int transparent = -1;
inline constexpr int nowhere = 0;
inline constexpr int client = 1;
inline constexpr int caption = 2;
inline constexpr int sysmenu = 3;
inline constexpr int menu = 5;
inline constexpr int hscroll = 6;
inline constexpr int vscroll = 7;
inline constexpr int minbutton = 8;
inline constexpr int maxbutton = 9;
inline constexpr int border = 18;
} // namespace ht

// GetWindow's relations.
namespace gw {
inline constexpr unsigned hwndfirst = 0;
inline constexpr unsigned hwndlast = 1;
inline constexpr unsigned hwndnext = 2;
inline constexpr unsigned hwndprev = 3;
inline constexpr unsigned owner = 4;
inline constexpr unsigned child = 5;
} // namespace gw

// SetWindowPos's places in the Z order besides a window to go below.
inline constexpr std::uint16_t hwnd_top = 0;
inline constexpr std::uint16_t hwnd_bottom = 1;

// The frame metrics of the classic look.
namespace metrics {
inline constexpr int border = 1;
inline constexpr int thick_frame = 4;
inline constexpr int dialog_frame = 4;
inline constexpr int caption = 19; // without the line below it
inline constexpr int menu = 18;    // without the line below it
// A window's own scroll bar and a scroll-bar arrow: 17 pixels, of which one overlaps the
// window's border, so the client area loses 16.
inline constexpr int scroll_bar = 17;
} // namespace metrics

// The edges a sizing drag moves.
namespace size_edge {
inline constexpr unsigned left = 1;
inline constexpr unsigned top = 2;
inline constexpr unsigned right = 4;
inline constexpr unsigned bottom = 8;
} // namespace size_edge

// The blank left and right of a menu bar item's text.
inline constexpr int menu_bar_padding = 7;

// The range and position of one of a window's own scroll bars.
struct ScrollState {
    int minimum = 0;
    int maximum = 0;
    int pos = 0;
    // While the mouse holds it: the part pressed (0 none, 1 line up, 2 page up, 3 thumb,
    // 4 page down, 5 line down) and the dragged thumb's edge from the bar's start.
    int pressed = 0;
    std::optional<int> drag_edge;
};

struct Window {
    std::uint16_t handle = 0;
    std::size_t window_class = 0;
    std::string text;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    Rect rect;                  // relative to the parent's client area (screen for top level)
    Rect restored;              // the rectangle before minimising or maximising
    std::uint16_t parent = 0;   // child windows
    std::uint16_t owner = 0;    // owned top-level windows
    std::uint16_t id = 0;       // child windows: the control id
    std::uint16_t menu = 0;     // top-level windows: the menu bar
    std::uint16_t dc = 0;       // the window's own device context
    std::uint16_t icon = 0;
    Region update;              // client coordinates
    bool erase = false;
    bool destroying = false;
    WindowProc proc;            // subclassed procedure; the class's when empty
    std::vector<std::uint8_t> extra;   // the class's window bytes
    std::shared_ptr<Control> control;  // the state of a standard control
    bool sculpted = false;             // drawn in the three-dimensional look
    std::shared_ptr<DialogState> dialog; // the dialog manager's state of a dialog
    ScrollState hscroll, vscroll;      // the bars of WS_HSCROLL and WS_VSCROLL
    std::vector<std::uint16_t> z_children; // the child windows, topmost first
};

// The menus of the window system.
struct MenuItem {
    std::uint16_t flags = 0;
    std::uint16_t id = 0;
    std::uint16_t submenu = 0;
    std::string text;
};
struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Host input, given to the window manager by the backend or by scripted input.
class WindowManager : public DisplaySurface {
public:
    WindowManager(int screen_width, int screen_height);
    ~WindowManager() override;

    Gdi& gdi() { return m_gdi; }
    Bitmap& screen() override
    {
        settle();
        return m_screen;
    }
    // The pixels as they stand, without settling held-back drawing first (for a quick look
    // at the dirty part, never for reading pixels).
    Bitmap& unsettled_screen() { return m_screen; }
    // Everything held back is drawn: the frames, then the client's drawing.
    void settle() override;
    // The client's held-back drawing only (before a DC draws on or reads a bitmap).
    void settle_drawing() override;
    Bitmap& screen_for(const Region& area) override;
    // The frames held back are forgotten (a headless end that nothing looks at).
    void forget_held_frames() { m_held_frames.clear(); }
    // Off: every frame is painted when it is asked for (to compare both ways).
    bool hold_frames = true;
    // Drawing that a client holds back and must do before anything reads or changes pixels or
    // the windows' places: run by settle() (never nested). The console's deferred scrolls.
    std::function<void()> before_drawing;
    bool window_surface(std::uint16_t window, bool whole, Point& origin, Region& visible) override;

    // Classes.
    bool RegisterClass(const WindowClass& window_class);
    const WindowClass* find_class(std::string_view name) const;
    bool GetClassName(std::uint16_t window, std::string& name) const;
    std::uint16_t SetClassWord(std::uint16_t window, int index, std::uint16_t value);

    // Windows. CreateWindow sends WM_NCCREATE / WM_CREATE; 0 when it fails.
    std::uint16_t CreateWindow(std::string_view class_name, std::string_view title,
        std::uint32_t style, int x, int y, int width, int height, std::uint16_t parent,
        std::uint16_t menu_or_id);
    bool DestroyWindow(std::uint16_t window);
    bool IsWindow(std::uint16_t window) const { return find(window) != nullptr; }
    Window* find(std::uint16_t window);
    const Window* find(std::uint16_t window) const;
    std::uint16_t GetDesktopWindow() const { return m_desktop; }
    std::uint16_t GetParent(std::uint16_t window) const;
    std::uint16_t GetNextWindow(std::uint16_t window, bool previous) const;
    // The sibling first, last, next below or above `window` in the Z order, its owner, or
    // its topmost child (gw::); 0 when there is none.
    std::uint16_t GetWindow(std::uint16_t window, unsigned relation) const;
    std::uint16_t GetTopWindow(std::uint16_t parent) const { return GetWindow(parent ? parent : m_desktop, gw::child); }
    // Raises the window to the top of its siblings (a top-level window with the windows it
    // owns, and activated when visible).
    bool BringWindowToTop(std::uint16_t window);
    // Children of `parent` (0: top-level windows), topmost first. A new top-level window
    // starts at the top, a new child at the bottom: a dialog's controls keep the order they
    // were made in.
    std::vector<std::uint16_t> children(std::uint16_t parent) const;
    std::uint16_t child_with_id(std::uint16_t parent, std::uint16_t id) const;

    bool SetWindowPos(std::uint16_t window, std::uint16_t insert_after, int x, int y, int width,
        int height, unsigned flags);
    bool MoveWindow(std::uint16_t window, int x, int y, int width, int height);
    bool ShowWindow(std::uint16_t window, int command);
    bool IsWindowVisible(std::uint16_t window) const;
    bool EnableWindow(std::uint16_t window, bool enable);
    bool IsWindowEnabled(std::uint16_t window) const;
    // A standard control keeps its own text (an edit field its contents, beyond 255
    // characters); every other window its title.
    bool SetWindowText(std::uint16_t window, std::string_view text);
    std::string GetWindowText(std::uint16_t window) const;
    // The window bytes of the class (index 0 and up), and below 0 the fields of the window:
    // -12 the id, -8 the parent, -16 the style, -20 the extended style. 0 for a bad index.
    std::uint16_t GetWindowWord(std::uint16_t window, int index) const;
    std::uint16_t SetWindowWord(std::uint16_t window, int index, std::uint16_t value);
    std::int32_t GetWindowLong(std::uint16_t window, int index) const;
    std::int32_t SetWindowLong(std::uint16_t window, int index, std::int32_t value);
    Control* control_of(std::uint16_t window) const;

    // Scroll bars: `bar` sb::horz / sb::vert are the window's own (WS_HSCROLL / WS_VSCROLL,
    // drawn in its frame), sb::ctl the scroll-bar control that `window` is.
    int SetScrollPos(std::uint16_t window, int bar, int pos, bool redraw);
    int GetScrollPos(std::uint16_t window, int bar) const;
    void SetScrollRange(std::uint16_t window, int bar, int minimum, int maximum, bool redraw);
    void GetScrollRange(std::uint16_t window, int bar, int& minimum, int& maximum) const;
    void ShowScrollBar(std::uint16_t window, int bar, bool show);
    // Where a window's own bar (sb::horz / sb::vert) lies in its window rectangle; empty when
    // the window does not show it.
    Rect scroll_bar_rect(const Window& w, int bar) const;
    // Draws the window's own bars (and the box in the corner between two) in its frame.
    void draw_scroll_bars(std::uint16_t window);
    // The left button pressed on one of the window's own bars at a screen point: tracked
    // until let go, the requests sent to the window (WM_HSCROLL / WM_VSCROLL, lParam's high
    // word 0).
    void track_scroll_bar(std::uint16_t window, int bar, Point screen_point);
    bool GetWindowRect(std::uint16_t window, Rect& rect) const;
    bool GetClientRect(std::uint16_t window, Rect& rect) const;
    bool ClientToScreen(std::uint16_t window, Point& point) const;
    bool ScreenToClient(std::uint16_t window, Point& point) const;
    // The client area's rectangle in the window's own rectangle (0,0 at the window's corner).
    Rect client_area_in_window(const Window& w) const;
    Rect screen_rect(const Window& w) const;
    // The window the mouse is on at a point: the topmost visible window there, its children
    // searched first over its client area, passing over each window that answers
    // WM_NCHITTEST with HTTRANSPARENT; the desktop where there is none.
    std::uint16_t WindowFromPoint(Point screen_point);
    int hit_test(std::uint16_t window, Point screen_point) const;

    // Painting.
    bool InvalidateRect(std::uint16_t window, const Rect* rect, bool erase);
    bool UpdateWindow(std::uint16_t window);
    std::uint16_t BeginPaint(std::uint16_t window, Rect& paint_rect);
    void EndPaint(std::uint16_t window);
    std::uint16_t GetDC(std::uint16_t window);
    std::uint16_t GetWindowDC(std::uint16_t window);
    // Scrolls the client area's pixels on the screen and invalidates what is uncovered.
    bool ScrollWindow(std::uint16_t window, int dx, int dy, const Rect* area);
    // Redraws the frame (caption, borders, menu bar) of a top-level window.
    // The frame, caption and menu bar of a top-level window are held back until something
    // draws on or reads the screen where they lie (in the order asked for; a frame asked for
    // again moves to the end); a child's frame is painted at once.
    void draw_frame(std::uint16_t window);
    void paint_frame(std::uint16_t window);
    // Paints the held-back frames (those that lie in `area`, or all of them).
    void paint_held_frames(const Region* area);
    void DrawMenuBar(std::uint16_t window);

    // Messages.
    std::int32_t SendMessage(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
        std::int32_t lparam);
    bool PostMessage(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
        std::int32_t lparam);
    void PostQuitMessage(int exit_code);
    // Takes the next message (posted and input messages in order, then WM_PAINT for a window
    // that needs painting); false when there is none. Does not wait.
    bool PeekMessage(Message& message, bool remove);
    bool TranslateMessage(const Message& message);
    std::int32_t DispatchMessage(const Message& message);
    std::int32_t DefWindowProc(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
        std::int32_t lparam);
    std::int32_t CallWindowProc(std::uint16_t window, std::uint16_t message,
        std::uint16_t wparam, std::int32_t lparam);
    // Messages whose lParam is a text or a buffer: the text is handed over in a block of
    // global memory (a far pointer, as every sender of such a message gives it) and the
    // answer read back from one. `capacity`: the room the receiver may fill, without the
    // terminating zero; for EM_GETLINE its first word says so, as the message wants.
    std::int32_t send_text(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
        std::string_view text);
    std::int32_t send_for_text(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
        std::size_t capacity, std::string& text);
    // The far-pointer space that texts and buffers of messages live in: the platform's, or
    // one of the window manager's own when it stands alone (tests).
    GlobalMemory& memory();
    void set_memory(GlobalMemory* memory) { m_memory = memory; }
    // The clipboard that edit fields cut, copy and paste through, and the OEM character set
    // of ES_OEMCONVERT: the platform's, or the window manager's own when it stands alone.
    Clipboard& clipboard();
    void set_clipboard(Clipboard* clipboard) { m_clipboard = clipboard; }
    const OemCodePage& oem_code_page();
    void set_oem_code_page(const OemCodePage* oem) { m_oem = oem; }
    bool queue_empty() const { return m_queue.empty() && !needs_paint(); }
    bool needs_paint() const;

    // Focus, activation, capture.
    std::uint16_t SetFocus(std::uint16_t window);
    std::uint16_t GetFocus() const { return m_focus; }
    std::uint16_t SetActiveWindow(std::uint16_t window);
    std::uint16_t GetActiveWindow() const { return m_active; }
    std::uint16_t SetCapture(std::uint16_t window);
    void ReleaseCapture();
    std::uint16_t GetCapture() const { return m_capture; }

    // Carets: the blinking bar of the focused window, drawn by the host over the screen.
    bool CreateCaret(std::uint16_t window, int width, int height);
    bool SetCaretPos(int x, int y);
    bool ShowCaret(std::uint16_t window);
    bool HideCaret(std::uint16_t window);
    bool DestroyCaret();
    // The caret's screen rectangle, when one is shown.
    std::optional<Rect> caret_rect() const;

    // Cursors: predefined ids 32512.. as handles; the host shows the current one.
    std::uint16_t LoadCursor(std::uint16_t id);
    std::uint16_t SetCursor(std::uint16_t cursor);
    // The pointer shown: the sizing arrows over a sizing frame, else the one set.
    std::uint16_t current_cursor() const { return m_frame_cursor ? m_frame_cursor : m_cursor; }
    int ShowCursor(bool show);

    // Keyboard state: bit 0x80 down, bit 0x01 toggled.
    std::int16_t GetKeyState(int vk) const;
    std::int16_t GetAsyncKeyState(int vk) const { return GetKeyState(vk); }
    void set_key_state(std::uint8_t vk, bool down);
    // The whole keyboard state (bit 0x80 down, bit 0x01 toggled), and setting it.
    std::array<std::uint8_t, 256> GetKeyboardState() const { return m_keys; }
    void SetKeyboardState(const std::array<std::uint8_t, 256>& keys) { m_keys = keys; }

    // Input from the host or from scripted input: queued as the messages a real device gives.
    void input_key(std::uint8_t vk, bool down);
    void input_char(std::uint8_t code);
    void input_mouse_move(Point screen_point);
    // button 0 left, 1 right, 2 middle; `double_click` gives the double-click message.
    void input_mouse_button(Point screen_point, int button, bool down, bool double_click = false);
    Point cursor_pos() const { return m_cursor_pos; }
    // A button's release that comes while its press still waits in the queue is held back,
    // with all input after it, until the queue has been emptied once: a program that looks
    // between two passes of its pump sees the button down, however fast the click was.
    // Moves what is held into the queue when the queue is empty (the host's next poll).
    void release_held_input();
    bool input_held() const { return !m_held.empty(); }

    // Icons: handles of 32 x 32 pictures. LoadIcon from module 0 gives the system icons
    // (32512..32516), from the program's module its named icons; 0 when there is none.
    std::uint16_t LoadIcon(std::uint16_t module, std::string_view name);
    std::uint16_t LoadIcon(std::uint16_t module, int id);
    // The icon `index` of an icon file's bytes; 0 when it has none.
    std::uint16_t ExtractIcon(const std::string& file_bytes, int index);
    // Draws the icon's opaque pixels with its top-left corner at x, y of the DC.
    bool DrawIcon(std::uint16_t dc, int x, int y, std::uint16_t icon);
    bool DestroyIcon(std::uint16_t icon);
    const IconImage* icon_of(std::uint16_t icon) const;

    // Menus.
    std::uint16_t CreateMenu();
    std::uint16_t CreatePopupMenu();
    bool DestroyMenu(std::uint16_t menu);
    bool IsMenu(std::uint16_t menu) const { return menu_of(menu) != nullptr; }
    bool AppendMenu(std::uint16_t menu, std::uint16_t flags, std::uint16_t id_or_popup,
        std::string_view text);
    bool InsertMenu(std::uint16_t menu, std::uint16_t position, std::uint16_t flags,
        std::uint16_t id_or_popup, std::string_view text);
    bool RemoveMenu(std::uint16_t menu, std::uint16_t position, std::uint16_t flags);
    int CheckMenuItem(std::uint16_t menu, std::uint16_t id, std::uint16_t flags);
    int EnableMenuItem(std::uint16_t menu, std::uint16_t id, std::uint16_t flags);
    bool SetMenu(std::uint16_t window, std::uint16_t menu);
    std::uint16_t GetMenu(std::uint16_t window) const;
    Menu* menu_of(std::uint16_t menu);
    const Menu* menu_of(std::uint16_t menu) const;
    // Shows a floating menu at a screen point and tracks the mouse and the keyboard until an
    // item is chosen (its command is posted to `owner`) or the menu is dismissed. Returns the
    // command chosen, 0 for none; a handle that is no menu shows nothing.
    std::uint16_t TrackPopupMenu(std::uint16_t menu, Point screen_point, std::uint16_t owner);
    // Tracks the menu bar of `window` from its item `item` (an index among the bar's items):
    // with `open` its drop-down shows at once, otherwise the item is only marked (the Alt key)
    // until Enter or Down opens it. A chosen command is posted to the window.
    void track_menu_bar(std::uint16_t window, int item, bool open);
    // Opens the system menu of a top-level window below its system-menu box and tracks it;
    // the command chosen is posted as WM_SYSCOMMAND.
    void track_system_menu(std::uint16_t window);
    // Lets the person move (`edges` 0) or size the window by the `edges` (size_edge bits)
    // with the arrow keys or the mouse; Enter or a click ends, Escape puts the window back.
    // `drag_from`: the caption or frame is dragged from that screen point, and letting the
    // button go ends.
    void track_move_size(std::uint16_t window, unsigned edges, std::optional<Point> drag_from = std::nullopt);
    // The edges of a sizing frame at a screen point of the window's frame (size_edge bits):
    // near a corner (a caption's height from it) both edges there.
    unsigned frame_edges_at(std::uint16_t window, Point screen_point) const;
    // The index of the bar item at a screen point, or of the item whose mnemonic (the letter
    // after "&") is `letter`; -1 for none.
    int menu_bar_item_at(std::uint16_t window, Point screen_point) const;
    int menu_bar_item_for(std::uint16_t window, char letter) const;
    // The item with command `id` in `menu` or its submenus.
    MenuItem* find_item(std::uint16_t menu, std::uint16_t id);

    // A modal message box of the classic look, drawn by the window system over the screen:
    // caption, icon (by the style's icon bits), the text and the buttons `buttons` (button ids
    // 1..7). Enter takes the focused button (at first `default_button`), Escape the Cancel
    // button (or the only one), Tab and the arrow keys move the focus, a button's letter
    // takes it, and so does a click. Returns the button chosen.
    int message_box(std::string_view text, std::string_view caption, unsigned style,
        const std::vector<int>& buttons, int default_button);

    // Runs whenever a modal loop of the window system (menu tracking, message boxes) has
    // nothing to do: waits for input. Set by the platform; false when no input can come.
    std::function<bool()> wait_for_input;
    // The file system behind LB_DIR, CB_DIR and the dialog directory helpers; set by the
    // platform (empty: those list nothing and fail).
    DirectoryListing directories;
    // New dialogs and their controls take the three-dimensional look (switched on by the
    // three-dimensional controls module).
    bool sculpt_dialogs = false;

    // Screen-wide redraw of a rectangle: desktop, frames and invalidated clients.
    void redraw_screen(const Rect& area);
    std::uint32_t desktop_pixel() const { return m_desktop_pixel; }
    std::uint16_t active_caption_target() const { return m_active; }

private:
    GlobalMemory* m_memory = nullptr;
    std::unique_ptr<GlobalMemory> m_own_memory;
    Clipboard* m_clipboard = nullptr;
    std::unique_ptr<Clipboard> m_own_clipboard;
    const OemCodePage* m_oem = nullptr;
    std::unique_ptr<OemCodePage> m_own_oem;
    std::uint16_t new_handle();
    Region visible_region(const Window& w, bool whole) const;
    void destroy_recursive(std::uint16_t window);
    void activate_top_level(std::uint16_t window);
    std::uint16_t top_level_of(std::uint16_t window) const;
    void move_to_top(std::uint16_t window);
    // The Z order `w` belongs to: its parent's children, or the top-level windows.
    std::vector<std::uint16_t>* sibling_order(const Window& w);
    // Moves a window within its siblings: hwnd_top, hwnd_bottom, or just below a sibling.
    // False when `insert_after` is no sibling of it.
    bool place_in_z_order(std::uint16_t window, std::uint16_t insert_after);
    bool owned_by(std::uint16_t window, std::uint16_t owner) const;
    std::uint16_t mouse_target(Point screen_point, int& hit);
    // The search of WindowFromPoint among `siblings` (topmost first) and their children; 0
    // when none takes the point. `hit` is the found window's answer to WM_NCHITTEST.
    std::uint16_t window_at(std::vector<std::uint16_t> siblings, Point screen_point, int& hit);
    void queue(Message m) { m_queue.push_back(m); }
    std::uint16_t add_menu(bool popup);
    struct PopupResult {
        std::uint16_t chosen = 0;   // the command chosen
        int move = 0;               // in the menu bar: to the item left (-1) or right (+1)
        std::optional<Point> click; // the popup was closed by a click there
        bool double_click = false;  // ... by a double click
    };
    // `bar_window` and `bar_item`: the menu bar the drop-down hangs from (0 for none); moving
    // the mouse onto another of its items closes the drop-down as a click there would.
    PopupResult track_popup(std::uint16_t menu, Point at, bool in_bar, std::uint16_t bar_window = 0,
        int bar_item = -1);
    // Modal menu loops: mouse input goes to the menu wherever the mouse is.
    int m_menu_tracking = 0;
    std::vector<std::function<void()>> m_held;
    std::vector<Rect> menu_bar_layout(const Window& w) const;
    bool m_alt_alone = false; // Alt is down and no other key came since
    bool m_input_alt = false;  // Alt and Ctrl as the input has them, ahead of the queue
    bool m_input_ctrl = false;

    Bitmap m_screen;
    Gdi m_gdi;
    bool m_settling = false;
    std::vector<std::uint16_t> m_held_frames;
    bool m_painting_held_frames = false;
    std::vector<WindowClass> m_classes;
    std::vector<std::optional<Window>> m_windows; // index = handle slot
    std::vector<std::uint16_t> m_top_order;       // top-level windows, topmost first
    std::deque<Message> m_queue;
    std::uint16_t m_desktop = 0;
    std::uint16_t m_focus = 0;
    std::uint16_t m_active = 0;
    std::uint16_t m_capture = 0;
    std::uint16_t m_next_handle_slot = 0;
    std::uint32_t m_desktop_pixel = 0x008080;

    struct Caret {
        std::uint16_t window = 0;
        int width = 0;
        int height = 0;
        Point pos;
        int hide_count = 1;
    } m_caret;
    std::uint16_t m_cursor = 0;
    std::uint16_t m_frame_cursor = 0; // the sizing arrows while the mouse is over a frame
    int m_cursor_count = 0;
    Point m_cursor_pos;
    std::array<std::uint8_t, 256> m_keys{};
    std::uint16_t m_last_click_window = 0;

    std::vector<std::optional<Menu>> m_menus;
    std::vector<std::optional<IconImage>> m_icons;
    std::uint16_t add_icon(std::optional<IconImage> image);
};

} // namespace zorv
