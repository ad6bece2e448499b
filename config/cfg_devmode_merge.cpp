// The merge-and-validate pipeline: the caller's device mode judged and
// brought into the context, what the machine, the print server and the
// companion components impose, the check of every value and what follows
// from it.  The flag word of the calling road says which steps run.
#include "config/cfg_devmode_merge.h"
#include "description/command_table.h"

#include "config/cfg_common_block.h"
#include "config/cfg_custom_size_list.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stored_items.h"
#include "description/devmode_convert.h"
#include "description/host_library.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "description/rule_evaluator.h"
#include "settings/custom_size_limits.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"

#include <cstring>

namespace {

constexpr SettingItem kItemPaperSize = SettingItem::dmPaperSize;

constexpr LONG_PTR kOutPaperAsSource = 1024;
constexpr DWORD kJobControlFetchMask = 0x389F;
constexpr DWORD kPrivateSize = StgDevmodeSize - StgPublicDevmodeSize; // 1016

// The bytes of the context's device mode that no caller's device mode
// supplies: the environment bytes of access and origin (call source, OS
// kind, batch install, print log, bidirectional state, no permission,
// server-client mode, property type, terminal server, administrator, bidi
// functions) and the front-panel functions.
struct KeptByteRange {
    DWORD offset;
    DWORD size;
};
constexpr KeptByteRange kKeptBytes[] = {
    {1219, 6}, // zdmCallSrc .. zdmNoPermission
    {1227, 1}, // zdmServerClientMode
    {1231, 1}, // zdmPropertyType
    {1233, 3}, // zdmTSE, zdmAdmin, zdmBidiFunc
    {kFrontFuncOffset, 4},
};
constexpr DWORD kJobNotifyWordOffset = 1020; // zdmSupportFunc2Select bits
constexpr DWORD kJobNotifyBits = 0x3;        // job complete, job error

// What the context keeps of its own device mode, read before anything of
// the caller's reaches the context.
struct KeptBytes {
    BYTE bytes[StgDevmodeSize];
};

enum class Relation { Take, Convert, Reset };

Relation Classify(const BYTE* working) {
    if (StgIsDevmodeExact(working, StgDevmodeSize)) {
        return Relation::Take;
    }
    if (!StgIsDevmodeSameModel(working, StgDevmodeSize)) {
        return Relation::Reset;
    }
    switch (StgCompareDevmodeVersion(working, StgDevmodeSize)) {
    case 0:
        return Relation::Take;
    case 1:
        return Relation::Convert;
    default:
        return Relation::Reset;
    }
}

// Step 5: the caller's device mode into the working copy, judged; true
// when its private part is taken (as it is or converted).
bool TakeInput(SettingContext* ctx, const void* input, std::size_t inputHeld, BYTE* working) {
    BYTE* dm = ctx->settings->bytes;
    StgCopyInputDevmode(input, inputHeld, working, StgDevmodeSize);
    switch (Classify(working)) {
    case Relation::Take:
        break;
    case Relation::Convert:
        // The conversion rules act on the context: the caller's device mode
        // goes there first, addressed by this driver's area words.
        std::memcpy(dm, working, StgDevmodeSize);
        StgStampAreaOffsets(dm);
        StgUpgradeDevmode(working, StgDevmodeSize, ctx);
        std::memcpy(working, dm, StgDevmodeSize);
        break;
    case Relation::Reset:
        std::memcpy(working + StgPublicDevmodeSize, dm + StgPublicDevmodeSize, kPrivateSize);
        return false;
    }
    return true;
}

// Step 7: the working copy's private part replaces the context's; the kept
// bytes go back, the print-type lock too while the administrator locked it.
void TransferPrivatePart(SettingContext* ctx, const BYTE* working, const KeptBytes& kept,
                         DWORD flags) {
    BYTE* dm = ctx->settings->bytes;
    std::memcpy(dm + StgPublicDevmodeSize, working + StgPublicDevmodeSize, kPrivateSize);
    // Items are addressed through these words: they are always this
    // driver's, whatever the caller's device mode held.
    StgStampAreaOffsets(dm);
    for (const KeptByteRange& r : kKeptBytes) {
        std::memcpy(dm + r.offset, kept.bytes + r.offset, r.size);
    }
    if (StgGetItem(ctx, SettingItem::zdmLock000InfoBitPrintType) != 0 &&
        StgGetItem(ctx, SettingItem::zdmFunc2SelectPreviewFlag) == 0 &&
        (flags & kMergeKeepPrnMethod) == 0) {
        dm[kLockPrnMethodOffset] = kept.bytes[kLockPrnMethodOffset];
    }
    if ((flags & kMergeJobNotify) != 0) {
        const DWORD now = StgReadU32(dm + kJobNotifyWordOffset);
        const DWORD saved = StgReadU32(kept.bytes + kJobNotifyWordOffset);
        StgWriteU32(dm + kJobNotifyWordOffset, (now & ~kJobNotifyBits) | (saved & kJobNotifyBits));
    }
}

// Step 8: bits that follow the description's defaults.
void ApplyDescriptionBits(SettingContext* ctx) {
    StgSetItem(
        ctx, SettingItem::zdmQualityFuncTextBitmapSupport,
        DscGetItemDefault(ctx, ItemId(SettingItem::zdmQualityFuncTextBitmapSupport)) != 0 ? 1 : 0);
    if (DscGetItemDefault(ctx, ItemId(SettingItem::wdmCustomFunc1)) != 0) {
        StgSetItem(ctx, SettingItem::zdmHidden2Func7, 1);
    }
}

// Step 23 without a refresh: a listed custom paper takes its slot's size.
void ApplyCustomPaper(SettingContext* ctx) {
    const LONG_PTR paper = StgGetItem(ctx, SettingItem::dmPaperSize);
    if (StgIsListedCustomPaper(paper, ctx)) {
        CfgReloadFreeSizes(ctx);
        const auto code = static_cast<DWORD>(static_cast<WORD>(paper));
        const DWORD slot = StgGetFreeSizeSlot(code);
        if (slot < kFreeSizeSlotCount) {
            StgCaptureUserPaperSize(ctx, code, slot);
            StgApplyFreeSizeSlotToSource(ctx, slot);
        }
    }
    StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)),
                             SettingItem::zdmOutPaperSize, ctx, ctx->settings);
}

