// The class "STATIC": labels (left, centred or right aligned and wrapped at blanks, or one
// line each without wrapping), icons named by their text, and filled rectangles and frames.
// A static control never takes the focus, and the mouse passes through it to what lies
// below; the parent chooses its colours with WM_CTLCOLOR.

#include "platform/user/controls/control.h"
#include "platform/user/controls/control_painter.h"

#include <string>
#include <vector>

namespace zorv {

namespace {

using namespace classic;

constexpr int icon_extent = 32;

// The lines of a label in `width` pixels: the text's own line ends always break, and with
// `wrap` a line breaks at the last blank that still fits (a word wider than the label stands
// alone on its line).
template <typename Measure>
std::vector<std::string> label_lines(std::string_view text, int width, bool wrap, Measure measure)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        if (!wrap) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            std::size_t i = 0;
            do {
                // The next word with the blanks before it.
                std::size_t word_end = i;
                while (word_end < paragraph.size() && paragraph[word_end] == ' ')
                    ++word_end;
                while (word_end < paragraph.size() && paragraph[word_end] != ' ')
                    ++word_end;
                const std::string candidate = line + std::string(paragraph.substr(i, word_end - i));
                if (!line.empty() && measure(candidate) > width) {
                    lines.push_back(line);
                    std::size_t word = i;
                    while (word < word_end && paragraph[word] == ' ')
                        ++word;
                    line = std::string(paragraph.substr(word, word_end - word));
                } else {
                    line = candidate;
                }
                i = word_end;
            } while (i < paragraph.size());
            lines.push_back(line);
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

class StaticText : public Control {
public:
    using Control::Control;

    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override
    {
        switch (message) {
        case wm::create:
            m_created = true;
            if (kind() == ss::icon)
                set_icon(user().LoadIcon(program_instance, text()));
            return 0;
        case wm::getdlgcode: return dlgc::static_;
        case stm::seticon: {
            const std::uint16_t old = m_icon;
            if (kind() == ss::icon)
                set_icon(wparam);
            return old;
        }
        case stm::geticon: return m_icon;
        case wm::erasebkgnd: return 1;
        case wm::paint: return paint_message([this](std::uint16_t dc) { paint(dc); });
        // Texts, icons, rectangles and frames take no mouse input: it goes to the window
        // below them.
        case wm::nchittest: return ht::transparent;
        default: return Control::on_message(message, wparam, lparam);
        }
    }

    void set_text(std::string_view text) override
    {
        Control::set_text(text);
        // An icon's text names the icon: a new name shows that icon.
        if (m_created && kind() == ss::icon)
            set_icon(user().LoadIcon(program_instance, text));
    }

private:
    std::uint32_t kind() const { return style() & ss::type_mask; }

    void set_icon(std::uint16_t icon)
    {
        m_icon = icon;
        // The control takes the icon's size.
        if (icon && user().icon_of(icon))
            user().SetWindowPos(window(), 0, 0, 0, icon_extent, icon_extent, swp::nomove | swp::nozorder);
        invalidate();
    }

    void paint(std::uint16_t dc)
    {
        Rect r;
        user().GetClientRect(window(), r);
        if (r.empty())
            return;
        Gdi& gdi = user().gdi();
        ControlPainter p(gdi, dc, font());
        const bool look3d = sculpted();
        switch (kind()) {
        case ss::blackrect: p.fill(r, black); return;
        case ss::grayrect: p.fill(r, dark_grey); return;
        case ss::whiterect: p.fill(r, white); return;
        case ss::blackframe: p.outline(r, black); return;
        case ss::grayframe: p.outline(r, dark_grey); return;
        case ss::whiteframe: p.outline(r, white); return;
        default: break;
        }
        const std::uint16_t brush = background_brush(dc, ctlcolor::static_);
        p.fill(r, brush);
        if (kind() == ss::icon) {
            if (m_icon)
                user().DrawIcon(dc, 0, 0, m_icon);
            return;
        }
        const DeviceContext* d = gdi.dc_of(dc);
        const Colour ink = d ? d->state.text_colour : black;
        const bool mnemonics = !(style() & ss::noprefix);
        const bool wrap = kind() == ss::left || kind() == ss::center || kind() == ss::right;
        std::vector<std::string> lines = label_lines(text(), r.width(), wrap,
            [&](const std::string& s) { return p.text_width(s, mnemonics); });
        if (kind() == ss::simple)
            lines.resize(1);
        const int line_height = p.text_height();
        gdi.IntersectClipRect(dc, r);
        int y = r.top;
        for (const std::string& line : lines) {
            if (y >= r.bottom)
                break;
            const int w = p.text_width(line, mnemonics);
            int x = r.left;
            if (kind() == ss::center)
                x = r.left + (r.width() - w) / 2;
            else if (kind() == ss::right)
                x = r.right - w;
            if (enabled())
                p.text(x, y, line, ink, mnemonics);
            else
                p.disabled_text(x, y, line, look3d, mnemonics);
            y += line_height;
        }
        gdi.SelectClipRgn(dc, nullptr);
    }

    std::uint16_t m_icon = 0;
    bool m_created = false;
};

} // namespace

void RegisterStaticClass(WindowManager& user)
{
    RegisterControlClass<StaticText>(user, "STATIC", 0);
}

} // namespace zorv
