// The settings commit of an applied property sheet and the caller's output
// device mode.
#include "config/cfg_settings_commit.h"

#include "config/cfg_common_block.h"
#include "config/cfg_device_config.h"
#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_calls.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_code.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "platform/user/propsheet_host.h"
#include "settings/context_snapshot.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"

#include <cstddef>

namespace {

constexpr DWORD kAuthNetworkKeyPresent = 4;
constexpr INT kDerivedCommit = 3;
constexpr INT kDerivedDocument = 4;
constexpr LPARAM kHostResultOk = 1;

constexpr std::size_t kFieldsOffset = offsetof(DEVMODEW, dmFields);
constexpr std::size_t kCollateOffset = offsetof(DEVMODEW, dmCollate);

// A device mode whose own sizes (within the bytes held) reach dmCollate.
bool ReachesCollate(const void* devmode, std::size_t held) {
    return devmode != nullptr && StgDevmodeBytes(devmode, held) != 0 &&
           StgReadU16(static_cast<const BYTE*>(devmode) + kDevmodeSizeOffset) >=
               kCollateOffset + sizeof(SHORT);
}

// The collate field follows the sort function when the description offers
// sorting, else collation is off: the new dmFields and dmCollate.
void CollateRule(SettingContext* ctx, DWORD* fields, SHORT* collate) {
    *collate = 0;
    if (StgHasSortChoices(ctx)) {
        *fields |= DM_COLLATE;
        *collate = StgGetItem(ctx, SettingItem::zdmFuncSelectSort) != 0 ? 1 : 0;
    } else {
        *fields &= ~DM_COLLATE;
    }
}

void SetOutputCollate(BYTE* dm, SettingContext* ctx) {
    DWORD fields = StgReadU32(dm + kFieldsOffset);
    SHORT collate = 0;
    CollateRule(ctx, &fields, &collate);
    StgWriteU32(dm + kFieldsOffset, fields);
    StgWriteU16(dm + kCollateOffset, static_cast<WORD>(collate));
}

void SetOwnCollate(SettingContext* ctx) {
    auto fields = static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmFields));
    SHORT collate = 0;
    CollateRule(ctx, &fields, &collate);
    StgSetItem(ctx, SettingItem::dmFields, static_cast<LONG_PTR>(fields));
    StgSetItem(ctx, SettingItem::dmCollate, collate);
}

// The caller's collate choice stands when it gave one and the system or the
// caller asks for it to be kept.
bool KeepsCallerCollate(const PropertySheetState& sheet, SettingContext* ctx) {
    if (!ReachesCollate(sheet.input, sheet.inputHeld)) {
        return false;
    }
    const DWORD fields = StgReadU32(static_cast<const BYTE*>(sheet.input) + kFieldsOffset);
    return (fields & DM_COLLATE) != 0 &&
           (CfgIsWindows2000BeforeSp4() || StgGetEnv(ctx, EnvField::CallSrc) != 1);
}

BOOL CopyToOutput(SettingContext* ctx, const PropertySheetState& sheet) {
    return StgCopyDevmodeLimited(ctx->settings->bytes, StgDevmodeSize, sheet.input, sheet.inputHeld,
                                 sheet.output, sheet.outputHeld) == 1;
}

// The stored items of areas 3 and 1 as a document sheet leaves them.  The
// print type picked in a document sheet is the document's: its device mode
// carries it, and the one the printer keeps in the driver ini for every
// user's next documents stays as it was.
BOOL SaveDocumentItems(SettingContext* ctx) {
    ItemRecord* printType = StgFindItem(ctx, SettingItem::zdmPrnMethod);
    if (printType == nullptr) {
        return CfgSaveWorkAndDevmodeItems(ctx->printer, ctx);
    }
    const LONG_PTR picked = StgReadRaw(ctx, printType);
    CfgReadItemFromIni(ctx, printType, CfgGetDriverIniPath(ctx), nullptr, nullptr);
    const BOOL stored = CfgSaveWorkAndDevmodeItems(ctx->printer, ctx);
    StgWriteRaw(ctx, printType, picked);
    return stored;
}

// The device sheets' part: the network key, the authentication mode, the
// batch presets and the device items.
BOOL CommitDeviceSheet(SettingContext* ctx) {
    const bool networkKey =
        (StgGetAuthFieldsPresent(ctx, kAuthNetworkKeyPresent) & kAuthNetworkKeyPresent) != 0;
    CfgOpenJobControl(ctx);
    if (!networkKey) {
        StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmAuthenticationNetworkKey), u"");
        ctx->work->textBuffer[0] = 0;
    }
    CfgWriteJobControlValues(ctx, kJobMaskNetworkKey);
    if (StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) == 0) {
        StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode, 0);
    }
    CfgCloseJobControl(ctx);
    // The preset list's refresh follows the device items only when they
    // were kept: a commit that fails keeps neither.
    if (!CfgCommitDeviceItems(ctx)) {
        return FALSE;
    }
    CfgRefreshBatchPresets(ctx, 1);
    return TRUE;
}

// The document sheets' part: the job values the user typed go to the
// component, the user code comes back from it.
BOOL CommitDocumentSheet(SettingContext* ctx) {
    CfgOpenJobControl(ctx);
    CfgWriteJobControlValues(ctx, kJobMaskDocument);
    CfgReadJobControlValues(ctx, kJobMaskUserCode);
    CfgCloseJobControl(ctx);
    StgRefreshDerivedSettings(ctx->settings, ctx, kDerivedDocument);
    CfgUpdateOutputDevmode(ctx);
    return SaveDocumentItems(ctx);
}

bool CanCommit(SettingContext* ctx) {
    return ctx != nullptr && ctx->settings != nullptr && ctx->work != nullptr;
}

} // namespace