class StepTeller {
  public:
    StepTeller(const StgMergeObserver* observer, SettingContext* ctx)
        : observer_(observer), ctx_(ctx) {}
    void operator()(StgMergeStep step) const {
        if (observer_ != nullptr && observer_->afterStep != nullptr) {
            observer_->afterStep(observer_->user, ctx_, step);
        }
    }

  private:
    const StgMergeObserver* observer_;
    SettingContext* ctx_;
};

// The administrator's locks put in again after the check of every value:
// a print server's on a connection, the printer's own on a local printer.
void ReapplyLocks(SettingContext* ctx, bool local) {
    if (local) {
        CfgApplyPrinterAdminLocks(ctx->printer, ctx);
    } else {
        CfgApplyAdminLocks(ctx->printer, ctx);
    }
    if (StgIsDuplexLocked(ctx) != 0) {
        StgSyncPublicDuplex(ctx->settings, ctx);
    }
}

} // namespace

BOOL StgMergeDevmode(SettingContext* ctx, const void* input, std::size_t inputHeld, DWORD flags) {
    return StgMergeDevmodeObserved(ctx, input, inputHeld, flags, nullptr);
}

BOOL StgMergeDevmodeObserved(SettingContext* ctx, const void* input, std::size_t inputHeld,
                             DWORD flags, const StgMergeObserver* observer) {
    // 1. Nothing offered and not the document road: nothing to do.
    if ((flags & (kMergeInput | kMergeDocProps)) == 0) {
        return TRUE;
    }
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const StepTeller told(observer, ctx);
    const bool interface = DscIsInterfaceHost();
    const bool graphics = DscGetHostLibrary() == kDscHostGraphics;

    // 4. The working copy (allocated first: its failure changes nothing).
    auto* working = static_cast<BYTE*>(StgAllocZeroed(StgDevmodeSize));
    if (working == nullptr) {
        return FALSE;
    }
    // 2, 3. The flag word for the steps called, the prompt mark.
    ctx->work->mergeFlags = flags;
    if ((flags & kMergeSettingsFile) == 0) {
        StgSetItem(ctx, SettingItem::wdmCtrlWorkPrompt, (flags & kMergePrompt) != 0 ? 1 : 0);
        told(kMergeStepPrompt);
    }
    // A document that starts without a device mode of its own starts, for
    // a user the default lock holds, from the locked defaults.
    const bool handedIn = input != nullptr && StgDevmodeBytes(input, inputHeld) != 0;
    if (!handedIn && (flags & (kMergeSettingsFile | kMergeDeviceRoad)) == 0) {
        CfgStartFromLockedDefaults(ctx);
    }
    BYTE* dm = ctx->settings->bytes;
    // The bytes the context keeps are read before the caller's device mode
    // can reach the context (a conversion runs on the context).
    auto* kept = static_cast<KeptBytes*>(StgAllocZeroed(sizeof(KeptBytes)));
    if (kept == nullptr) {
        DscFreeMemory(working);
        return FALSE;
    }
    std::memcpy(kept->bytes, dm, StgDevmodeSize);
    std::memcpy(working, dm, StgDevmodeSize);

    // 5. The caller's device mode.
    bool ownPrivatePart = false;
    if (handedIn) {
        ownPrivatePart = TakeInput(ctx, input, inputHeld, working);
        told(kMergeStepInput);
    }
    // 6. A sibling driver's common block (the interface library only).
    if (interface) {
        StgApplyCommonBlock(ctx, working, StgDevmodeSize);
        flags |= ctx->work->mergeFlags & kMergeClampScale;
        told(kMergeStepCommon);
    }
    // 7. The private part.
    TransferPrivatePart(ctx, working, *kept, flags);
    DscFreeMemory(kept);
    told(kMergeStepPrivate);
    // 8. Bits that follow the description, and the device mode's copies of
    // the installed options, which follow the printer's installs.
    ApplyDescriptionBits(ctx);
    DscSyncInstalledOptionCopies(ctx);
    told(kMergeStepDescription);
    // 9. An image-form job prints the page as it is.
    if ((flags & kMergeImageForm) != 0 && StgGetItem(ctx, SettingItem::wdmImageFormJob) != 0) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectScale, 0);
        StgSetItem(ctx, SettingItem::zdmOutPaperSize, kOutPaperAsSource);
        StgSetItem(ctx, SettingItem::zdmExtOutput2A4Fit, 0);
        told(kMergeStepImageForm);
    }
    // 10. The tint-block plug-in is not part of this build.
    // 11. What the print server imposes on a connection.
    const bool serverLocks = (flags & kMergeStoredStepMask) != 0 && CfgIsClientConnection(ctx);
    if (serverLocks) {
        CfgApplyAdminLocks(ctx->printer, ctx);
        StgRaiseModuleEvent(ctx, kEventServerLocks, nullptr);
        StgRaiseModuleEvent(ctx, kEventServerSettings, nullptr);
        told(kMergeStepServerLocks);
    }
    // 12. The public fields (the graphics library's own rules live there).
    StgMergePublicFields(ctx->settings, working, ctx);
    told(kMergeStepPublic);
    // A caller's public field (colour, source tray) does not undo a lock.
    if (serverLocks) {
        CfgApplyAdminLocks(ctx->printer, ctx);
        told(kMergeStepServerLocks);
    }
    // 13. The companion applications (not in the graphics library).
    if (!graphics) {
        StgPutEnv(ctx, EnvField::WSInstalled,
                  CfgIsCompanionInstalled(kCfgCompanionJobBinding, ctx) ? 1 : 0);
        StgPutEnv(ctx, EnvField::MGInstalled,
                  CfgIsCompanionInstalled(kCfgCompanionJobMerging, ctx) ? 1 : 0);
        told(kMergeStepCompanions);
    }
    // 14. The user-code provider is switched off in this build.
    // 15. A prompt fetches the job values (the interface library only).
    if (interface && (flags & kMergePrompt) != 0) {
        CfgFetchJobControlValues(ctx, kJobControlFetchMask);
        told(kMergeStepJobControl);
    }
    // 16. The stored per-printer items.  The print type the printer keeps is
    // where a device mode made without one starts; a device mode handed in
    // prints with its own, unless the administrator locked the print type.
    if ((flags & kMergeSettingsFile) == 0 && (flags & kMergeStoredStepMask) != 0) {
        const LONG_PTR ownPrintType = StgGetItem(ctx, SettingItem::zdmPrnMethod);
        CfgLoadStoredItemClass(ctx->printer, ctx, 1, 0);
        if (ownPrivatePart && StgGetItem(ctx, SettingItem::zdmLock000InfoBitPrintType) == 0) {
            StgSetItem(ctx, SettingItem::zdmPrnMethod, ownPrintType);
        }
        told(kMergeStepStoredItems);
    }
    // What an administrator locked on a local printer holds for every other
    // user on the roads a job takes, as on a connection: a device mode or a
    // value handed in does not step around it.  The lock bits are the
    // printer's own, read from its data, not from the device mode.  The
    // graphics library's device takes them too: the page is drawn as the
    // job's header says (a colour lock draws in colour whatever the device
    // mode asked).
    const bool lockedRoad = (flags & kMergeStoredStepMask) != 0 || graphics;
    const bool localLocks =
        (flags & kMergeSettingsFile) == 0 && lockedRoad && !serverLocks && !CfgMayWriteLocks(ctx);
    if (localLocks) {
        CfgApplyPrinterAdminLocks(ctx->printer, ctx);
        told(kMergeStepLocalLocks);
    }
    // 17, 18. The user-code ini and the interface-control plug-ins are
    // switched off in this build.
    // 19. The check of every value.
    StgValidateMergedSettings(ctx->settings, working, ctx);
    told(kMergeStepValidate);
    // The check takes up the caller's public duplex, which must not undo a
    // duplex lock: the locked values go in again, and the public field
    // follows them.
    if (serverLocks || localLocks) {
        ReapplyLocks(ctx, localLocks);
    }
    // 20, 21.
    FmMergeFlagsArgs done{flags};
    StgRaiseModuleEvent(ctx, kEventMergeDone, &done);
    StgSetItem(ctx, SettingItem::zdmExtOutputEMFSpool, 1);
    StgSetItem(ctx, SettingItem::wdmUIStart, 0);
    told(kMergeStepFinish);
    // 22. The Transact rules.
    if ((flags & kMergeRuleStepMask) != 0) {
        DscRunAllItemTransacts(ctx);
        told(kMergeStepTransacts);
    }
    // 23. What follows from the values.
    if ((ctx->work->mergeFlags & (kMergeClampScale | kMergePrompt)) != 0) {
        StgRefreshDerivedSettings(ctx->settings, ctx, 2);
    } else {
        ApplyCustomPaper(ctx);
    }
    told(kMergeStepDerived);
    DscFreeMemory(working);
    return TRUE;
}

void StgNotifySettingsChanged(SettingContext* ctx) {
    StgRaiseModuleEvent(ctx, kEventSettingsChanged, nullptr);
}

void StgNotifySettingsLoaded(SettingContext* ctx) {
    // Settings loaded (a preset, a settings file) bring the duplex switch
    // and binding they hold: the public field follows them, so that the
    // device mode made from them prints as every view of them says.
    if (ctx != nullptr && ctx->settings != nullptr) {
        StgSyncPublicDuplex(ctx->settings, ctx);
    }
    StgRaiseModuleEvent(ctx, kEventSettingsLoaded, nullptr);
}
