// File-name checks of the settings interface (ANSI texts from programs, in
// the system code page, with double-byte characters kept whole), the
// usability of a named file, the writable-path test and installed fonts.
#include "api/api_library_routines.h"
#include "api/api_support.h"

#include "config/cfg_files.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/text_convert.h"
#include "uicommon/ui_bitmap_file.h"

#include <cstring>

namespace {

// Checks names, files and fonts that programs hand over as ANSI or UTF-16 text. The name checks
// only scan the text, with one shared list of forbidden characters in which the backslash is
// optional; the searches for a leaf or an extension step over double-byte characters. The file
// checks go to the disk, and the path test may briefly create a file and its folder. The custom
// watermark setter uses the file and font checks before it stores anything.
bool IsForbidden(BYTE c, BOOL backslashAllowed) {
    switch (c) {
    case '/':
    case ':':
    case ';':
    case ',':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    case '\\':
        return !backslashAllowed;
    default:
        return false;
    }
}

// The position after the last byte c that is not the trail byte of a
// double-byte character, or null.
const char* AfterLast(const char* text, char c) {
    const char* found = nullptr;
    for (const char* p = text; *p != 0; ++p) {
        // The trail byte of a double-byte character can have the value of a backslash, so the pair
        // is skipped whole. The test of p[1] keeps a lone lead byte at the end of the text from
        // carrying the scan past the terminator.
        if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0) {
            ++p;
            continue;
        }
        if (*p == c) {
            found = p + 1;
        }
    }
    return found;
}

// Compares length characters of a with the whole of b, folding only A to Z. The last test makes b
// end there too: "zp" with length 2 does not equal "zpo". A terminator in b ends the loop, so b is
// not read beyond its end.
bool EqualsIgnoringCase(const WCHAR* a, const WCHAR* b, INT length) {
    for (INT i = 0; i < length; ++i) {
        WCHAR x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') {
            x = static_cast<WCHAR>(x - u'A' + u'a');
        }
        if (y >= u'A' && y <= u'Z') {
            y = static_cast<WCHAR>(y - u'A' + u'a');
        }
        if (x != y || y == 0) {
            return false;
        }
    }
    return b[length] == 0;
}

// Creates the file and removes it again; the error of a failed creation.
DWORD TryCreate(const WCHAR* path) {
    // CREATE_NEW fails on an existing file, so the deletion below can only remove the file made
    // here.
    HANDLE f =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE || f == nullptr) {
        const DWORD error = GetLastError();
        // A failed creation must not look like success, so a missing error code is replaced.
        return error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
    }
    CloseHandle(f);
    DeleteFileW(path);
    return ERROR_SUCCESS;
}

// A face searched among the installed families.
struct FaceSearch {
    const WCHAR* name;
    bool found;
};

// Vertical-writing faces (a leading '@') do not count.
INT FoundFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
    auto* search = reinterpret_cast<FaceSearch*>(lParam);
    if ((fontType & TRUETYPE_FONTTYPE) != 0 && font->lfFaceName[0] != u'@' &&
        lstrcmpW(font->lfFaceName, search->name) == 0) {
        search->found = true;
        return 0;
    }
    return 1;
}

} // namespace