BOOL CfgCommitDeviceSettingsPage(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    PropertySheetState& sheet = ctx->work->sheet;
    const LONG_PTR presentUiMode = StgGetItem(ctx, SettingItem::ZPD_zdmPresentUIMode);
    sheet.committed = 1;
    const BOOL stored = CfgCommitSettingsCore(ctx);
    const DWORD why = GetLastError();
    // Later change tests compare against what was committed.
    StgFreeSnapshotBlocks(ctx);
    StgSnapshotSettings(ctx);
    CfgFetchJobControlValues(ctx, kCfgJobItemsMask);
    StgSetItem(ctx, SettingItem::ZPD_zdmPresentUIMode, presentUiMode);
    if (stored && sheet.hostCallback != nullptr) {
        const bool tellHost =
            sheet.kind == kSheetDevice || (sheet.callerMode & (kCallerUpdate | kCallerCopy)) != 0;
        if (sheet.kind == kSheetDevice) {
            PRINTER_INFO_7W publish{};
            publish.dwAction = DSPRINT_UPDATE;
            SetPrinterW(ctx->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
        }
        if (tellHost) {
            sheet.hostCallback(sheet.hostHandle, CPSFUNC_SET_RESULT, 0, kHostResultOk);
        }
    }
    if (!stored) {
        SetLastError(why); // why the store refused, for the caller to tell
    }
    return stored;
}

BOOL CfgCommitSettingsCore(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    return ctx->work->sheet.kind == kSheetDevice ? CommitDeviceSheet(ctx)
                                                 : CommitDocumentSheet(ctx);
}

BOOL CfgCommitPrinterDefaults(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    StgRefreshDerivedSettings(ctx->settings, ctx, kDerivedCommit);
    CfgUpdateOutputDevmode(ctx);
    return SaveDocumentItems(ctx);
}

BOOL CfgStorePrintersPrintType(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    return CfgWriteItem(ctx->printer, ctx, StgFindItem(ctx, SettingItem::zdmPrnMethod),
                        CfgGetDriverIniPath(ctx));
}

BOOL CfgCommitDeviceItems(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    // The user code of the device sheet: kept in the user's own user ini
    // and handed to the job-control component (config/cfg_user_code.h).
    // When it cannot be kept, nothing else of the sheet is: the sheet's
    // settings are stored whole or not at all, and the person is told why.
    if (CfgSaveUserCodeIni(ctx) == kCfgUserCodeFailed) {
        ctx->work->sheet.saveError = GetLastError();
        return FALSE;
    }
    StgRefreshDerivedSettings(ctx->settings, ctx, kDerivedCommit);
    if (!CfgSaveDeviceItemsAndFonts(ctx->printer, ctx)) {
        const DWORD why = GetLastError();
        ctx->work->sheet.saveError = why != ERROR_SUCCESS ? why : ERROR_WRITE_FAULT;
        SetLastError(ctx->work->sheet.saveError);
        return FALSE;
    }
    return TRUE;
}

BOOL CfgRefreshAndSaveSettings(SettingContext* ctx, INT mode) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    StgRefreshDerivedSettings(ctx->settings, ctx, mode);
    return CfgOutputAndSaveSettings(ctx);
}

BOOL CfgOutputAndSaveSettings(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return FALSE;
    }
    CfgUpdateOutputDevmode(ctx);
    return CfgSaveWorkAndDevmodeItems(ctx->printer, ctx);
}

BOOL CfgUpdateOutputDevmode(SettingContext* ctx) {
    if (!CanCommit(ctx)) {
        return TRUE;
    }
    const PropertySheetState& sheet = ctx->work->sheet;
    const DWORD mode = sheet.callerMode;
    if ((mode & (kCallerUpdate | kCallerCopy)) == 0) {
        return TRUE;
    }
    // A device mode leaves with the public fields a merge would accept (a
    // copy count of 0 typed on a page becomes the default, as in a merge);
    // without a description there is nothing to judge them by.
    if (ctx->description != nullptr) {
        StgValidatePublicFields(0, ctx);
        StgCompleteHandedOutFields(ctx);
    }
    if ((mode & kCallerCopy) != 0) {
        StgBuildCommonCaps(ctx);
    }
    // No device mode that leaves the driver carries a password.  Where a
    // job-control component keeps the job values they leave with it;
    // without one the device mode is all that carries the user id, owner
    // and document name the user typed to the job.
    // The password of a held job stays with the user who typed it, sealed,
    // until that user prints.
    if (CfgCanOpenJobControl(ctx)) {
        CfgClearJobItems(ctx, kCfgJobItemsMask);
    } else {
        CfgHoldJobPassword(ctx);
        CfgHoldSignInName(ctx);
        CfgClearSecretJobItems(ctx, kCfgJobItemsMask);
    }
    StgWriteRaw(ctx, StgFindItem(ctx, SettingItem::zdmSavePrintPassword), 0);
    StgWriteRaw(ctx, StgFindItem(ctx, SettingItem::zdmPrintAndSavePassword), 0);
    if ((mode & kCallerCopy) != 0 || (ctx->work->contextKind & kKindDocProps) != 0) {
        if (sheet.output != nullptr) {
            CopyToOutput(ctx, sheet);
            if (ReachesCollate(sheet.output, sheet.outputHeld) && !KeepsCallerCollate(sheet, ctx)) {
                SetOutputCollate(static_cast<BYTE*>(sheet.output), ctx);
            }
        }
        return TRUE;
    }
    // Update only: the output takes a copy, the collate rule goes to the
    // settings' own device mode.
    if (sheet.output != nullptr) {
        CopyToOutput(ctx, sheet);
    }
    SetOwnCollate(ctx);
    return TRUE;
}
