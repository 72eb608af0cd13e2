// The message box as the window system draws it: a modal box over the screen in the classic
// look, with its own keyboard and mouse loop.

#include "platform/user/classic_colours.h"
#include "platform/user/window_manager.h"

#include <algorithm>

namespace zorv {

namespace {

using namespace classic;
constexpr Colour caption_colour = active_caption;

constexpr int button_width = 78;
constexpr int button_height = 26;
constexpr int button_gap = 12;
constexpr int margin = 16;

// The '&' marks the letter that answers the box from the keyboard. The labels of 1 and 2 have
// none, so these buttons are reached by Return, Escape, focus or mouse.
const char* button_label(int id)
{
    switch (id) {
    case 1: return "OK";
    case 2: return "Abbrechen";
    case 3: return "&Abbrechen";
    case 4: return "&Wiederholen";
    case 5: return "&Ignorieren";
    case 6: return "&Ja";
    case 7: return "&Nein";
    default: return "?";
    }
}

// The text broken into lines that fit `width`: at line ends, and between words.
std::vector<std::string> wrap(std::string_view text, const UiFont& font, int width)
{
    // The result has at least one line: an empty text gives one empty line, which keeps the height
    // of the text above zero.
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    std::size_t i = 0;
    // The index runs one past the last character so that the line still being built is flushed
    // exactly once.
    while (i <= text.size()) {
        if (i == text.size()) {
            flush();
            break;
        }
        const char c = text[i];
        // Carriage returns are dropped, so CR LF breaks the line once and not twice.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '\n') {
            flush();
            ++i;
            continue;
        }
        // On a second space in a row the word is empty and one space is consumed, so the loop
        // still advances. "a  b" becomes "a", then "a ", then "a  b": inner runs of spaces are
        // kept.
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string word(text.substr(i, end - i));
        const std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && font.width(joined) > width) {
            flush();
            line = word;
        } else {
            line = joined;
        }
        // A word longer than the line is cut where it must.
        while (font.width(line) > width && line.size() > 1) {
            // Characters come off the end until the head fits, but one stays even if it is too
            // wide, so each pass shortens the line. With room for 10 equal characters, a word of
            // 25 gives two lines of 10 and leaves 5 to go on with.
            std::string head = line;
            while (font.width(head) > width && head.size() > 1)
                head.pop_back();
            lines.push_back(head);
            line = line.substr(head.size());
        }
        i = end;
        if (i < text.size() && text[i] == ' ')
            ++i;
    }
    // Line ends at the end of the text must not make the box taller: "Hi" and a newline gives "Hi"
    // and an empty line, and the latter is removed.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

// Lays the box out, saves the pixels below it, draws it, and takes messages itself until one gives
// an answer. Returns the id of the chosen button. The caller is blocked meanwhile, but painting
// and other non-input messages still reach the windows.
int WindowManager::message_box(std::string_view text, std::string_view caption, unsigned style,
    const std::vector<int>& buttons, int default_button)
{
    // Must come first: the row width, the focus arithmetic modulo the count and buttons[focus] all
    // need at least one button.
    if (buttons.empty())
        return default_button;
    // What the windows still have to paint is painted first: the box stands over the
    // program's picture, not over a half-drawn one.
    settle();
    // Walks a copy, as painting runs the programs' window procedures, which may create or destroy
    // windows and so change the list.
    for (std::uint16_t t : std::vector<std::uint16_t>(m_top_order)) {
        std::vector<std::uint16_t> order{t};
        // Grows the list while walking it, so parents come before their children. It has to go by
        // index, since push_back may move the elements.
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::uint16_t c : children(order[i]))
                order.push_back(c);
        // A window may have been destroyed by the painting of an earlier one, so each handle is
        // looked up again.
        for (std::uint16_t h : order)
            if (find(h))
                UpdateWindow(h);
    }
    settle();