// An empty text passes, as it holds no forbidden character; null does not.
BOOL ApiIsValidFileName(const char* text, BOOL backslashAllowed) {
    if (text == nullptr) {
        return FALSE;
    }
    for (const char* p = text; *p != 0; ++p) {
        const auto c = static_cast<BYTE>(*p);
        if (IsDBCSLeadByte(c)) {
            continue; // the byte after a lead byte is tested like any other
        }
        if (IsForbidden(c, backslashAllowed)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL ApiIsValidLeafName(const char* text) {
    return ApiIsValidFileName(text, FALSE);
}

BOOL ApiIsValidPath(const char* text) {
    if (text == nullptr) {
        return FALSE;
    }
    // The colon of a drive is forbidden elsewhere, so the first two characters are stepped over:
    // "C:\a" is tested as "\a", while "C:\a:b" fails on its second colon.
    if (text[0] != 0 && text[1] == ':') {
        text += 2;
    }
    return ApiIsValidFileName(text, TRUE);
}

const char* ApiFindLeafName(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // A text ending in a backslash gives an empty leaf, not null.
    const char* leaf = AfterLast(text, '\\');
    return leaf != nullptr ? leaf : text;
}

// Gives the part after the last dot of the leaf: "C:\a\b.txt" answers "txt" and length 3. Without
// an extension the whole text comes back with length 0, so the length is what tells the two apart.
// A name without a backslash also counts as having none.
const char* ApiFindExtension(const char* text, INT* length) {
    if (length != nullptr) {
        *length = 0;
    }
    if (text == nullptr) {
        return nullptr;
    }
    const char* leaf = AfterLast(text, '\\');
    const char* dot = leaf != nullptr && *leaf != 0 ? AfterLast(leaf, '.') : nullptr;
    if (dot == nullptr) {
        return text;
    }
    if (length != nullptr) {
        *length = static_cast<INT>(std::strlen(dot));
    }
    return dot;
}

BOOL ApiIsOptionFilePath(const char* text) {
    if (!ApiIsValidPath(text) || AfterLast(text, '\\') == nullptr ||
        !ApiIsValidLeafName(ApiFindLeafName(text))) {
        return FALSE;
    }
    const std::size_t n = std::strlen(text);
    if (n < 4) {
        return FALSE;
    }
    const char* tail = text + n - 4;
    // Setting bit 0x20 folds the case of a letter: 'Z' (0x5A) becomes 'z' (0x7A), so ".ZPO" passes
    // as well.
    return tail[0] == '.' && (tail[1] | 0x20) == 'z' && (tail[2] | 0x20) == 'p' &&
                   (tail[3] | 0x20) == 'o'
               ? TRUE
               : FALSE;
}

BOOL ApiIsUsableFile(SettingContext*, INT kind, const WCHAR* path) {
    if (path == nullptr) {
        return FALSE;
    }
    WCHAR copy[MAX_PATH] = {};
    lstrcpynW(copy, path, MAX_PATH);
    if (!ApiIsAbsolutePath(copy)) {
        return FALSE;
    }
    // Being able to open the bitmap is the whole test; the handle is closed again at once.
    if (kind == 2) {
        HANDLE file = nullptr;
        if (!UiOpenBitmapFile(copy, &file)) {
            return FALSE;
        }
        CloseHandle(file);
        return TRUE;
    }
    if (kind == 3) {
        INT length = 0;
        const WCHAR* extension = CfgFindExtension(copy, &length);
        return CfgFileExists(copy) && extension != nullptr &&
                       EqualsIgnoringCase(extension, u"zpo", length)
                   ? TRUE
                   : FALSE;
    }
    return FALSE;
}

// Copies the text and does not ask the system for a short name. At most 259 bytes and the
// terminator are written, so out needs room for 260.
BOOL ApiShortPathName(const char* path, char* out) {
    if (path == nullptr || out == nullptr) {
        return FALSE;
    }
    const std::size_t n = strnlen(path, MAX_PATH - 1);
    std::memcpy(out, path, n);
    out[n] = 0;
    return TRUE;
}

BOOL ApiFullPathName(const char* path, char* out) {
    if (path == nullptr) {
        return FALSE;
    }
    WCHAR wide[MAX_PATH] = {};
    StgAnsiToWide(wide, path, MAX_PATH);
    if (!CfgFileExists(wide)) {
        const DWORD error = TryCreate(wide);
        // A missing folder is the one failure worth a second try. CreateDirectoryW makes only the
        // last level, so the path is still refused when the parent folder is missing too.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            // The file's folder is made for the test and removed again.
            WCHAR folder[MAX_PATH] = {};
            lstrcpyW(folder, wide);
            WCHAR* leaf = const_cast<WCHAR*>(CfgFindFileName(folder));
            // Without a folder part the write to leaf[-1] below would land before the buffer.
            if (leaf == folder) {
                return FALSE;
            }
            leaf[-1] = 0;
            if (!CreateDirectoryW(folder, nullptr)) {
                return FALSE;
            }
            const DWORD again = TryCreate(wide);
            // Removed before the result is looked at, so a failed second try leaves no folder
            // behind.
            RemoveDirectoryW(folder);
            if (again != ERROR_SUCCESS) {
                return FALSE;
            }
        } else if (error != ERROR_SUCCESS) {
            return FALSE;
        }
    }
    WCHAR full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameW(wide, MAX_PATH, full, nullptr);
    // GetFullPathNameW answers 0 on failure and the size it needs when the buffer is too small, so
    // both ends are tested.
    if (n == 0 || n >= static_cast<DWORD>(MAX_PATH)) {
        return FALSE;
    }
    if (out != nullptr) {
        StgWideToAnsi(out, full, MAX_PATH);
    }
    return TRUE;
}

// The byte is compared before the lead-byte test, so a lead byte can be found but a trail byte
// cannot.
BOOL ApiHasChar(const char* text, BYTE byte) {
    if (text == nullptr) {
        return FALSE;
    }
    for (const char* p = text; *p != 0; ++p) {
        if (static_cast<BYTE>(*p) == byte) {
            return TRUE;
        }
        if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0) {
            ++p;
        }
    }
    return FALSE;
}

BOOL ApiIsDuplexMarginType(INT value) {
    return value >= 1 && value <= 3 ? TRUE : FALSE;
}

BOOL ApiIsFontInstalled(SettingContext*, const char* faceName) {
    if (faceName == nullptr) {
        return FALSE;
    }
    WCHAR name[LF_FACESIZE] = {};
    StgAnsiToWide(name, faceName, LF_FACESIZE);
    FaceSearch search{name, false};
    HDC dc = GetDC(nullptr);
    // With a null family name the system reports one font of each family. The call returns only
    // after the enumeration ends, so the search may live on the stack.
    EnumFontFamiliesW(dc, nullptr, FoundFace, reinterpret_cast<LPARAM>(&search));
    if (dc != nullptr) {
        ReleaseDC(nullptr, dc);
    }
    return search.found ? TRUE : FALSE;
}
