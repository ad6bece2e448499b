// Menus: the reader of menu templates, the process's menu table and the
// tracking of pop-up menus (layout and rules in menu.h).
#include "platform/user/menu.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/resources/module_resource.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zelp::platform {
namespace {

// Reads a little-endian word, so the bytes 34 12 give 0x1234 on any host and at any alignment. It
// checks no bounds: callers must know that two bytes remain at `p`.
WORD ReadU16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// Returns false in every case so that a parser can report and fail in one statement. `why` may be
// null, in which case the reason is dropped.
bool Refuse(std::string* why, std::size_t offset, const std::string& reason) {
    if (why != nullptr) {
        *why = "offset " + std::to_string(offset) + ": " + reason;
    }
    return false;
}

// Reads the items of one menu from `at` up to the item with MF_END.
bool ReadItems(const BYTE* data, std::size_t size, std::size_t& at, int depth,
               std::vector<MenuItemSpec>& items, std::string* why) {
    for (;;) {
        // `at` never passes `size`, so this unsigned subtraction cannot wrap. ReadMenuTemplate
        // checks the starting offset, and each later advance follows a test like this one.
        if (size - at < 2) {
            return Refuse(why, at, "the menu ends before its last item");
        }
        const std::size_t start = at;
        MenuItemSpec item;
        const WORD flags = ReadU16(data + at);
        at += 2;
        // A pop-up item carries no command id in the template; its text follows the flags
        // directly. Reading an id here would shift everything after it by two bytes.
        if ((flags & MF_POPUP) == 0) {
            if (size - at < 2) {
                return Refuse(why, start, "the item ends before its command id");
            }
            item.id = ReadU16(data + at);
            at += 2;
        }
        for (;;) {
            if (size - at < 2) {
                return Refuse(why, start, "the item's text has no end");
            }
            const WORD unit = ReadU16(data + at);
            at += 2;
            if (unit == 0) {
                break;
            }
            item.text.push_back(static_cast<char16_t>(unit));
        }
        // MF_END only marks the last item of a list in the template, so it is kept out of the
        // result. The local `flags` still holds it for the test at the end of the loop.
        item.flags = static_cast<WORD>(flags & ~MF_END);
        if ((flags & MF_POPUP) != 0) {
            // The top-level items are at depth 0, so up to kMenuTemplateDepth levels of pop-ups
            // may lie below them. The limit also bounds the recursion on hostile or damaged data.
            if (depth + 1 > kMenuTemplateDepth) {
                return Refuse(why, start, "pop-up menus nest too deep");
            }
            // The pop-up's items follow its text at once, and `at` is shared by reference, so the
            // parent resumes right after the child's last item. A failure below has already filled
            // `why`.
            if (!ReadItems(data, size, at, depth + 1, item.items, why)) {
                return false;
            }
        }
        items.push_back(std::move(item));
        if ((flags & MF_END) != 0) {
            return true;
        }
    }
}

// ---- the menu table ----

struct MenuItem {
    UINT state = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR
    UINT id = 0;
    std::u16string text;
    // Non-null exactly for pop-up items, whose `id` stays 0. It is a key into the menu table, not
    // a pointer to follow, and its menu may already have been destroyed.
    HMENU popup = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
};

// The template flags that become item state. MF_POPUP is left out because `popup` records it, and
// separators are recognised by their content in AddMenu.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

// `lock` guards all the other fields. Pointers from Lookup, FindItem and ItemOf lead into `menus`
// and hold only while the lock is kept, since DestroyMenu may erase the entry.
struct MenuTable {
    std::mutex lock;
    std::unordered_map<HMENU, Menu> menus;
    std::uintptr_t next = 0x4D0000;
    MenuChooser chooser = nullptr;
    void* chooserState = nullptr;
};

// The initialisation of a local static is thread-safe, so the first callers may race. As the table
// is never deleted, it stays usable while other statics are destroyed at exit.
MenuTable& Table() {
    static MenuTable* table = new MenuTable; // lives as long as the process
    return *table;
}

// Adds a menu and its pop-up menus; the table's lock is held.
HMENU AddMenu(MenuTable& t, const std::vector<MenuItemSpec>& specs) {
    // The handle is taken before the recursion, so a parent is numbered ahead of its pop-ups: the
    // first menu gets 0x4D0000 and its first pop-up 0x4D0004. Handles are not reused after
    // DestroyMenu.
    const auto handle = reinterpret_cast<HMENU>(t.next);
    t.next += 4;
    Menu menu;
    for (const MenuItemSpec& spec : specs) {
        MenuItem item;
        item.state = spec.flags & kStateBits;
        item.text = spec.text;
        if ((spec.flags & MF_POPUP) != 0) {
            item.popup = AddMenu(t, spec.items);
        } else {
            item.id = spec.id;
            // A template marks a separator by an item with neither id nor text.
            if (spec.id == 0 && spec.text.empty()) {
                item.state |= MF_SEPARATOR;
            }
        }
        menu.items.push_back(std::move(item));
    }
    t.menus.emplace(handle, std::move(menu));
    return handle;
}

// Sets the last error for an unknown handle, so callers need only return their own failure value.
// The lock must be held.
Menu* Lookup(MenuTable& t, HMENU handle) {
    const auto it = t.menus.find(handle);
    if (it == t.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// The item `item` names (by position or by command id, searching pop-up
// menus depth first); null when there is none.  The lock is held.
MenuItem* FindItem(MenuTable& t, Menu& menu, UINT item, UINT flags, int depth = 0) {
    // A position counts within this menu alone, without descending, and can name a separator or a
    // pop-up item.
    if ((flags & MF_BYPOSITION) != 0) {
        return item < menu.items.size() ? &menu.items[item] : nullptr;
    }
    for (MenuItem& entry : menu.items) {
        // Separators have id 0, so they are passed over lest a search for command 0 stop at one.
        // Pop-up items are never matched by id, only searched.
        if (entry.popup == nullptr && (entry.state & MF_SEPARATOR) == 0 && entry.id == item) {
            return &entry;
        }
        const auto sub = t.menus.find(entry.popup);
        if (entry.popup != nullptr && sub != t.menus.end() && depth < kMenuTemplateDepth) {
            if (MenuItem* found = FindItem(t, sub->second, item, flags, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The item of a menu handle; null for a bad handle or no such item.
MenuItem* ItemOf(MenuTable& t, HMENU handle, UINT item, UINT flags) {
    Menu* menu = Lookup(t, handle);
    return menu != nullptr ? FindItem(t, *menu, item, flags) : nullptr;
}

// Removes a menu and the pop-ups below it, with the lock held. An unknown handle is passed over
// silently, as a pop-up may have been destroyed earlier through its own handle.
void Destroy(MenuTable& t, HMENU handle, int depth) {
    const auto it = t.menus.find(handle);
    if (it == t.menus.end()) {
        return;
    }
    // The menu is moved out and erased before its pop-ups are visited, so the loop does not depend
    // on the table while the recursion changes it.
    Menu menu = std::move(it->second);
    t.menus.erase(it);
    for (const MenuItem& item : menu.items) {
        if (item.popup != nullptr && depth < kMenuTemplateDepth) {
            Destroy(t, item.popup, depth + 1);
        }
    }
}

} // namespace

// `out` is cleared first and filled only on success, so a failed read leaves it empty rather than
// half built. Bytes after the last item are ignored.
bool ReadMenuTemplate(const BYTE* data, std::size_t size, MenuSpec& out, std::string* why) {
    out.items.clear();
    if (data == nullptr || size < 4) {
        return Refuse(why, 0, "shorter than the 4-byte header");
    }
    const WORD version = ReadU16(data);
    if (version != 0) {
        return Refuse(why, 0, "version " + std::to_string(version) + " is not a classic menu");
    }
    // The second header word counts extra bytes between the header and the first item: 0 puts that
    // item at offset 4, 6 at offset 10.
    std::size_t at = 4 + std::size_t{ReadU16(data + 2)};
    if (at > size) {
        return Refuse(why, 2, "the first item lies past the end");
    }
    std::vector<MenuItemSpec> items;
    if (!ReadItems(data, size, at, 0, items, why)) {
        return false;
    }
    out.items = std::move(items);
    return true;
}

// Function and state change together under the lock, so TrackPopupMenu always picks up a matching
// pair. `state` is only stored, and must stay valid while a tracking call that copied it may still
// be running.
void SetMenuChooser(MenuChooser chooser, void* state) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.chooser = chooser;
    t.chooserState = state;
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

// Each call builds a separate menu with new handles, so state changed in one copy does not show in
// another. The template is parsed before the lock is taken, which is then held only to add the
// menus.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    HRSRC found = FindResourceW(instance, name, RT_MENU);
    if (found == nullptr) {
        return nullptr;
    }
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
    const DWORD size = SizeofResource(instance, found);
    MenuSpec spec;
    if (data == nullptr || !ReadMenuTemplate(data, size, spec, nullptr)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return AddMenu(t, spec.items);
}

BOOL DestroyMenu(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Destroy says nothing about an unknown handle, so this lookup supplies the failure result and
    // the last error.
    if (Lookup(t, menu) == nullptr) {
        return FALSE;
    }
    Destroy(t, menu, 0);
    return TRUE;
}

// Asks the table directly instead of through Lookup, so a negative answer leaves the last error
// untouched.
BOOL IsMenu(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.menus.count(menu) != 0 ? TRUE : FALSE;
}

// Null can mean a bad handle, a position out of range or an item without a pop-up; only the bad
// handle sets the last error.
HMENU GetSubMenu(HMENU menu, INT position) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Menu* m = Lookup(t, menu);
    if (m == nullptr || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) {
        return nullptr;
    }
    return m->items[static_cast<std::size_t>(position)].popup;
}

INT GetMenuItemCount(HMENU menu) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Menu* m = Lookup(t, menu);
    return m != nullptr ? static_cast<INT>(m->items.size()) : -1;
}

// Pop-up items have no command id and give -1, like a bad position; a separator gives 0.
UINT GetMenuItemID(HMENU menu, INT position) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Menu* m = Lookup(t, menu);
    if (m == nullptr || position < 0 || static_cast<std::size_t>(position) >= m->items.size() ||
        m->items[static_cast<std::size_t>(position)].popup != nullptr) {
        return static_cast<UINT>(-1);
    }
    return m->items[static_cast<std::size_t>(position)].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    MenuItem* entry = ItemOf(t, menu, item, flags);
    if (entry == nullptr) {
        return static_cast<UINT>(-1);
    }
    if (entry->popup != nullptr) {
        const auto sub = t.menus.find(entry->popup);
        // A pop-up destroyed through its own handle is still named by its parent's item, and
        // counts as having no items.
        const UINT count = sub != t.menus.end() ? static_cast<UINT>(sub->second.items.size()) : 0;
        // The item count goes in the high byte of the low word: an enabled, unchecked pop-up with
        // 3 items gives 0x0310. The mask keeps larger counts out of the bits above.
        return ((count & 0xFF) << 8) | entry->state | MF_POPUP;
    }
    return entry->state;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // `enable` carries both the way to find the item (MF_BYPOSITION or by command) and the new
    // state.
    MenuItem* entry = ItemOf(t, menu, item, enable);
    if (entry == nullptr) {
        return -1;
    }
    // The result is the earlier grey and disabled bits, so 0 means the item was enabled, while -1
    // means there was no such item.
    const UINT before = entry->state & (MF_GRAYED | MF_DISABLED);
    entry->state =
        (entry->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(before);
}

INT GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, INT capacity, UINT flags) {
    MenuTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    MenuItem* entry = ItemOf(t, menu, item, flags);
    // Emptied before the item is checked, so the caller gets a terminated string even when the
    // item is missing.
    if (buffer != nullptr && capacity > 0) {
        buffer[0] = 0;
    }
    if (entry == nullptr) {
        return 0;
    }
    const INT length = static_cast<INT>(entry->text.size());
    if (buffer == nullptr) {
        return length;
    }
    if (capacity <= 0) {
        return 0;
    }
    // One unit is kept for the terminator, which `copy` does not write: eight characters into a
    // capacity of 5 give four and a null.
    const INT copied = length < capacity - 1 ? length : capacity - 1;
    entry->text.copy(buffer, static_cast<std::size_t>(copied));
    buffer[copied] = 0;
    return copied;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, INT x, INT y, INT, HWND owner, const RECT*) {
    MenuTable& t = Table();
    MenuChooser chooser = nullptr;
    void* state = nullptr;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        if (Lookup(t, menu) == nullptr) {
            return FALSE;
        }
        chooser = t.chooser;
        state = t.chooserState;
    }
    if (owner == nullptr || IsWindow(owner) == FALSE) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The user's pick, asked without the table's lock: a chooser may look
    // at the menu.
    const INT position = chooser != nullptr ? chooser(state, menu, owner, POINT{x, y}) : -1;
    UINT command = 0;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        // The menu is looked up again because it may have been changed or destroyed while the lock
        // was free. A position that no longer fits, or a disabled item, leaves `command` at 0, as
        // does a cancelled choice.
        Menu* m = Lookup(t, menu);
        if (m != nullptr && position >= 0 && static_cast<std::size_t>(position) < m->items.size()) {
            const MenuItem& item = m->items[static_cast<std::size_t>(position)];
            if (item.popup == nullptr &&
                (item.state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0) {
                command = item.id;
            }
        }
    }
    // With TPM_RETURNCMD the command is the return value and nothing is posted, so 0 means no
    // choice. Otherwise the owner gets WM_COMMAND, and the result is TRUE even when nothing was
    // picked.
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(command);
    }
    if (command != 0) {
        PostMessageW(owner, WM_COMMAND, command, 0);
    }
    return TRUE;
}
}