    const UiFont& font = m_gdi.ui_font();
    // The answer for Escape, Alt+F4 and a quit message: button 2 if there is one, the only button
    // of a one-button box, otherwise the default.
    int cancel = default_button;
    for (int id : buttons)
        if (id == 2)
            cancel = id;
    if (buttons.size() == 1)
        cancel = buttons[0];
    // A box with Yes and No alone, or with Abort, Retry and Ignore, cannot be dismissed by Escape
    // or Alt+F4: it has no button 2 and needs a real choice.
    const bool escape_closes = buttons.size() == 1
        || std::find(buttons.begin(), buttons.end(), 2) != buttons.end();

    // Bits 4 to 7 of the style hold the icon as a number and not as separate flags: 0x30 is the
    // exclamation mark, not hand and question together.
    const int icon_id = [&] {
        switch (style & 0xF0) {
        case 0x10: return 32513; // hand
        case 0x20: return 32514; // question
        case 0x30: return 32515; // exclamation
        case 0x40: return 32516; // asterisk
        default: return 0;
        }
    }();
    const std::uint16_t icon = icon_id ? LoadIcon(0, icon_id) : 0;

    // The layout: caption, then the icon left of the text, then the row of buttons.
    const int max_text = std::max(160, m_screen.width() * 2 / 3 - 2 * margin - (icon ? 48 : 0));
    // On a screen 640 wide with an icon the limit is 640 * 2 / 3 - 32 - 48 = 346 pixels; on small
    // screens it does not go below 160.
    const std::vector<std::string> lines = wrap(text, font, max_text);
    int text_width = 0;
    for (const std::string& l : lines)
        text_width = std::max(text_width, font.width(l));
    const int text_height = static_cast<int>(lines.size()) * font.height();
    // Three buttons need 3 * 78 + 2 * 12 = 258 pixels.
    const int row_width = static_cast<int>(buttons.size()) * button_width
        + static_cast<int>(buttons.size() - 1) * button_gap;
    // The widest of the three parts decides, so a long caption or a full row of buttons widens a
    // box with a short text.
    const int body_width = std::max({(icon ? icon_size + margin : 0) + text_width, row_width,
        font.width(caption) + 40});
    const int body_height = std::max(text_height, icon ? icon_size : 0);
    const int frame = metrics::dialog_frame;
    const int width = 2 * frame + 2 * margin + body_width;
    // The 1 is the black line under the caption bar. The three margins lie above the body, between
    // body and buttons, and below the buttons.
    const int height = 2 * frame + metrics::caption + 1 + margin + body_height + margin
        + button_height + margin;
    Rect box{(m_screen.width() - width) / 2, (m_screen.height() - height) / 2, 0, 0};
    box.right = box.left + width;
    box.bottom = box.top + height;
    const Rect client{box.left + frame, box.top + frame + metrics::caption + 1, box.right - frame,
        box.bottom - frame};
    // places[i] belongs to buttons[i]. Drawing and mouse hits both use these rectangles, so they
    // cannot drift apart.
    std::vector<Rect> places;
    {
        int x = client.left + (client.width() - row_width) / 2;
        const int y = client.bottom - margin - button_height;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            places.push_back({x, y, x + button_width, y + button_height});
            x += button_width + button_gap;
        }
    }

    // Has to be taken before the first draw(), while the screen still shows what lies below the
    // box.
    Bitmap saved(box.width(), box.height());
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            saved.row(y)[x] = m_screen.pixel(box.left + x, box.top + y);

    // Stays on the first button if the default is not among the buttons.
    std::size_t focus = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == default_button)
            focus = i;
    int pressed = -1; // the button the mouse holds down
    const std::uint16_t dc = m_gdi.window_dc(m_desktop, true);
    // The brush is deleted after each fill, as draw() runs again after nearly every message and
    // would otherwise pile up brushes.
    auto fill = [&](const Rect& r, Colour c) {
        std::uint16_t brush = m_gdi.CreateSolidBrush(c);
        m_gdi.FillRect(dc, r, brush);
        m_gdi.DeleteObject(brush);
    };
    // Right and bottom lie just outside a rectangle, hence the - 1 for the last column and row.
    auto outline = [&](const Rect& r, Colour c) {
        fill({r.left, r.top, r.right, r.top + 1}, c);
        fill({r.left, r.bottom - 1, r.right, r.bottom}, c);
        fill({r.left, r.top, r.left + 1, r.bottom}, c);
        fill({r.right - 1, r.top, r.right, r.bottom}, c);
    };
    auto draw = [&] {
        // The frame of a dialog: a black outline, the broad frame and an inner line.
        outline(box, black);
        for (int i = 1; i < frame - 1; ++i)
            outline({box.left + i, box.top + i, box.right - i, box.bottom - i}, i == 1 ? white : light_grey);
        outline({box.left + frame - 1, box.top + frame - 1, box.right - frame + 1, box.bottom - frame + 1}, black);
        const Rect bar{box.left + frame, box.top + frame, box.right - frame, box.top + frame + metrics::caption};
        fill(bar, caption_colour);
        fill({bar.left, bar.bottom, bar.right, bar.bottom + 1}, black);
        // Keeps the caption text within its bar. The clip is lifted right after, or the client
        // area below would not be drawn.
        m_gdi.IntersectClipRect(dc, bar);
        m_gdi.draw_ui_text(dc, bar.left + (bar.width() - font.width(caption)) / 2,
            bar.top + (bar.height() - font.height()) / 2 + 1, caption, white, false);
        m_gdi.SelectClipRgn(dc, nullptr);
        fill(client, white);
        int text_left = client.left + margin;
        if (icon) {
            DrawIcon(dc, text_left, client.top + margin, icon);
            text_left += icon_size + margin;
        }
        // Centres the text against a taller icon: 26 pixels of text in a body of 32 start 3 pixels
        // lower.
        const int text_top = client.top + margin + (body_height - text_height) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i)
            m_gdi.draw_ui_text(dc, text_left, text_top + static_cast<int>(i) * font.height(), lines[i], black, false);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Rect& r = places[i];
            // The heavy outline follows the focus, not the default the box opened with, because
            // Return answers with the focused button.
            const bool is_default = i == focus;
            const bool down = static_cast<int>(i) == pressed;
            // A grey button raised by its light and dark edges; the focused one has a
            // heavier outline and a dotted frame around its text.
            outline(r, black);
            Rect face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            if (is_default) {
                outline(face, black);
                face = {face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
            }
            fill(face, light_grey);
            // A button held down loses its raised edges, gets a shadow at the top and left, and
            // its label moves one pixel right and down.
            if (down) {
                fill({face.left, face.top, face.right, face.top + 1}, dark_grey);
                fill({face.left, face.top, face.left + 1, face.bottom}, dark_grey);
            } else {
                fill({face.left, face.top, face.right - 1, face.top + 2}, white);
                fill({face.left, face.top, face.left + 2, face.bottom - 1}, white);
                fill({face.left, face.bottom - 2, face.right, face.bottom}, dark_grey);
                fill({face.right - 2, face.top, face.right, face.bottom}, dark_grey);
            }
            const std::string_view label = button_label(buttons[i]);
            // Measured on the parsed text, so that the '&' does not push the label off centre.
            const int label_width = font.width(parse_mnemonic(label).text);
            const int shift = down ? 1 : 0;
            const int lx = r.left + (r.width() - label_width) / 2 + shift;
            const int ly = r.top + (r.height() - font.height()) / 2 + shift;
            m_gdi.draw_ui_text(dc, lx, ly, label, black);
            if (i == focus) {
                // Steps of two pixels make the dotted line.
                for (int x = lx - 2; x < lx + label_width + 2; x += 2) {
                    m_gdi.SetPixel(dc, x, ly, black);
                    m_gdi.SetPixel(dc, x, ly + font.height() - 1, black);
                }
                for (int y = ly; y < ly + font.height(); y += 2) {
                    m_gdi.SetPixel(dc, lx - 2, y, black);
                    m_gdi.SetPixel(dc, lx + label_width + 1, y, black);
                }
            }
        }
    };
    draw();

    // Gives -1 outside the buttons, the same value that `pressed` has when none is held.
    auto button_at = [&](Point p) {
        for (std::size_t i = 0; i < places.size(); ++i)
            if (places[i].contains(p))
                return static_cast<int>(i);
        return -1;
    };
    int answer = 0;
    // Raised for as long as the loop runs. The loop is left by its condition or by break, not by
    // return, so the decrement below it is reached.
    ++m_menu_tracking;
    // 0 means not answered yet, so a button id must not be 0.
    while (!answer) {
        Message msg;
        // Taking a message also updates the key state that the Shift test below reads. With
        // nothing waiting the loop sleeps in wait_for_input; if that is not set or reports no more
        // input, the default answers, or the loop would run forever.
        if (!PeekMessage(msg, true)) {
            if (!wait_for_input || !wait_for_input()) {
                answer = default_button;
                break;
            }
            continue;
        }
        // The quit message goes back to the front of the queue, so that the program's own message
        // loop still sees it and ends.
        if (msg.message == wm::quit) {
            m_queue.push_front(msg);
            answer = cancel;
            break;
        }
        const std::size_t n = buttons.size();
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            const bool shift = GetKeyState(vk::shift) < 0;
            switch (msg.wparam) {
            case vk::return_: answer = buttons[focus]; break;
            case vk::space: answer = buttons[focus]; break;
            case vk::escape:
                if (escape_closes)
                    answer = cancel;
                break;
            // The count is added before 1 is taken off because the index is unsigned: from button
            // 0 of 3, (0 + 3 - 1) % 3 = 2, the last one.
            case vk::tab: focus = shift ? (focus + n - 1) % n : (focus + 1) % n; break;
            case vk::left:
            case vk::up: focus = (focus + n - 1) % n; break;
            case vk::right:
            case vk::down: focus = (focus + 1) % n; break;
            default:
                // Key codes of letters and digits equal their upper-case ASCII codes, so the
                // marked letter is raised before comparing: J answers "&Ja", with or without Alt.
                if ((msg.wparam >= 'A' && msg.wparam <= 'Z') || (msg.wparam >= '0' && msg.wparam <= '9'))
                    for (std::size_t i = 0; i < n; ++i) {
                        const MnemonicText t = parse_mnemonic(button_label(buttons[i]));
                        if (t.mnemonic >= 0 && upper_ascii(t.text[static_cast<std::size_t>(t.mnemonic)]) == static_cast<char>(msg.wparam))
                            answer = buttons[i];
                    }
                // Bit 29 of lParam says that Alt was down.
                if (msg.wparam == vk::f4 && (msg.lparam & (1 << 29)) && escape_closes)
                    answer = cancel;
                break;
            }
            if (!answer)
                draw();
            continue;
        }
        if (msg.message == wm::lbuttondown || msg.message == wm::lbuttondblclk) {
            // A press takes the focus but does not answer yet. A double click counts as a press
            // too, so quick clicks are not lost.
            pressed = button_at(msg.point);
            if (pressed >= 0)
                focus = static_cast<std::size_t>(pressed);
            draw();
            continue;
        }
        if (msg.message == wm::lbuttonup) {
            // Answers only if the button is let go over the button it was pressed on; sliding off
            // first takes the press back.
            if (pressed >= 0 && button_at(msg.point) == pressed)
                answer = buttons[static_cast<std::size_t>(pressed)];
            pressed = -1;
            if (!answer)
                draw();
            continue;
        }
        // This makes the box modal: key releases, characters and mouse moves meant for other
        // windows are dropped here. PeekMessage has already recorded the released keys.
        if (wm::is_keyboard(msg.message) || wm::is_mouse(msg.message))
            continue;
        // Other windows go on painting; the box stays on top of what they paint.
        DispatchMessage(msg);
        draw();
    }
    --m_menu_tracking;
    m_gdi.DeleteDC(dc);
    if (icon)
        DestroyIcon(icon);
    // Puts back the pixels saved before the first draw.
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            m_screen.set_pixel(box.left + x, box.top + y, saved.row(y)[x]);
    return answer;
}

} // namespace zorv
