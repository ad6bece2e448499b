// Import of the default preset and quality lists, the reconcile and the
// one-time refresh of the batch presets.
#include "install/inst_default_lists.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_section.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "install/inst_driver_files.h"
#include "install/inst_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"
#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/predicates_input.h"
#include "settings/private_fields.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr DWORD kNameChars = 513;
constexpr UiPage kRefreshDialog = UiPage::ZPD_IDD_DIALOG_OPTION;
constexpr WORD kRefreshDialogKind = 4;
constexpr INT kStoredItemsClass = 2;

thread_local InstImportObserver gObserver = nullptr;
thread_local void* gObserverUser = nullptr;

void Tell(BOOL preset, const WCHAR* listed, const WCHAR* name, INT outcome) {
    if (gObserver != nullptr) {
        gObserver(gObserverUser, preset, listed, name, outcome);
    }
}

// The first characters of a name (all of a shorter one).
std::u16string_view Leading(const WCHAR* name, std::size_t count) {
    const std::u16string_view view(name);
    return view.substr(0, count);
}

// Entry i of a list of the default file's section (read once), expanded;
// false when absent or it cannot be expanded.
bool ReadListed(const CfgIniSection& listing, const char16_t* key, UINT i, WCHAR* out,
                SettingContext* ctx) {
    out[0] = 0;
    const std::u16string name = key + InstDecimalText(i);
    return listing.ReadString(name.c_str(), u"", out, MAX_PATH) != 0 && out[0] != 0 &&
           CfgExpandSettingsFilePath(out, MAX_PATH, ctx) && out[0] != 0;
}

// The listed file and its working copy; the working copy is made or
// refreshed from the listed file (mode 4 presets, 16 qualities).
void InstallListed(const WCHAR* listed, const WCHAR* working, DWORD flags, DWORD mode,
                   SettingContext* ctx) {
    INT copied = CfgInstallDriverFile(listed, nullptr, kCfgCopyWhenChanged, ctx);
    if (copied == kCfgCopyFailed && (flags & kInstImportDoneMark) != 0) {
        copied = CfgInstallDriverFile(listed, nullptr, kCfgCopyWhenChanged, ctx);
    }
    InstReportFile(listed, copied);
    if (!CfgFileExists(working)) {
        if ((flags & kInstImportDoneMark) != 0) {
            CfgInstallDriverFile(working, CfgFindFileName(listed), kCfgCopyWhenMissing, ctx);
        }
        if (!CfgHasZstVersion(working, ctx)) {
            CfgImportRuleSettingsFile(working, listed, mode, ctx);
        }
    } else if ((flags & kInstImportKeepCopy) == 0) {
        CfgImportRuleSettingsFile(working, listed, mode, ctx);
    }
}

bool PassesRules(const WCHAR* listed, SettingContext* ctx) {
    return CfgIsFileEnabledForDriver(listed, ctx) && CfgEvalFileConditions(listed, ctx) &&
           CfgIsFileAllowedByStamp(listed, ctx);
}

constexpr DWORD kKeptTextChars = 1024;

// A preset a user saved, as its list entry holds it.
struct KeptPreset {
    std::u16string path, name, comment;
};

std::vector<KeptPreset> UserPresets(SettingContext* ctx) {
    std::vector<KeptPreset> out;
    const INT count = CfgGetPresetCount(ctx);
    for (INT n = 0; n < count && n < kInstMaxPresets; ++n) {
        WCHAR values[3][kKeptTextChars + 1] = {};
        for (INT kind : {kCfgPresetKeyPath, kCfgPresetKeyName, kCfgPresetKeyComment}) {
            WCHAR key[kCfgListNameChars] = {};
            CfgReadIniString(CfgGetPrinterName(ctx), CfgFormatPresetKey(key, n, kind), u"",
                             values[kind], kKeptTextChars, CfgGetDriverIniPath(ctx));
        }
        if (values[kCfgPresetKeyPath][0] != 0 && CfgIsUserPresetFile(values[kCfgPresetKeyPath])) {
            out.push_back({values[kCfgPresetKeyPath], values[kCfgPresetKeyName],
                           values[kCfgPresetKeyComment]});
        }
    }
    return out;
}

