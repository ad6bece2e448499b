// Settings routines of the settings interface: environment tests, copies of
// storage areas taken around trials, values read from a saved settings
// block, the steps the session and the status items share (margins and
// shifts, resolution fall-back, custom paper, the session watermark, the
// load-share values) and the job-control bridge.
#include "api/api_library_routines.h"
#include "api/api_support.h"

#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/cond_paper_resolution.h"
#include "description/condition_dispatch.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "description/rule_actions.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_access_saved.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/paper_rules.h"
#include "settings/predicates_input.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_device_caps.h"

#include <cstring>
#include <span>

namespace {

constexpr SettingItem kMachineIdItem = SettingItem::zdmMachineID;
constexpr DWORD kLoadShareCondition = 863;
constexpr DWORD kFallbackModel = 130;
// Zeroed with the shift direction's default by ApiClearMarginShift.
constexpr SettingItem kMarginShiftItems[] = {
    SettingItem::zdmShiftMarginX,       SettingItem::zdmShiftMarginY,
    SettingItem::zdmMarginOdd,          SettingItem::zdmMarginEven,
    SettingItem::zdmHFFuncSelectDate,   SettingItem::zdmHFFuncSelectPage,
    SettingItem::zdmHFFuncSelectString, SettingItem::zdmFunc2SelectEdgeCorner,
    SettingItem::zdmFuncSelectCrops,    SettingItem::zdmFuncSelectCropsFirst,
    SettingItem::zdmCreepMarginInside,  SettingItem::zdmCreepMarginOutside,
};

void WriteDefault(SettingContext* ctx, SettingItem item) {
    StgWriteOption(ctx, StgFindItem(ctx, item), DscGetItemDefault(ctx, ItemId(item)));
}

// Source, output and quality geometry from the current settings.
void RecomputeGeometry(SettingContext* ctx) {
    SettingsBlock* block = StgGetSettingsBlock(ctx);
    const DEVMODEW* dm = ApiPublicDevmode(ctx);
    if (block == nullptr || dm == nullptr) {
        return;
    }
    StgSyncQualityFromResolution(block, ctx);
    if ((dm->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
        StgSetSourceGeometryFromPublic(block, ctx);
    } else {
        StgComputeSourceGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                                 SettingItem::dmPaperSize, ctx, block);
    }
    StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)),
                             SettingItem::zdmOutPaperSize, ctx, block);
}

void* CopyOut(const BYTE* from, DWORD size) {
    if (from == nullptr) {
        return nullptr;
    }
    void* copy = StgAllocZeroed(size);
    if (copy != nullptr) {
        std::memcpy(copy, from, size);
    }
    return copy;
}

void CopyBack(BYTE* to, void* block, DWORD size, BOOL restore) {
    if (block == nullptr) {
        return;
    }
    if (restore && to != nullptr) {
        std::memcpy(to, block, size);
    }
    DscFreeMemory(block);
}

BYTE* Area3(SettingContext* ctx) {
    return StgAreaBytes(StgGetSettingsBlock(ctx), 3, 0, StgArea3Size);
}

} // namespace

// --- Environment ----------------------------------------------------------------------

BOOL ApiIsTerminalServerSession(SettingContext* ctx) {
    return ctx != nullptr && StgGetEnv(ctx, EnvField::TSE) != 0 ? TRUE : FALSE;
}

BOOL ApiIsRestrictedTerminalUser(SettingContext* ctx) {
    return ApiIsTerminalServerSession(ctx) && StgGetEnv(ctx, EnvField::Admin) == 0 ? TRUE : FALSE;
}

BOOL ApiIsCustomQualityMacro(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmUseUserMacro) != 0 &&
                   StgGetItem(ctx, SettingItem::zdmUserPrintMacro) == 160
               ? TRUE
               : FALSE;
}

void ApiStampOsKind(SettingContext* ctx) {
    if (CfgIsNt5OrLater()) {
        StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindNT5);
    } else {
        StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindLegacy);
    }
}

// --- Snapshots -------------------------------------------------------------------------

void* ApiSnapshotDevmode(SettingContext* ctx) {
    SettingsBlock* block = StgGetSettingsBlock(ctx);
    return CopyOut(block != nullptr ? block->bytes : nullptr, StgDevmodeSize);
}

void ApiRestoreDevmode(SettingContext* ctx, void* block, BOOL restore) {
    SettingsBlock* settings = StgGetSettingsBlock(ctx);
    CopyBack(settings != nullptr ? settings->bytes : nullptr, block, StgDevmodeSize, restore);
}

void* ApiSnapshotArea3(SettingContext* ctx) {
    return CopyOut(Area3(ctx), StgArea3Size);
}

void ApiRestoreArea3(SettingContext* ctx, void* block, BOOL restore) {
    CopyBack(Area3(ctx), block, StgArea3Size, restore);
}

BYTE* ApiSavedItemStorage(const ItemRecord* record, SettingsBlock* saved) {
    return StgItemStorageIn(saved, record);
}

LONG_PTR ApiReadSavedItem(SettingContext* ctx, const ItemRecord* record, SettingsBlock* saved) {
    return StgReadRawAt(ctx, record, StgItemStorageIn(saved, record));
}

// --- Shared steps ------------------------------------------------------------------------

void ApiSyncShiftDefaults(SettingContext* ctx) {
    INT minimum = 0, maximum = 0;
    if (ApiGetShiftRanges(ctx, nullptr, nullptr, &minimum, &maximum)) {
        return;
    }
    WriteDefault(ctx, SettingItem::zdmShiftDir);
    WriteDefault(ctx, SettingItem::zdmShiftMarginX);
}

