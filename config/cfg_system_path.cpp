// Paths that begin with "%SYSTEMDRIVE%" or "%SYSTEMROOT%".
#include "config/cfg_paths.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"
#include "settings/neighbour_services.h"

#include <string>

namespace {

// The length of the prefix when the path begins with it (any case), else 0.
std::size_t Prefix(const WCHAR* path, std::u16string_view prefix) {
    // A path shorter than the prefix stops at its terminator, which matches no prefix character.
    // Only the path is upper-cased, so prefix must be given in capitals.
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        WCHAR c = path[i];
        if (c >= u'a' && c <= u'z') {
            c = static_cast<WCHAR>(c - 32);
        }
        if (c != prefix[i]) {
            return 0;
        }
    }
    return prefix.size();
}

} // namespace

// Rewrites path in place; capacity counts the terminator. A drive path is accepted unchanged, and
// an unknown prefix returns FALSE with path untouched, but a failed expansion leaves path empty.
BOOL CfgExpandSystemPath(WCHAR* path, INT capacity, SettingContext* ctx) {
    if (path == nullptr || capacity <= 0) {
        return FALSE;
    }
    if (path[0] != 0 && path[1] == u':') {
        return TRUE;
    }
    const std::u16string original = path;
    if (original.size() >= MAX_PATH) {
        return FALSE;
    }
    std::u16string expanded;
    if (const std::size_t n = Prefix(path, u"%SYSTEMDRIVE%"); n != 0) {
        WCHAR system[MAX_PATH + 1] = {};
        const DWORD length = CfgGetSystemDirectory(system, MAX_PATH, ctx);
        const std::u16string rest = original.substr(n);
        if (length >= 3 && rest.size() + 4 <= static_cast<std::size_t>(capacity)) {
            // The first 3 characters are the drive root, so "%SYSTEMDRIVE%Temp" becomes "C:\Temp"
            // when the system directory is on C:. That takes 3 + 4 characters and a terminator,
            // hence a capacity of at least 8.
            expanded = std::u16string(system, 3) + rest;
        }
    } else if (const std::size_t m = Prefix(path, u"%SYSTEMROOT%"); m != 0) {
        WCHAR windows[MAX_PATH + 1] = {};
        CfgGetWindowsDirectory(windows, MAX_PATH);
        if (windows[0] != 0) {
            expanded = std::u16string(windows) + u"\\" + original.substr(m);
        }
    } else {
        return FALSE;
    }
    if (expanded.size() + 1 > static_cast<std::size_t>(capacity)) {
        // A result that does not fit is dropped whole, never cut to a different path.
        expanded.clear();
    }
    lstrcpyW(path, expanded.c_str());
    return path[0] != 0 ? TRUE : FALSE;
}
