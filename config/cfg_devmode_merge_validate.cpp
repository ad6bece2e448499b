// The second half of the device-mode merge: the duplex and media fields
// the caller gave, the stamp and the user's stored quality, the module
// notices, resolution and paper geometry, the connection bytes and the
// check of every item.
#include "config/cfg_devmode_merge.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "description/host_library.h"
#include "description/paper_geometry.h"
#include "platform/spooler/spooler.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_model.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/settings_block_scope.h"
#include "settings/vocab_lookup.h"

#include <cstddef>

namespace {

constexpr LONG_PTR kDuplexVertical = 2;   // DMDUP_VERTICAL
constexpr LONG_PTR kDuplexHorizontal = 3; // DMDUP_HORIZONTAL
constexpr LONG_PTR kDuplexTypeTop = 1;    // zdmDuplexType: bound at the top of the page
constexpr LONG_PTR kDuplexTypeLeft = 3;   // bound on its left
constexpr DWORD kQualityFileMode = kCfgSfUserQuality;
constexpr DWORD kQualityKeyChars = 32;

// The binding a two-sided dmDuplex asks for.  DMDUP_VERTICAL binds at the
// sheet's long edge, DMDUP_HORIZONTAL at its short edge: upright, the long
// edge is the page's side and the short edge its top; turned, the other way
// round.  A top binding keeps or becomes one of item list 0 (1 top, 17 and
// 20 the booklets opened to the top), a side binding one of list 1 (2 right,
// 3 left, and the booklets opened to a side); a booklet stays a booklet.
LONG_PTR DuplexTypeFor(LONG_PTR type, bool topBinding) {
    const auto t = static_cast<std::int32_t>(type);
    if (topBinding) {
        if (StgIsItemInList(0, t)) {
            return type;
        }
        return t == 18 || t == 19 ? 17 : t == 21 || t == 22 ? 20 : 1;
    }
    if (StgIsItemInList(1, t)) {
        return type;
    }
    return t == 17 ? 19 : t == 20 ? 22 : 3;
}

// Step 1: the caller's dmDuplex decides the duplex items; duplex switched on
// by it binds at the top or on the left.
void MergeDuplex(SettingContext* ctx) {
    const LONG_PTR d = static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmDuplex));
    const bool landscape = StgGetItem(ctx, SettingItem::dmOrientation) == kStgLandscape;
    const bool topBinding =
        (d == kDuplexVertical && landscape) || (d == kDuplexHorizontal && !landscape);
    if (d == kDuplexVertical || d == kDuplexHorizontal) {
        if (StgGetItem(ctx, SettingItem::zdmFuncSelectDuplex) != 0) {
            const LONG_PTR t =
                DuplexTypeFor(StgGetItem(ctx, SettingItem::zdmDuplexType), topBinding);
            StgWriteRaw(ctx, StgFindItem(ctx, SettingItem::zdmDuplexType), t);
        } else {
            StgSetItem(ctx, SettingItem::zdmFuncSelectDuplex, 1);
            StgSetItem(ctx, SettingItem::zdmDuplexType,
                       topBinding ? kDuplexTypeTop : kDuplexTypeLeft);
        }
    } else if (StgGetItem(ctx, SettingItem::wdmCustomFunc0) == 0) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectDuplex, 0);
    }
}

// Step 8: the source geometry from the fields both sides carry, else from
// the block's own fields when the orientation came along.
void MergeSourceGeometry(SettingsBlock* block, SettingContext* ctx, DWORD common) {
    const auto fromFields = [&](DWORD fields) {
        const bool userSize = (fields & DM_PAPERLENGTH) != 0 && (fields & DM_PAPERWIDTH) != 0 &&
                              static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmPaperWidth)) > 0 &&
                              static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmPaperLength)) > 0;
        if (userSize && (fields & DM_PAPERSIZE) == 0) {
            StgSetSourceGeometryFromPublic(block, ctx);
        } else if ((fields & DM_PAPERSIZE) != 0) {
            StgComputeSourceGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                                     SettingItem::dmPaperSize, ctx, block);
        }
    };
    if ((common & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0) {
        fromFields(common);
    } else if ((common & DM_ORIENTATION) != 0) {
        fromFields(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmFields)));
    }
}

// The user quality being applied on this thread: the settings-file load
// it calls merges again, and that merge must not load the file once more.
thread_local const SettingContext* qualityInProgress = nullptr;

} // namespace