void ApiClearMarginShift(SettingContext* ctx) {
    WriteDefault(ctx, SettingItem::zdmShiftDir);
    for (const SettingItem item : kMarginShiftItems) {
        StgSetItem(ctx, item, 0);
    }
}

BOOL ApiMarginShiftAtRisk(SettingContext* ctx, DWORD item) {
    return (item == 14 || item == 15) && StgGetItem(ctx, SettingItem::zdmFuncSelectMargin) != 0
               ? TRUE
               : FALSE;
}

void ApiClearMarginShiftIfOff(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectMargin) == 0) {
        ApiClearMarginShift(ctx);
    }
}

void ApiRunResolutionTransacts(SettingContext* ctx) {
    StgSetItem(ctx, SettingItem::wdmCtrlWorkPrompt, 1);
    const ItemNode* node = ApiFindItemNode(ItemId(SettingItem::zdmDstResolutionBoth), ctx);
    if (node != nullptr) {
        DscRunNodeTransacts(node, ctx);
    }
    StgSetItem(ctx, SettingItem::wdmCtrlWorkPrompt, 0);
}

BOOL ApiFitsHighResolution(SettingContext* ctx) {
    RecomputeGeometry(ctx);
    if (StgGetItem(ctx, SettingItem::dmPrintQuality) == 600) {
        return TRUE;
    }
    return DscFitsHighResDstPage(ctx) && DscFitsHighResScaledPage(ctx) ? TRUE : FALSE;
}

BOOL ApiMustFallBackTo600(SettingContext* ctx) {
    if (StgGetItem(ctx, kMachineIdItem) != static_cast<LONG_PTR>(kFallbackModel)) {
        return FALSE;
    }
    const LONG_PTR memory = StgGetItem(ctx, SettingItem::zdmOutOptionSupportCFUnit) != 0 &&
                                    StgGetItem(ctx, SettingItem::zdmOutputOptionTypeCFUnit) != 0
                                ? 160
                                : 32;
    if (!ApiFitsHighResolution(ctx)) {
        return TRUE;
    }
    return StgHasDuplexSourceOption(ctx) &&
                   StgGetItem(ctx, SettingItem::zdmFuncSelectDuplex) != 0 &&
                   StgGetItem(ctx, SettingItem::zdmPrinterMemory) == memory &&
                   StgGetItem(ctx, SettingItem::zdmDstResolutionBoth) == 4
               ? TRUE
               : FALSE;
}

BOOL ApiLoadShareConflicts(SettingContext* ctx) {
    RecomputeGeometry(ctx);
    return DscGetConditionValue(ctx, kLoadShareCondition) != 0 ? TRUE : FALSE;
}

void ApiSetCustomPaper(SettingContext* ctx, const DWORD* record) {
    DEVMODEW* dm = ApiPublicDevmode(ctx);
    if (dm == nullptr || record == nullptr) {
        return;
    }
    StgSetItem(ctx, SettingItem::dmPaperSize, static_cast<LONG_PTR>(record[1]));
    StgSetItem(ctx, SettingItem::dmPaperWidth, static_cast<SHORT>(record[2] & 0xFFFF));
    StgSetItem(ctx, SettingItem::dmPaperLength, static_cast<SHORT>(record[3] & 0xFFFF));
    dm->dmFields = (dm->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
}

void ApiUpdatePaperDependents(SettingContext* ctx) {
    StgUpdatePaperDependents(ctx, 1);
}

BOOL ApiHasSessionWatermark(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars] = {};
    CfgFormatStampSection(section, static_cast<INT>(kApiSessionStampSlot), 0, ctx);
    const WCHAR* key = StgGetItemName(ctx, SettingItem::zdmWmKind);
    if (key == nullptr) {
        return FALSE;
    }
    WCHAR value[64] = {};
    CfgReadIniString(section, key, u"", value, 64, CfgGetDriverIniPath(ctx));
    return value[0] != 0 ? TRUE : FALSE;
}

const ItemNode* ApiBindItemControlNode(DWORD item, SettingContext* ctx) {
    const ItemControlMapRecord* row = StgFindItemControl(item);
    if (ctx == nullptr || row == nullptr) {
        return nullptr;
    }
    const PageRecord* page = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(row->pageId));
    ControlRecord* control =
        page != nullptr ? StgFindControl(StgPagesOf(ctx), page, UiControlFromNumber(row->controlId))
                        : nullptr;
    if (control == nullptr) {
        return nullptr;
    }
    control->ruleNode = DscGetNodeBySeq(ctx, control->symbol);
    return control->ruleNode;
}

BOOL ApiWriteActionWord(HANDLE printer, SettingContext* ctx, ItemRecord* record, const WCHAR* ini) {
    if (record == nullptr) {
        return FALSE;
    }
    const ItemRecord kept = *record;
    const ValueDescriptor d = StgItemDescriptor(record);
    record->iniKey = u"zdmAction";
    record->descriptor =
        StgMakeDescriptor(StgDescriptorArea(d), kValueUInt16, StgDescriptorSize(d));
    const BOOL written = CfgWriteItem(printer, ctx, record, ini);
    *record = kept;
    return written;
}

// --- Job control -------------------------------------------------------------------------

DWORD ApiFetchJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgFetchJobControlValues(ctx, mask);
}

DWORD ApiPushJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgPushJobControlValues(ctx, mask);
}

DEVMODEW* ApiPublicDevmode(SettingContext* ctx) {
    SettingsBlock* block = StgGetSettingsBlock(ctx);
    return block != nullptr ? reinterpret_cast<DEVMODEW*>(block->bytes) : nullptr;
}
