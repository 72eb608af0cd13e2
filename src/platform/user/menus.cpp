// Menus: menu bars and popup menus with handles in a table, their items and item states.

#include "platform/user/window_manager.h"

namespace zorv {

namespace {
// Keeps the menus in a table of optional slots, where a handle is the base value plus the slot's
// index. menu_of turns a handle back into a menu and gives null for one that is out of range or
// destroyed, which the other methods rely on for their checks. Drop-downs are menus of their own
// that an item refers to by handle, so searching and destroying recurse through those handles.
// Methods that change a menu first let held frames be painted, while the old state is still there.
constexpr std::uint16_t menu_handle_base = 0x5000;
constexpr std::size_t max_menus = 0x1000;
} // namespace

// Takes the first free slot, so a destroyed menu's handle is soon used again: after 0x5001 is
// destroyed, the next menu may get 0x5001. Returns 0, which is no valid handle, when the table is
// full.
std::uint16_t WindowManager::add_menu(bool popup)
{
    for (std::size_t i = 0; i < m_menus.size(); ++i)
        if (!m_menus[i]) {
            m_menus[i] = Menu{popup, {}};
            return static_cast<std::uint16_t>(menu_handle_base + i);
        }
    if (m_menus.size() >= max_menus)
        return 0;
    m_menus.push_back(Menu{popup, {}});
    return static_cast<std::uint16_t>(menu_handle_base + m_menus.size() - 1);
}

std::uint16_t WindowManager::CreateMenu() { return add_menu(false); }
std::uint16_t WindowManager::CreatePopupMenu() { return add_menu(true); }

Menu* WindowManager::menu_of(std::uint16_t menu)
{
    if (menu < menu_handle_base || static_cast<std::size_t>(menu - menu_handle_base) >= m_menus.size())
        return nullptr;
    auto& slot = m_menus[menu - menu_handle_base];
    return slot ? &*slot : nullptr;
}

const Menu* WindowManager::menu_of(std::uint16_t menu) const
{
    return const_cast<WindowManager*>(this)->menu_of(menu);
}

bool WindowManager::DestroyMenu(std::uint16_t menu)
{
    paint_held_frames(nullptr); // a menu bar held back shows the menu as it was
    Menu* m = menu_of(menu);
    if (!m)
        return false;
    // The items are moved out and the slot emptied before the recursion, so a drop-down that led
    // back to this menu would find it gone and stop there.
    std::vector<MenuItem> items = std::move(m->items);
    m_menus[menu - menu_handle_base].reset();
    for (const MenuItem& item : items)
        if (item.flags & mf::popup)
            DestroyMenu(item.submenu);
    // Windows showing this menu lose it, as the handle may soon belong to another menu. A child
    // window's field is left alone even if it holds the same number.
    for (auto& slot : m_windows)
        if (slot && slot->menu == menu && !(slot->style & ws::child))
            slot->menu = 0;
    return true;
}

bool WindowManager::AppendMenu(std::uint16_t menu, std::uint16_t flags, std::uint16_t id_or_popup,
    std::string_view text)
{
    // Position 0xFFFF lies beyond the limit of 256 items, so InsertMenu brings it down to the end
    // of the list.
    return InsertMenu(menu, 0xFFFF, flags | mf::byposition, id_or_popup, text);
}

bool WindowManager::InsertMenu(std::uint16_t menu, std::uint16_t position, std::uint16_t flags,
    std::uint16_t id_or_popup, std::string_view text)
{
    paint_held_frames(nullptr); // a menu bar held back shows the menu as it was
    Menu* m = menu_of(menu);
    if (!m || m->items.size() >= 256)
        return false;
    // A drop-down must already exist and cannot be the menu itself.
    if ((flags & mf::popup) && (!menu_of(id_or_popup) || id_or_popup == menu))
        return false;
    MenuItem item;
    item.flags = flags & ~mf::byposition;
    if (flags & mf::popup)
        item.submenu = id_or_popup;
    else
        item.id = id_or_popup;
    // A separator keeps no text; other texts are cut to 255 bytes.
    if (!(flags & mf::separator))
        item.text = std::string(text.substr(0, 255));
    if (flags & mf::byposition) {
        // Positions past the end append: 9 in a menu of three items becomes 3.
        std::size_t at = std::min<std::size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return true;
    }
    // By command: in front of the item with that id, in this menu or a submenu; appended when
    // no item has it.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & mf::popup) && it.id == position) {
            m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(i), item);
            return true;
        }
        // find_item looks first, because the recursive call would append to this submenu if the id
        // were not in it.
        if ((it.flags & mf::popup) && find_item(it.submenu, position))
            return InsertMenu(it.submenu, position, flags, id_or_popup, text);
    }
    m->items.push_back(item);
    return true;
}