void StgApplyPublicDuplex(SettingContext* ctx) {
    if (ctx != nullptr && ctx->settings != nullptr) {
        MergeDuplex(ctx);
    }
}

void StgValidateMergedSettings(SettingsBlock* block, const BYTE* working, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || working == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const DWORD mergeFlags = ctx->work->mergeFlags;
    const DWORD common = static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmFields)) &
                         StgReadU32(working + offsetof(DEVMODEW, dmFields));
    // 1, 2. The caller's duplex and media type.
    if ((common & DM_DUPLEX) != 0) {
        MergeDuplex(ctx);
    }
    if ((common & DM_MEDIATYPE) != 0) {
        StgSetItem(ctx, SettingItem::zdmMediaType,
                   static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmMediaType) & 0xFFFF));
    }
    // 3, 4. The selected stamp and the user's stored quality.
    CfgApplySelectedStamp(ctx);
    StgApplyUserQuality(ctx);
    // 5. The feature modules hear of the new settings.
    StgRaiseModuleEvent(ctx, kEventMergeValidated, nullptr);
    StgNotifySettingsChanged(ctx);
    StgRunModuleActions(ctx, kActionMergeValidated);
    // 6. Paper from a public custom size is switched off in this build.
    // 7. The resolution follows the public print quality.
    if ((mergeFlags & kMergeSettingsFile) == 0) {
        StgSyncResolutionFromQuality(ctx->settings, ctx);
    }
    // 8, 9. Paper geometry.
    MergeSourceGeometry(ctx->settings, ctx, common);
    StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)),
                             SettingItem::zdmOutPaperSize, ctx, ctx->settings);
    // 10. The connection bytes of the environment.
    StgPutEnv(ctx, EnvField::PresentUIMode,
              StgGetItem(ctx, SettingItem::zdmUIModeChange) != 0 ? 1 : 0);
    StgPutEnv(ctx, EnvField::BidiSupport, CfgIsBidiEnabled(ctx) ? 1 : 0);
    StgPutEnv(ctx, EnvField::ServerClientMode, CfgIsClientConnection(ctx) ? 1 : 0);
    // 11. The driver type's text when zdmOther is empty.
    const auto* other = reinterpret_cast<const char*>(StgGetItem(ctx, SettingItem::zdmOther));
    if (other == nullptr || other[0] == 0) {
        StgSetOtherText(ctx);
    }
    // 12, 13. Every item checked; what the description accepts stays.
    StgSetItem(ctx, SettingItem::wdmUIStart, 0);
    StgValidateAllItems(ctx->settings, ctx, kPassKeep);
}

void StgApplyUserQuality(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || qualityInProgress == ctx ||
        StgGetItem(ctx, SettingItem::zdmUseUserMacro) != 1) {
        return;
    }
    const LONG_PTR macro = StgGetItem(ctx, SettingItem::zdmUserPrintMacro);
    const bool highSlot = macro == 160 && DscGetHostLibrary() != kDscHostConstraint;
    if (!(macro >= 32 && macro <= 39) && !highSlot) {
        return;
    }
    WCHAR key[kQualityKeyChars] = {};
    CfgFormatQualityKey(key, highSlot ? 128 : static_cast<INT>(macro - 32));
    auto* path = static_cast<WCHAR*>(StgAllocZeroed((MAX_PATH + 1) * sizeof(WCHAR)));
    if (path == nullptr) {
        return;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    if (ini != nullptr && section != nullptr) {
        CfgReadIniString(section, key, u"", path, MAX_PATH, ini);
    }
    // A quality without a file has nothing to load; a path outside the
    // lists' folders names no file, as for the quality list itself.
    if (path[0] != 0 && CfgIsListFilePathAllowed(ctx, path, kCfgListPathRead)) {
        const SettingContext* outer = qualityInProgress;
        qualityInProgress = ctx;
        // The user quality applies as far as its file goes; a refused file
        // leaves the settings as the merge made them.
        static_cast<void>(CfgLoadSettingsFile(ctx->printer, path, kQualityFileMode, ctx));
        qualityInProgress = outer;
    }
    if ((ctx->work->mergeFlags & kMergeKeepConstrained) != 0) {
        CfgReadQualityNameItem(ctx, key);
    }
    DscFreeMemory(path);
}