// Puts the kept presets back after the import, whichever way it ends.
class KeepUserPresets {
  public:
    KeepUserPresets(SettingContext* ctx, const std::vector<KeptPreset>& kept)
        : ctx_(ctx), kept_(kept) {}
    ~KeepUserPresets() {
        for (const KeptPreset& p : kept_) {
            if (CfgGetPresetCount(ctx_) >= kInstMaxPresets) {
                break;
            }
            CfgAppendPreset(ctx_, p.path.c_str(), p.name.c_str(), p.comment.c_str());
        }
    }
    KeepUserPresets(const KeepUserPresets&) = delete;
    KeepUserPresets& operator=(const KeepUserPresets&) = delete;

  private:
    SettingContext* ctx_;
    const std::vector<KeptPreset>& kept_;
};

} // namespace

void InstSetImportObserver(InstImportObserver observer, void* user) {
    gObserver = observer;
    gObserverUser = user;
}

BOOL InstFindPresetInList(const WCHAR* path, INT count, const InstPresetRecord* records,
                          INT* index) {
    if (path == nullptr || records == nullptr) {
        return FALSE;
    }
    const WCHAR* name = CfgFindFileName(path);
    for (INT i = 0; i < count; ++i) {
        if (zelp::platform::EqualNoCase(Leading(name, 8),
                                        Leading(CfgFindFileName(records[i].zsdPath), 8))) {
            if (index != nullptr) {
                *index = i;
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL InstImportDefaultPresets(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                              SettingContext* ctx, INT oldCount, const InstPresetRecord* old) {
    if (defaultFile == nullptr || section == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const bool tested = (flags & kInstImportTested) != 0;
    const bool doneMark = (flags & kInstImportDoneMark) != 0;
    // The list starts again from the default presets; the presets users
    // saved stay, after them.
    std::vector<KeptPreset> kept;
    if ((flags & kInstImportRegister) != 0 && (flags & kInstImportOnlyNew) == 0 &&
        !(doneMark && tested)) {
        kept = UserPresets(ctx);
        CfgClearPresetList(ctx);
    }
    const KeepUserPresets keep{ctx, kept};
    INT count = CfgGetPresetCount(ctx);
    const CfgIniSection listing(section, defaultFile);
    const UINT listed = listing.ReadInt(u"NumDeficonfiles", kInstMissingCount);
    if (listed == kInstMissingCount || listed == 0) {
        return TRUE;
    }
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    if (!InstIsDrivePath(driverIni)) {
        return FALSE;
    }
    const WCHAR* printer = CfgGetPrinterName(ctx);
    WCHAR file[MAX_PATH + 1];
    WCHAR working[MAX_PATH + 1];
    WCHAR name[kNameChars];
    WCHAR comment[kNameChars];
    for (UINT i = 1; i <= listed && i <= kInstMaxListed; ++i) {
        if (!ReadListed(listing, u"Deficonfiles", i, file, ctx) ||
            !CfgMakeZsrPath(working, file, MAX_PATH, ctx) || working[0] == 0) {
            Tell(TRUE, file, u"", kInstMissing);
            continue;
        }
        if ((flags & kInstImportRegister) != 0) {
            CfgReadIniString(section, u"setname", u"", name, kNameChars, file);
            CfgReadIniString(section, u"setcomment", u"", comment, kNameChars, file);
            const bool full = count + 1 > kInstMaxPresets;
            bool admitted = false;
            if (tested && doneMark) {
                admitted = PassesRules(file, ctx);
            } else if (tested) {
                admitted = (flags & kInstImportOnlyNew) != 0 && i != 1 &&
                           !InstFindPresetInList(file, oldCount, old, nullptr) &&
                           PassesRules(file, ctx);
            } else {
                admitted = CfgIsFileEnabledForDriver(file, ctx) != FALSE;
            }
            if (admitted && full) {
                Tell(TRUE, file, name, kInstListFull);
                break;
            }
            if (admitted) {
                CfgAddPresetFileIfApplicable(driverIni, working, name, comment,
                                             tested ? kCfgAdmitTested : 0, ctx);
                if (tested && !doneMark &&
                    !CfgCheckSettingsFileHeader(working, printer, kCfgSfRead, FALSE, ctx, nullptr,
                                                nullptr, nullptr, FALSE)) {
                    CfgImportRuleSettingsFile(working, file, kCfgSfPresetFile, ctx);
                }
                // The admission applies the rules again: count what the list holds.
                const INT now = CfgGetPresetCount(ctx);
                admitted = now > count;
                count = now;
            }
            Tell(TRUE, file, name, admitted ? kInstRegistered : kInstNotRegistered);
        }
        if ((flags & kInstImportConvert) != 0) {
            CfgImportRuleSettingsFile(working, file, kCfgSfPresetFile, ctx);
        }
        if ((flags & kInstImportInstall) != 0) {
            InstallListed(file, working, flags, kCfgSfPresetFile, ctx);
        }
        if ((flags & kInstImportDelete) != 0) {
            CfgDeleteFile(working);
        }
    }
    if (doneMark) {
        CfgWriteIniString(section, u"DrvInstPresetDone", u"1", defaultFile);
    }
    return TRUE;
}

BOOL InstImportDefaultQualities(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                                SettingContext* ctx) {
    if (defaultFile == nullptr || section == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if ((flags & kInstImportRegister) != 0) {
        CfgResetQualityCount(ctx);
    }
    const CfgIniSection listing(section, defaultFile);
    const UINT listed = listing.ReadInt(u"NumDefqualityfiles", kInstMissingCount);
    if (listed == kInstMissingCount || listed == 0) {
        return TRUE;
    }
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    if (!InstIsDrivePath(driverIni)) {
        return FALSE;
    }
    WCHAR file[MAX_PATH + 1];
    WCHAR working[MAX_PATH + 1];
    WCHAR name[kNameChars];
    for (UINT i = 1; i <= listed && i <= kInstMaxListed; ++i) {
        if (!ReadListed(listing, u"Defqualityfiles", i, file, ctx) ||
            !CfgMakeZsrPath(working, file, MAX_PATH, ctx) || working[0] == 0) {
            Tell(FALSE, file, u"", kInstMissing);
            continue;
        }
        if ((flags & kInstImportRegister) != 0) {
            name[0] = 0;
            CfgReadIniString(section, u"qualityname", u"", name, kNameChars, file);
            CfgAddQualityFile(driverIni, working, name, static_cast<INT>(i), ctx);
            Tell(FALSE, file, name, kInstRegistered);
        }
        if ((flags & kInstImportConvert) != 0) {
            CfgImportRuleSettingsFile(working, file, kCfgSfQualityFile, ctx);
        }
        if ((flags & kInstImportInstall) != 0) {
            InstallListed(file, working, flags, kCfgSfQualityFile, ctx);
        }
        if ((flags & kInstImportDelete) != 0) {
            CfgDeleteFile(working);
        }
    }
    if ((flags & kInstImportDoneMark) != 0) {
        CfgWriteIniString(section, u"DrvInstQualityDone", u"1", defaultFile);
    }
    return TRUE;
}

BOOL InstImportDefaultLists(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                            SettingContext* ctx) {
    if (defaultFile == nullptr || ctx == nullptr) {
        return FALSE;
    }
    CfgImportDeviceSettingsText(defaultFile, kCfgSfDefaults, ctx);
    const BOOL presets = InstImportDefaultPresets(defaultFile, section, flags | kInstImportRegister,
                                                  ctx, 0, nullptr);
    const BOOL qualities =
        InstImportDefaultQualities(defaultFile, section, flags | kInstImportRegister, ctx);
    return presets && qualities ? TRUE : FALSE;
}

BOOL InstReadDriverIniDefaultZst(WCHAR* output, SettingContext* ctx) {
    if (output == nullptr) {
        return FALSE;
    }
    output[0] = 0;
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return CfgReadIniString(CfgGetPrinterName(ctx), u"DefaultZst", u"", output, MAX_PATH,
                            CfgGetDriverIniPath(ctx)) != 0 &&
                   output[0] != 0
               ? TRUE
               : FALSE;
}

BOOL InstIsPresetFileUsable(const WCHAR* path, SettingContext* ctx) {
    if (path == nullptr || ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    std::unique_ptr<SettingsBlock> kept(new (std::nothrow) SettingsBlock);
    if (!kept) {
        return FALSE;
    }
    std::memcpy(kept.get(), ctx->settings, sizeof(SettingsBlock));
    const INT status = StgGetFileLoadStatus(ctx);
    const CfgLoadResult loaded =
        CfgLoadSettingsFile(ctx->printer, path, kCfgSfPresetFileQuiet | kCfgSfRead, ctx);
    BOOL usable = FALSE;
    // Status 2 (unreadable) counts as usable, as the batch set-up has
    // always taken it: the preset list entry is kept for a later reader.
    if (loaded != CfgLoadResult::kHeaderRefused && loaded != CfgLoadResult::kLockRefused) {
        const ItemNode* node = DscFindItemNode(ctx, ItemId(SettingItem::zdmPresetNo));
        usable = node == nullptr || static_cast<INT>(DscGetItemAlertMessage(node, ctx)) <= 0;
    }
    std::memcpy(ctx->settings, kept.get(), sizeof(SettingsBlock));
    StgSetFileLoadStatus(ctx, status);
    return usable;
}

BOOL InstReconcileBatchPresets(SettingContext* ctx, BOOL ask) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    const INT count = CfgGetPresetCount(ctx) < 0 ? 0 : CfgGetPresetCount(ctx);
    std::unique_ptr<InstPresetRecord[]> records(new (std::nothrow) InstPresetRecord[count + 1]());
    if (!records) {
        return FALSE;
    }
    WCHAR key[kCfgListNameChars];
    for (INT i = 0; i < count; ++i) {
        InstPresetRecord& r = records[i];
        CfgReadIniString(printer, CfgFormatPresetKey(key, i, kCfgPresetKeyPath), u"", r.filePath,
                         MAX_PATH, driverIni);
        CfgMakeZsdPath(r.zsdPath, r.filePath, MAX_PATH);
        CfgReadIniString(printer, CfgFormatPresetKey(key, i, kCfgPresetKeyName), u"", r.name,
                         kNameChars, driverIni);
        CfgReadIniString(printer, CfgFormatPresetKey(key, i, kCfgPresetKeyComment), u"", r.comment,
                         kNameChars, driverIni);
    }
    WCHAR defaultFile[MAX_PATH + 1];
    if (!InstReadDriverIniDefaultZst(defaultFile, ctx)) {
        return FALSE;
    }
    if (!InstIsDrivePath(defaultFile)) {
        CfgMakeAbsoluteInDriverDir(defaultFile, MAX_PATH, ctx);
    }
    const WCHAR* language = CfgGetLanguageSection(ctx);
    const CfgIniSection listing(language, defaultFile);
    const UINT listedCount = listing.ReadInt(u"NumDeficonfiles", kInstMissingCount);
    // A count past the longest list is refused before it sizes anything.
    if (listedCount == kInstMissingCount || listedCount > kInstMaxListed) {
        return FALSE;
    }
    std::unique_ptr<WCHAR[]> listed(new (std::nothrow)
                                        WCHAR[(std::size_t{listedCount} + 1) * (MAX_PATH + 1)]);
    if (!listed) {
        return FALSE;
    }
    for (UINT i = 1; i <= listedCount; ++i) {
        if (!ReadListed(listing, u"Deficonfiles", i, &listed[(i - 1) * (MAX_PATH + 1)], ctx)) {
            return FALSE;
        }
    }
    bool anyDropped = false;
    for (INT i = 0; i < count; ++i) {
        InstPresetRecord& r = records[i];
        INT length = 0;
        const WCHAR* extension = CfgFindExtension(r.filePath, &length);
        if (extension == nullptr || length == 0) {
            continue;
        }
        if (zelp::platform::EqualNoCase(extension, u"zsr")) {
            for (UINT k = 0; k < listedCount; ++k) {
                const WCHAR* file = &listed[k * (MAX_PATH + 1)];
                if (zelp::platform::EqualNoCase(CfgFindFileName(file),
                                                CfgFindFileName(r.zsdPath))) {
                    if (!CfgEvalFileConditions(file, ctx) || !CfgIsFileAllowedByStamp(file, ctx)) {
                        r.drop = 1;
                    }
                    break;
                }
            }
        } else if (!InstIsPresetFileUsable(r.filePath, ctx)) {
            r.drop = 1;
        }
        anyDropped = anyDropped || r.drop != 0;
    }
    if (anyDropped && ask &&
        StgAskWarningOkCancel(ctx, nullptr, TextId::DropPresetsQuestion) != IDOK) {
        return FALSE;
    }
    CfgClearPresetList(ctx);
    for (INT i = 0; i < count; ++i) {
        if (records[i].drop == 0) {
            CfgAppendPreset(ctx, records[i].filePath, records[i].name, records[i].comment);
        }
    }
    return InstImportDefaultPresets(defaultFile, language,
                                    kInstImportRegister | kInstImportTested | kInstImportOnlyNew,
                                    ctx, count, records.get());
}

namespace {

// Whether the refresh of the preset list is still to be made for this mode
// (mode 0 becomes 1 where nothing is asked).
bool RefreshDue(SettingContext* ctx, INT* mode) {
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    const UINT packDone = CfgReadIniInt(printer, u"PackInstallDone", 0, driverIni);
    if (*mode == 2 && packDone == 1) {
        return false;
    }
    if (*mode == 0 && (StgGetEnv(ctx, EnvField::BiDirect) == 1 || packDone == 1)) {
        *mode = 1;
    }
    return CfgReadIniInt(printer, u"PresetRefresh", 0, driverIni) == 0;
}

// The list cleared and written again with the mark, in one replacement of
// the driver ini kept together with the printer-data mark: a disk that
// fills half way leaves the list as it was, never cut short, and the
// refresh comes again.
BOOL MakeRefresh(SettingContext* ctx) {
    zelp::platform::RegistryChange change;
    zelp::platform::ProfileBeginDeferredWrites();
    InstReconcileBatchPresets(ctx, FALSE);
    CfgWriteIniString(CfgGetPrinterName(ctx), u"PresetRefresh", u"1", CfgGetDriverIniPath(ctx));
    DWORD one = 1;
    std::u16string value = u"PresetRefresh";
    const DWORD marked = SetPrinterDataW(ctx->printer, value.data(), REG_BINARY,
                                         reinterpret_cast<BYTE*>(&one), sizeof one);
    return zelp::platform::ProfileEndDeferredWritesAfter([&] {
        if (marked != ERROR_SUCCESS) {
            SetLastError(marked);
            return FALSE;
        }
        return change.Commit();
    });
}

} // namespace

// What a document sheet's opening holds for its close.
constexpr DWORD kHeldRefresh = 1;         // the refresh alone (nothing was asked)
constexpr DWORD kHeldRefreshAndItems = 2; // confirmed with the dialog page: its items too

BOOL InstRefreshBatchPresets(SettingContext* ctx, INT mode) {
    if (mode == 0) {
        return InstMakeBatchPresetRefresh(ctx, InstAskBatchPresetRefresh(ctx));
    }
    if (ctx == nullptr || ctx->work == nullptr || !RefreshDue(ctx, &mode)) {
        return TRUE;
    }
    if (mode == 2) {
        if (CfgIsTerminalServerCached(ctx->printer) != FALSE) {
            return TRUE;
        }
        StgShowMessage(ctx, nullptr, TextId::DeviceQueryNotice, MB_ICONINFORMATION, MB_OK);
    } else if (mode != 1) {
        return TRUE;
    }
    return MakeRefresh(ctx);
}

DWORD InstAskBatchPresetRefresh(SettingContext* ctx) {
    INT mode = 0;
    if (ctx == nullptr || ctx->work == nullptr || !RefreshDue(ctx, &mode)) {
        return 0;
    }
    if (mode != 0) {
        return kHeldRefresh;
    }
    if (CfgIsTerminalServerCached(ctx->printer) != FALSE) {
        return 0;
    }
    StgShowMessage(ctx, nullptr, TextId::DeviceQueryNotice, MB_ICONINFORMATION, MB_OK);
    if (UiRunSubDialog(ctx, kRefreshDialogKind, kRefreshDialog, nullptr) != IDOK) {
        return 0;
    }
    return kHeldRefreshAndItems;
}

BOOL InstMakeBatchPresetRefresh(SettingContext* ctx, DWORD held) {
    INT mode = 1;
    if (held == 0 || ctx == nullptr || ctx->work == nullptr || !RefreshDue(ctx, &mode)) {
        return TRUE;
    }
    if (held == kHeldRefreshAndItems) {
        CfgWriteStoredItems(ctx->printer, ctx, kStoredItemsClass, 0);
    }
    return MakeRefresh(ctx);
}

BOOL InstAnnounceBatchPresetRefresh(SettingContext* ctx) {
    INT mode = 2;
    if (ctx == nullptr || ctx->work == nullptr || !RefreshDue(ctx, &mode) ||
        CfgIsTerminalServerCached(ctx->printer) != FALSE) {
        return FALSE;
    }
    StgShowMessage(ctx, nullptr, TextId::DeviceQueryNotice, MB_ICONINFORMATION, MB_OK);
    return TRUE;
}