// Searches depth first in item order, and the first match wins. Separators and items with a
// drop-down do not match by id. The pointer refers into the menu's item list, so it is good only
// until that list changes.
MenuItem* WindowManager::find_item(std::uint16_t menu, std::uint16_t id)
{
    Menu* m = menu_of(menu);
    if (!m)
        return nullptr;
    for (MenuItem& it : m->items) {
        if (!(it.flags & (mf::popup | mf::separator)) && it.id == id)
            return &it;
        if (it.flags & mf::popup)
            if (MenuItem* sub = find_item(it.submenu, id))
                return sub;
    }
    return nullptr;
}

// By command, the search goes into the submenus and removes the first match. Removing a
// drop-down's item by position does not destroy the drop-down, whose handle stays valid.
bool WindowManager::RemoveMenu(std::uint16_t menu, std::uint16_t position, std::uint16_t flags)
{
    paint_held_frames(nullptr); // a menu bar held back shows the menu as it was
    Menu* m = menu_of(menu);
    if (!m)
        return false;
    if (flags & mf::byposition) {
        if (position >= m->items.size())
            return false;
        m->items.erase(m->items.begin() + position);
        return true;
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & mf::popup) && it.id == position) {
            m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        if ((it.flags & mf::popup) && RemoveMenu(it.submenu, position, flags))
            return true;
    }
    return false;
}

// Returns the former check bit, 0 or mf::checked, so -1 is left to mean that no item has the id.
// The other flags are kept.
int WindowManager::CheckMenuItem(std::uint16_t menu, std::uint16_t id, std::uint16_t flags)
{
    paint_held_frames(nullptr); // a menu bar held back shows the menu as it was
    MenuItem* it = find_item(menu, id);
    if (!it)
        return -1;
    int old = it->flags & mf::checked;
    it->flags = static_cast<std::uint16_t>((it->flags & ~mf::checked) | (flags & mf::checked));
    return old;
}

int WindowManager::EnableMenuItem(std::uint16_t menu, std::uint16_t id, std::uint16_t flags)
{
    paint_held_frames(nullptr); // a menu bar held back shows the menu as it was
    MenuItem* it = find_item(menu, id);
    if (!it)
        return -1;
    int old = it->flags & (mf::grayed | mf::disabled);
    // Both bits are replaced together, so flags with neither of them enable the item again.
    it->flags = static_cast<std::uint16_t>((it->flags & ~(mf::grayed | mf::disabled))
        | (flags & (mf::grayed | mf::disabled)));
    return old;
}

// A menu of 0 takes the bar away. The former menu is not destroyed and keeps its handle.
bool WindowManager::SetMenu(std::uint16_t window, std::uint16_t menu)
{
    settle();
    Window* w = find(window);
    if (!w || (w->style & ws::child) || (menu && !menu_of(menu)))
        return false;
    const bool had = w->menu != 0;
    w->menu = menu;
    if (had != (menu != 0)) {
        // The client area changes size: the window gets its size message and is redrawn.
        Rect c = client_area_in_window(*w);
        // Height in the upper half, width in the lower: 640 by 480 gives 480 * 65536 + 640 =
        // 31457920.
        SendMessage(window, wm::size, 0,
            static_cast<std::int32_t>((static_cast<std::uint32_t>(c.height()) << 16) | static_cast<std::uint16_t>(c.width())));
        // Looked up again because the window's handling of the size message may have destroyed it.
        if (find(window))
            redraw_screen(screen_rect(*find(window)));
    } else {
        DrawMenuBar(window);
    }
    return true;
}

std::uint16_t WindowManager::GetMenu(std::uint16_t window) const
{
    const Window* w = find(window);
    return w && !(w->style & ws::child) ? w->menu : 0;
}

} // namespace zorv
