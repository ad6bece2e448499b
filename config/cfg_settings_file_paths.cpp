// Settings-file paths: names from the lists of administrators expanded to
// absolute paths, and the names of the work copies of listed files.
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_settings_file.h"

#include <string>

namespace {

// Turns file names into full paths for the settings lists. The prefix expansion works in place: it
// copies the name aside, matches its prefix without regard to letter case and has a directory
// builder write the result into the caller's buffer. Mode 1 can choose other directories than mode
// 0 for the same prefix. A buffer that is still empty afterwards means that no path was built, and
// the expansion then returns FALSE. The remaining functions derive the names of work copies or
// test a flag key of an ini file.
bool StartsWithNoCase(const WCHAR* text, const char* prefix) {
    for (; *prefix; ++prefix, ++text) {
        WCHAR c = *text;
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<WCHAR>(c - u'A' + u'a');
        }
        // Only the text is folded to lower case, so a prefix must be passed in lower case. A text
        // shorter than the prefix also ends here, because its terminator differs from the prefix
        // character.
        if (c != static_cast<WCHAR>(*prefix)) {
            return false;
        }
    }
    return true;
}

// The driver directory (which ends with a backslash) followed by the name.
void InDriverDir(WCHAR* path, DWORD capacity, const WCHAR* name, SettingContext* ctx) {
    path[0] = 0;
    CfgMakeDriverDirPath(path, capacity, name, CfgGetDriverHandle(ctx));
}

std::u16string Length(const WCHAR* path, DWORD* n) {
    std::u16string s(path);
    *n = static_cast<DWORD>(s.size());
    return s;
}

} // namespace

BOOL CfgExpandPathPrefixesByMode(WCHAR* path, DWORD capacity, INT mode, SettingContext* ctx) {
    if (path == nullptr || capacity == 0 || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (CfgIsDrivePath(path)) {
        return TRUE;
    }
    DWORD length = 0;
    // The builders write into path, so the name they read must be a separate copy.
    const std::u16string name = Length(path, &length);
    // The batch lists place their files beside the driver on every system
    // this driver runs on; older systems took them as system paths.
    const bool lists = mode == 1 && CfgIsNt5OrLater();
    auto prefixed = [&](const char* prefix) { return StartsWithNoCase(name.c_str(), prefix); };
    // The length limit applies to prefixed names only; a plain name goes on to its builder
    // whatever its length.
    if (prefixed("%windir%") || prefixed("%sysdir%") || prefixed("..\\") || prefixed(".\\")) {
        if (length >= MAX_PATH) {
            return FALSE;
        }
    }
    path[0] = 0;
    if (prefixed("%windir%")) {
        // Skips the eight characters of the prefix: "%windir%\a.zsr" leaves "\a.zsr".
        const WCHAR* rest = name.c_str() + 8;
        if (lists) {
            InDriverDir(path, capacity, rest, ctx);
        } else {
            CfgMakeWindowsDirPath(path, capacity, rest);
        }
    } else if (prefixed("%sysdir%")) {
        const WCHAR* rest = name.c_str() + 8;
        if (lists) {
            CfgMakeWorkFolderPath(path, capacity, rest, ctx);
        } else {
            CfgMakeSystemDirPath(path, capacity, rest);
        }
    } else if (prefixed("..\\")) {
        // Here the prefix stays part of the name that is passed on, and the mode makes no
        // difference.
        CfgMakeSystemDirParentPath(path, capacity, name.c_str());
    } else if (prefixed(".\\")) {
        const WCHAR* rest = name.c_str() + 2;
        if (lists) {
            InDriverDir(path, capacity, rest, ctx);
        } else {
            CfgMakeSystemDirPath(path, capacity, rest);
        }
    } else if (lists) {
        InDriverDir(path, capacity, name.c_str(), ctx);
    } else {
        CfgMakeSystemDirPath(path, capacity, name.c_str());
    }
    return path[0] != 0 ? TRUE : FALSE;
}

BOOL CfgExpandPathPrefixes(WCHAR* path, DWORD capacity, SettingContext* ctx) {
    return CfgExpandPathPrefixesByMode(path, capacity, 0, ctx);
}

BOOL CfgExpandSettingsFilePath(WCHAR* path, DWORD capacity, SettingContext* ctx) {
    if (!CfgExpandPathPrefixesByMode(path, capacity, 1, ctx)) {
        return FALSE;
    }
    // When the extension is refused, path already holds the expanded text and not the listed name.
    return CfgHasValidExtension(path);
}

BOOL CfgHasValidExtension(const WCHAR* path) {
    return CfgHasShortExtension(path);
}

WCHAR* CfgMakeAbsoluteInDriverDir(WCHAR* path, DWORD, SettingContext* ctx) {
    if (path == nullptr || ctx == nullptr || CfgIsDrivePath(path)) {
        return path;
    }
    // The capacity argument is not used: path must have room for whatever fits a buffer of
    // MAX_PATH characters. The result is built apart because path is also the input, and path
    // keeps its name when nothing is built.
    WCHAR built[MAX_PATH + 1] = {};
    CfgMakeDriverDirPath(built, MAX_PATH, path, CfgGetDriverHandle(ctx));
    if (built[0] != 0) {
        std::char_traits<char16_t>::copy(path, built,
                                         std::char_traits<char16_t>::length(built) + 1);
    }
    return path;
}

BOOL CfgMakeZsrPath(WCHAR* output, const WCHAR* name, DWORD capacity, SettingContext* ctx) {
    return CfgMakeWorkCopyPath(output, name, capacity, ctx);
}

BOOL CfgMakeZsdPath(WCHAR* output, const WCHAR* name, DWORD capacity) {
    return CfgReplaceExtension(output, name, u"zsd", capacity);
}

BOOL CfgMakeDriverDirCopyPath(WCHAR* output, const WCHAR* name, DWORD, DWORD flags,
                              SettingContext* ctx) {
    if (output == nullptr || name == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    std::u16string built = CfgGetDriverDirectory(ctx);
    built += CfgFindFileName(name);
    // The preset flag is tested first and wins when both flags are set. With neither flag the file
    // keeps its own extension.
    const WCHAR* extension = (flags & kCfgSfPreset) != 0    ? u"zsd"
                             : (flags & kCfgSfQuality) != 0 ? u"zsq"
                                                            : nullptr;
    output[0] = 0;
    if (extension != nullptr) {
        CfgReplaceExtension(output, built.c_str(), extension, MAX_PATH);
        return TRUE;
    }
    // The copy writes no terminator, so the size must stay below MAX_PATH to leave room for it. A
    // longer path leaves output empty, and the result is still TRUE.
    if (built.size() < MAX_PATH) {
        built.copy(output, built.size());
        output[built.size()] = 0;
    }
    return TRUE;
}

BOOL CfgMakeDriverDirQualityPath(WCHAR* output, const WCHAR* name, DWORD capacity,
                                 SettingContext* ctx) {
    return CfgMakeDriverDirCopyPath(output, name, capacity, kCfgSfQuality, ctx);
}

BOOL CfgIsIniFlagSet(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key) {
    if (section == nullptr) {
        return FALSE;
    }
    // 0x7FFF stands for a missing key, so a missing key and a stored 0 both give FALSE, while a
    // stored 1 gives TRUE.
    const UINT value = CfgReadIniInt(section, key, 0x7FFF, iniPath);
    return value != 0x7FFF && value != 0 ? TRUE : FALSE;
}
