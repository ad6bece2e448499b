// Menus: menus loaded from the menu templates of resource modules, their
// items' states, and pop-up menus tracked for the user.
//
// A menu template (RT_MENU) in its classic layout, every number
// little-endian:
//
//   header    u16 version, 0
//             u16 offset of the first item from the end of the header
//   items     u16 flags: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP,
//                 MF_END (the last item of its menu) ...
//             u16 command id (command items only, not in a pop-up item)
//             the item's text, UTF-16 ending in a 0 unit
//   a pop-up item's own items follow it directly, up to the one with MF_END.
//
// Nothing is drawn.  A tracked pop-up menu asks the process's menu chooser
// (SetMenuChooser) which item the user picks, the way the window script
// plays the user's other actions; without a chooser the menu is dismissed.
#pragma once

#include "platform/user/window.h"

#include <cstddef>
#include <string>
#include <vector>

#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_END 0x00000080u
#define MF_SEPARATOR 0x00000800u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif

namespace zelp::platform {

// One item of a menu template; a pop-up item has its own items.
struct MenuItemSpec {
    WORD flags = 0; // as in the template, without MF_END
    WORD id = 0;
    std::u16string text;
    std::vector<MenuItemSpec> items;
};

struct MenuSpec {
    std::vector<MenuItemSpec> items;
};

// Pop-up menus nest at most this deep in a template.
inline constexpr int kMenuTemplateDepth = 8;

// Reads a menu template of exactly `size` bytes (any length, any bytes);
// false with the offset and reason in `why` when it is cut short, has a
// text without its end, nests too deep or is of another layout.  Bytes
// after the last item of the top menu are left alone.
ZELP_PLATFORM_API bool ReadMenuTemplate(const BYTE* data, std::size_t size, MenuSpec& out,
                                        std::string* why);

// Which item of a tracked pop-up menu the user picks: its position, or -1
// to dismiss the menu.  `at` is the point in screen coordinates.
using MenuChooser = INT (*)(void* state, HMENU menu, HWND owner, POINT at);

// Sets the process's menu chooser (null: every menu is dismissed).
ZELP_PLATFORM_API void SetMenuChooser(MenuChooser chooser, void* state);

} // namespace zelp::platform

extern "C" {

// The menu `name` (RT_MENU) of the module.  Null with the resource
// functions' errors, or ERROR_INVALID_DATA for a malformed template.
ZELP_PLATFORM_API HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// Destroys the menu and the pop-up menus of its items.
ZELP_PLATFORM_API BOOL DestroyMenu(HMENU menu);
ZELP_PLATFORM_API BOOL IsMenu(HMENU menu);
// The pop-up menu of the item at `position`; null for a command item.
ZELP_PLATFORM_API HMENU GetSubMenu(HMENU menu, INT position);
// -1 with ERROR_INVALID_MENU_HANDLE for a bad handle.
ZELP_PLATFORM_API INT GetMenuItemCount(HMENU menu);
// The command id at `position`; -1 for a pop-up item or no item.
ZELP_PLATFORM_API UINT GetMenuItemID(HMENU menu, INT position);
// The item's MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP and MF_SEPARATOR
// flags (a pop-up item: its item count in the high byte); -1 for no item.
// MF_BYCOMMAND finds the command in the menu and its pop-up menus.
ZELP_PLATFORM_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED on the item; the item's
// previous state of those, or -1 for no item.
ZELP_PLATFORM_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's text: as LoadStringW, at most capacity - 1 characters and a
// terminator; with a null buffer, the text's length.  0 for no item.
ZELP_PLATFORM_API INT GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, INT capacity,
                                     UINT flags);
// Shows the pop-up menu at (x, y) in screen coordinates for `owner` until
// the user picks an item or dismisses it.  A picked command item that is
// neither greyed nor disabled is posted to the owner as WM_COMMAND, or with
// TPM_RETURNCMD answered instead (0: none).  FALSE for a bad menu or owner.
ZELP_PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, INT x, INT y, INT reserved,
                                      HWND owner, const RECT* ignored);
}
