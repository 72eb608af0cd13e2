#pragma once
// The "LISTBOX" control: a list of texts in rows (or columns), sorted or in the order given,
// with one selected entry or many, scrolled by the window's own scroll bars, used with the
// mouse and the keyboard, and spoken to with the LB_ messages of the 16-bit window system.
// The combo box keeps its list in one of these and uses the calls below directly.

#include "platform/user/controls/control.h"
#include "platform/user/controls/string_list.h"

#include <vector>

namespace zorv {

class ControlPainter;

// The frame of a control with WS_BORDER, drawn on its window DC: a black line, and in the
// three-dimensional look the sunken edge, whose inner ring lies on the outer pixels of the
// client area. Drawn after the client area.
void paint_control_border(WindowManager& user, std::uint16_t window);
// The client area less that inner ring: what the control draws its contents in.
Rect control_inside(WindowManager& user, std::uint16_t window);

class ListBox : public Control {
public:
    ListBox(WindowManager& user, std::uint16_t window);
    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override;

    const StringList& entries() const { return m_list; }
    int count() const { return m_list.count(); }
    // The selected entry of a single-selection list (-1 for none).
    int current() const { return m_current; }
    int caret() const { return m_caret; }
    // Selects `index` alone (-1: nothing), moves the caret there and scrolls it into view;
    // without a parent notification.
    void set_current(int index);
    // The entry at a point of the client area; -1 outside every entry.
    int entry_at(Point client) const;
    int item_height() const { return m_item_height; }
    // The rows the client area shows whole (at least 1).
    int visible_rows() const;

private:
    bool multiple() const;
    bool extended() const;
    bool is_selected(int index) const;
    int rows_per_column() const { return visible_rows(); }
    // The columns that fit whole (at least 1), and those that show at all, the last perhaps
    // in part.
    int columns_shown() const;
    int columns_in_view() const;
    Rect entry_rect(int index) const;
    Rect client() const;

    int add(std::string_view text, int index);
    int remove(int index);
    void reset();
    int list_directory(std::string_view pattern, std::uint16_t attributes);

    void set_top(int index);
    void ensure_visible(int index);
    int max_top() const;
    void update_scroll_bars();
    void scroll(int bar, std::uint16_t request, int thumb);
    void changed();
    // Invalidates the list unless WM_SETREDRAW (or LBS_NOREDRAW) holds the drawing back.
    void repaint()
    {
        if (m_redraw)
            invalidate();
    }
    void notify_selection() { if (style() & lbs::notify) notify(lbn::selchange); }

    // Moves the caret as a key or the mouse does, selecting as the kind of list wants.
    void move_to(int index, bool shift, bool ctrl);
    void select_range(int from, int to, bool select);
    void on_key(std::uint16_t key);
    void on_char(std::uint8_t c);
    void on_button(Point p, bool double_click);
    void on_drag(Point p);

    void measure();
    void fit_rows();
    int tab_stop_after(int x) const;
    void draw_entry_text(ControlPainter& p, int x, int y, std::string_view text, Colour c, bool greyed);
    void paint();

    StringList m_list;
    int m_current = -1;     // single selection
    int m_caret = 0;        // the entry with the focus frame
    int m_anchor = 0;       // where an extended selection grows from
    int m_top = 0;
    int m_item_height = 16;
    int m_column_width = 0; // 0: the default of 15 average characters
    int m_extent = 0;       // horizontal extent in pixels
    int m_x_offset = 0;     // horizontal scroll in pixels
    int m_char_width = 8;   // average character width of the system font: dialog units
    std::vector<int> m_tab_stops; // pixels; empty: every 32 dialog units
    bool m_redraw = true;
    bool m_tracking = false;
    bool m_drag_select = true; // a drag in a multiple-selection list selects (or clears)
    std::uint32_t m_bars = 0;  // the scroll bars the style asked for
    bool m_setting_bars = false; // in update_scroll_bars
};

} // namespace zorv
