// The merge of a pulled configuration into the user's own data when a
// property sheet opens: the lists of the downloaded driver ini (custom
// sizes, stamps, presets, qualities) with their files re-saved locally, and
// the downloaded device cache.
#include "install/inst_pull.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_device_config.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "install/inst_first_use.h"
#include "install/inst_text.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>

namespace {

// Merges what the pull left in the printer's pull folder into the user's own driver ini and files.
// InstMergeServerConfig decides whether a merge is due, opens a session to learn the server
// printer's name, then runs the lists and after them the device cache. Throughout, d is the
// downloaded driver ini and l the user's. List entries are copied into l first, and only then is
// each file loaded into the context and written again, since the re-save takes its file names from
// l. Two marks set to 2 at the end keep a finished merge from running again.
constexpr DWORD kValueChars = 1025;
using enum SettingItem;
// Only items named in these two tables are carried over from a custom size or stamp section; an
// item left out of them keeps the value the user's ini has.
constexpr SettingItem kFreeSizeItems[] = {wdmFreeSizeName, wdmFreeSizeWidth, wdmFreeSizeLength,
                                          wdmFreeSizeTray, wdmFreeSizeOrient};
constexpr SettingItem kStampItems[] = {zdmWmKind,           wdmWmOpaque,
                                       wdmWmUnit,           wdmWmDensity,
                                       wdmWmEffect,         wdmWmPosi,
                                       wdmWmPosiTile,       wdmWmPage,
                                       wdmWmStartPage,      wdmWmEndPage,
                                       wdmWmAngle,          zdmWmID,
                                       wdmWmFontName,       wdmWmFontPoint,
                                       wdmWmColor,          wdmWmColorR,
                                       wdmWmColorG,         wdmWmColorB,
                                       wdmWmFontStyle,      wdmWmFontScale,
                                       wdmWmChar,           wdmWmImage,
                                       wdmWmCharName,       wdmWmImageName,
                                       wdmWmFont,           wdmWMPrinterStamp2PlanePrint,
                                       wdmWMFuncSelectOrder};
constexpr DWORD kLoadPreset = kCfgSfPresetFileQuiet, kLoadQuality = kCfgSfQualityFile;

std::u16string Read(const WCHAR* section, const std::u16string& key, const std::u16string& ini) {
    std::u16string value(kValueChars, u'\0');
    CfgReadIniString(section, key.c_str(), u"", value.data(), kValueChars, ini.c_str());
    // Cut at the terminator so that size() and empty() fit the text and not the buffer. A missing
    // key and an empty one both come back empty.
    value.resize(std::char_traits<WCHAR>::length(value.c_str()));
    return value;
}

std::u16string Key(const char* prefix, INT n, const char* suffix = "") {
    const std::string all = prefix + std::to_string(n) + suffix;
    return {all.begin(), all.end()};
}

std::u16string Leaf(const std::u16string& path) {
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

// Compares the spelling only, ignoring the case of ASCII letters; two different spellings of one
// file count as different.
bool SamePath(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (InstUpperAscii(a[i]) != InstUpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Empty when the folder cannot be had, which the caller tests for; otherwise without a trailing
// backslash, so callers add their own.
std::u16string WorkFolder(SettingContext* ctx) {
    WCHAR work[kPullPathChars + 1] = {};
    if (CfgGetPrinterWorkFolder(ctx, work, kPullPathChars + 1) == 0) {
        return {};
    }
    std::u16string folder = work;
    while (!folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    return folder;
}

// Copies the entry sections of one list kind (custom sizes or stamps).
void CopyEntrySections(SettingContext* ctx, const std::u16string& d, const std::u16string& l,
                       const WCHAR* countKey, std::span<const SettingItem> items,
                       WCHAR* (*format)(WCHAR*, INT, INT, SettingContext*)) {
    // Custom size and stamp counts are kept per language, so only the lists of the context's
    // current language are merged.
    const WCHAR* language = CfgGetLanguageSection(ctx);
    const std::u16string count = Read(language, countKey, d);
    CfgWriteIniString(language, countKey, count.c_str(), l.c_str());
    const INT n = static_cast<INT>(CfgReadIniInt(language, countKey, 0, d.c_str()));
    for (INT i = 0; i < n && i < 0x10000; ++i) {
        WCHAR section[kCfgListNameChars] = {};
        format(section, i, 0, ctx);
        const std::u16string version = Read(section, u"ZstVersion", d);
        // A version absent from d leaves the one in l alone, whereas the items below are written
        // even when empty, so an item d lacks is blanked in l.
        if (!version.empty()) {
            CfgWriteIniString(section, u"ZstVersion", version.c_str(), l.c_str());
        }
        for (const SettingItem item : items) {
            const WCHAR* name = StgGetItemName(ctx, item);
            if (name != nullptr && name[0] != 0) {
                CfgWriteIniString(section, name, Read(section, name, d).c_str(), l.c_str());
            }
        }
    }
}

// Copies a list (presets or qualities) from the server printer's section of
// D into the local printer's section of L, each path rebased into the work
// folder.  Entries whose file name is not a plain name are left out.
void CopyList(ServerPullSession* s, SettingContext* ctx, const std::u16string& d,
              const std::u16string& l, const std::u16string& work, const WCHAR* countKey,
              const char* entryPrefix, bool withComment) {
    const WCHAR* local = CfgGetPrinterName(ctx);
    const INT n = static_cast<INT>(CfgReadIniInt(s->serverPrinter, countKey, 0, d.c_str()));
    // Counts the entries taken and numbers them in l, so a skipped entry leaves no gap: of entries
    // 0, 1 and 2 with 1 refused, entry 2 becomes 1 and the count written is 2. Names and comments
    // are therefore read with i and written with kept.
    INT kept = 0;
    for (INT i = 0; i < n && i < 0x10000; ++i) {
        const std::u16string leaf = Leaf(Read(s->serverPrinter, Key(entryPrefix, i), d));
        if (!InstIsSafeServerFileName(leaf.c_str())) {
            continue;
        }
        const std::u16string path = work + u"\\" + leaf;
        CfgWriteIniString(local, Key(entryPrefix, kept).c_str(), path.c_str(), l.c_str());
        CfgWriteIniString(local, Key(entryPrefix, kept, "Name").c_str(),
                          Read(s->serverPrinter, Key(entryPrefix, i, "Name"), d).c_str(),
                          l.c_str());
        if (withComment) {
            CfgWriteIniString(local, Key(entryPrefix, kept, "Comment").c_str(),
                              Read(s->serverPrinter, Key(entryPrefix, i, "Comment"), d).c_str(),
                              l.c_str());
        }
        ++kept;
    }
    // Written after the loop, when the number of kept entries is known. Entries of a longer
    // earlier list stay in l beyond this count.
    CfgWriteIniString(local, countKey, InstDecimalText(kept).c_str(), l.c_str());
}

// Runs read with the context's cached printer name replaced by the server
// printer's, so that a downloaded file's sections are found; the name is
// put back afterwards.
template <class Read> auto AsServerPrinter(ServerPullSession* s, SettingContext* ctx, Read read) {
    WCHAR saved[kPrinterNameChars] = {};
    std::memcpy(saved, ctx->work->printerName, sizeof saved);
    // Zeroing the whole field first gives the copy its terminator, since at most kPrinterNameChars
    // - 1 characters follow, and leaves no tail of a longer local name.
    std::memset(ctx->work->printerName, 0, sizeof ctx->work->printerName);
    std::char_traits<WCHAR>::copy(
        ctx->work->printerName, s->serverPrinter,
        std::min<std::size_t>(kPrinterNameChars - 1,
                              std::char_traits<WCHAR>::length(s->serverPrinter)));
    // The result is held until the name is back in place, so read has to return a value. Anything
    // to be stored under the local printer's name must run after this call, not within read.
    const auto result = read();
    std::memcpy(ctx->work->printerName, saved, sizeof saved);
    return result;
}

// Loads a downloaded settings file into the context as the server printer
// would read it: TRUE only when the file was read whole, for a file is
// re-saved as the user's own only from what it holds.  A quality file whose
// header no longer fits is rebuilt from the driver's copy by the load and
// read again; any other refused or short file is not taken.
BOOL LoadAsServer(ServerPullSession* s, SettingContext* ctx, const std::u16string& path,
                  DWORD mode) {
    const auto load = [&] {
        return AsServerPrinter(
            s, ctx, [&] { return CfgLoadSettingsFile(ctx->printer, path.c_str(), mode, ctx); });
    };
    CfgLoadResult loaded = load();
    // One second try and no more, and only for quality modes; if the header is refused again the
    // file is given up. A preset with a refused header is not retried.
    if (loaded == CfgLoadResult::kHeaderRefused && (mode & kCfgSfQuality) != 0) {
        loaded = load();
    }
    return loaded == CfgLoadResult::kApplied ? TRUE : FALSE;
}

// Re-saves each listed file of L from its downloaded copy; a downloaded file
// that is not taken leaves the local file as it is and is named in refused.
void ResaveFiles(ServerPullSession* s, SettingContext* ctx, const std::u16string& l,
                 const std::u16string& folder, INT count, const char* entryPrefix, DWORD mode,
                 BOOL (*write)(SettingContext*, INT), std::vector<std::u16string>* refused) {
    // Each load overwrites settings in the context, so the state is pushed once before the loop
    // and popped once after it. The loop has no early return, which keeps the two in pairs.
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < count && i < 0x10000; ++i) {
        // CopyList has already rebased these paths into the work folder, so only the file name is
        // used, to find the downloaded copy in the pull folder.
        const std::u16string leaf = Leaf(Read(CfgGetPrinterName(ctx), Key(entryPrefix, i), l));
        if (!InstIsSafeServerFileName(leaf.c_str())) {
            continue;
        }
        const std::u16string downloaded = folder + u"\\" + leaf;
        if (LoadAsServer(s, ctx, downloaded, mode)) {
            // Writes what the load just put in the context to entry i of the user's list. The
            // index fits because the list being walked is the renumbered one in l, not the
            // server's.
            write(ctx, i);
        } else if (refused != nullptr) {
            refused->push_back(downloaded);
        }
    }
    FmPopSettingsHistory(ctx, 1);
}

// Marks the presets for refresh in the printer data and in the driver ini alike, as
// InstReloadPulledSettings does after a download.
void SetPresetRefresh(SettingContext* ctx) {
    const DWORD refresh = 1;
    CfgSetPrinterDataBinary(ctx->printer, &refresh, sizeof refresh, u"PresetRefresh");
    CfgWriteIniString(CfgGetPrinterName(ctx), u"PresetRefresh", u"1", CfgGetDriverIniPath(ctx));
}

} // namespace

BOOL InstMergeDownloadedLists(ServerPullSession* s, SettingContext* ctx,
                              std::vector<std::u16string>* refused) {
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    WCHAR folderBuffer[kPullPathChars + 1] = {};
    const std::u16string work = WorkFolder(ctx);
    if (s == nullptr || driverIni == nullptr || work.empty() ||
        !InstGetPrinterPullFolder(folderBuffer, kPullPathChars + 1, ctx)) {
        return FALSE;
    }
    const std::u16string l = driverIni;
    const std::u16string iniName = Leaf(l);
    // Nothing is merged when the driver ini in use is the one lying directly in the work folder.
    // With work folder "C:\w" and the ini at "C:\W\a.ini" the two paths compare equal, as case is
    // ignored.
    if (iniName.empty() || SamePath(l, work + u"\\" + iniName)) {
        return FALSE;
    }
    const std::u16string folder = folderBuffer;
    const std::u16string d = folder + u"\\" + iniName;
    CopyEntrySections(ctx, d, l, u"FreeSizeCount", kFreeSizeItems, CfgFormatFreeSizeSection);
    CopyEntrySections(ctx, d, l, u"StampCount", kStampItems, CfgFormatStampSection);
    CopyList(s, ctx, d, l, work, u"Count", "PresetList", true);
    CopyList(s, ctx, d, l, work, u"QualityCount", "QualityList", false);
    // Presets cached before the copy would describe the old list, so the cache is freed before the
    // count is taken and the files are re-saved.
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    ResaveFiles(s, ctx, l, folder, CfgGetPresetCount(ctx), "PresetList", kLoadPreset,
                CfgWritePresetFile, refused);
    ResaveFiles(s, ctx, l, folder, CfgGetQualityCount(ctx), "QualityList", kLoadQuality,
                CfgWriteQualityFile, refused);
    return TRUE;
}

BOOL InstMergeDownloadedDeviceCache(const WCHAR* path, ServerPullSession* s, SettingContext* ctx) {
    if (path == nullptr || s == nullptr) {
        return FALSE;
    }
    // 7 is also the default, so a missing file, section or key acts like a stored 7: the user's
    // device cache is cleared, and neither a save nor a preset refresh follows.
    if (CfgReadIniInt(s->serverPrinter, u"BidiFlag", 7, path) == 7) {
        InstClearDeviceCache(ctx);
        return TRUE;
    }
    // The downloaded cache is filed under the server printer's name, so the load runs with that
    // name. The save comes after the local name is restored.
    AsServerPrinter(s, ctx, [&] { return InstLoadDeviceCacheFrom(path, ctx); });
    InstSaveDeviceCache(ctx);
    SetPresetRefresh(ctx);
    return TRUE;
}

BOOL InstMergeServerDeviceCache(ServerPullSession* s, SettingContext* ctx) {
    WCHAR folder[kPullPathChars + 1] = {};
    if (!InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx)) {
        return FALSE;
    }
    const std::u16string path = std::u16string(folder) + u"\\KVBIDIFL.ini";
    return InstMergeDownloadedDeviceCache(path.c_str(), s, ctx);
}

BOOL InstMergeServerConfig(SettingContext* ctx, std::vector<std::u16string>* refused) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WORD state = 0xFFFF;
    if (!InstGetInstallRecordState(ctx->printer, &state)) {
        return FALSE;
    }
    // State 0 goes straight on, state 1 only once the sync succeeds, and other states end here.
    // The sync is not called for state 0.
    if (!(state == 0 || (state == 1 && InstSyncInstallStateEx(ctx->printer, 0, nullptr)))) {
        return FALSE;
    }
    DWORD hubcfgIni = 0;
    // A merge needs a pull already done (state 1) and a stored mark of 1; the 2 written after a
    // merge stops later calls at this point.
    if (InstGetServerPullState(ctx) != 1 || !InstReadHubcfgIni(ctx->printer, &hubcfgIni) ||
        hubcfgIni != 1) {
        return FALSE;
    }
    std::unique_ptr<ServerPullSession> session(new (std::nothrow) ServerPullSession);
    if (!session) {
        return FALSE;
    }
    ServerPullSession* s = session.get();
    // The plain new leaves the members unset, so the whole session is zeroed before the library is
    // loaded into it.
    std::memset(s, 0, sizeof *s);
    if (!InstLoadServerLibrary(s, ctx)) {
        return FALSE;
    }
    s->getServerType(CfgGetPrinterName(ctx), sizeof s->serverPrinter, sizeof s->serverText,
                     s->serverPrinter, s->serverText);
    // Guarantees an end to the text before it is converted and used as a section name.
    s->serverPrinter[kPullPathChars - 1] = 0;
    StgWideToAnsi(s->serverPrinterAnsi, s->serverPrinter, sizeof s->serverPrinterAnsi);
    BOOL result = FALSE;
    WCHAR folder[kPullPathChars + 1] = {};
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    // With the library loaded, failures from here on only leave result at FALSE, so that the one
    // unload below is always reached.
    if (InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx) && driverIni != nullptr) {
        const std::u16string d = std::u16string(folder) + u"\\" + Leaf(driverIni);
        // The downloaded ini must carry the mark 1 as well. If the lists cannot be merged, both
        // marks stay at 1 and a later call can try again.
        if (CfgReadIniInt(u"hubcfg", u"HubcfgFlg", 0, d.c_str()) == 1 &&
            InstMergeDownloadedLists(s, ctx, refused)) {
            InstMergeServerDeviceCache(s, ctx);
            // Refused files do not hold this back: they are only named in refused, and the merge
            // still counts as done.
            InstWriteHubcfgIni(ctx->printer, 2);
            CfgWriteIniString(u"hubcfg", u"HubcfgFlg", u"2", d.c_str());
            result = TRUE;
        }
    }
    InstUnloadServerLibrary(s);
    return result;
}
