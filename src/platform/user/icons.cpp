// Icon handles of the window system and drawing them.

#include "platform/user/window_manager.h"

namespace zorv {

namespace {

constexpr std::uint16_t icon_handle_base = 0x6000;
constexpr std::size_t max_icons = 0x1000;

} // namespace

std::uint16_t WindowManager::add_icon(std::optional<IconImage> image)
{
    if (!image)
        return 0;
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        if (!m_icons[i]) {
            m_icons[i] = std::move(image);
            return static_cast<std::uint16_t>(icon_handle_base + i);
        }
    if (m_icons.size() >= max_icons)
        return 0;
    m_icons.push_back(std::move(image));
    return static_cast<std::uint16_t>(icon_handle_base + m_icons.size() - 1);
}

std::uint16_t WindowManager::LoadIcon(std::uint16_t module, std::string_view name)
{
    if (module != program_instance)
        return 0;
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return add_icon(program_icon(upper, m_gdi.stock_font(stock::system_fixed_font)));
}

std::uint16_t WindowManager::LoadIcon(std::uint16_t module, int id)
{
    // The program's icons have names only.
    if (module != 0)
        return 0;
    return add_icon(system_icon(id, m_gdi.stock_font(stock::system_fixed_font)));
}

std::uint16_t WindowManager::ExtractIcon(const std::string& file_bytes, int index)
{
    return add_icon(icon_from_file(file_bytes, index));
}

const IconImage* WindowManager::icon_of(std::uint16_t icon) const
{
    if (icon < icon_handle_base || static_cast<std::size_t>(icon - icon_handle_base) >= m_icons.size())
        return nullptr;
    const auto& slot = m_icons[icon - icon_handle_base];
    return slot ? &*slot : nullptr;
}

bool WindowManager::DrawIcon(std::uint16_t dc, int x, int y, std::uint16_t icon)
{
    const IconImage* image = icon_of(icon);
    DrawTarget t;
    if (!image || !m_gdi.target_of(dc, t))
        return false;
    const Rect area{t.origin.x + x, t.origin.y + y, t.origin.x + x + icon_size, t.origin.y + y + icon_size};
    for (const Rect& clip : t.clip.rects()) {
        const Rect r = area.intersect(clip);
        for (int py = r.top; py < r.bottom; ++py)
            for (int px = r.left; px < r.right; ++px) {
                const std::size_t i = static_cast<std::size_t>(py - area.top) * icon_size + (px - area.left);
                if (image->opaque[i])
                    t.surface->row(py)[px] = image->pixels[i];
            }
        t.surface->mark_dirty(r);
    }
    return true;
}

bool WindowManager::DestroyIcon(std::uint16_t icon)
{
    if (!icon_of(icon))
        return false;
    m_icons[icon - icon_handle_base].reset();
    return true;
}

} // namespace zorv
