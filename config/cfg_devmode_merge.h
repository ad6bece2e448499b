// The merge of a caller's device mode into a context: how much of it can be
// trusted, what the context keeps of its own, what the machine, the print
// server and the companion components impose, the check of every value and
// what follows from the values.  The calling road says through its flag
// word which steps apply.
#pragma once

#include "description/item_validate.h" // kMergeKeepConstrained, kMergeClampScale
#include "settings/fm_events.h"
#include "settings/setting_context.h"

#include <cstddef>

// Merge flags.  The low bits are the caller's fMode bits.
constexpr DWORD kMergePrompt = 0x4;              // DM_PROMPT
constexpr DWORD kMergeInput = 0x8;               // DM_IN_BUFFER: a device mode is offered
constexpr DWORD kMergeKeepPrnMethod = 0x10000;   // the print-type lock is not restored
constexpr DWORD kMergeImageForm = 0x20000;       // image-form jobs reset their scaling
constexpr DWORD kMergeServerRoad = 0x200000;     // server-side roads (step masks)
constexpr DWORD kMergeJobNotify = 0x400000;      // the job-notification bits survive
constexpr DWORD kMergeDeviceCaps = 0x1000000;    // device-capabilities road
constexpr DWORD kMergeDocProps = 0x2000000;      // document-properties road
constexpr DWORD kMergeDeviceRoad = 0x4000000;    // device property sheets, conversion
constexpr DWORD kMergePrintQuery = 0x8000000;    // print-query road
constexpr DWORD kMergeSettingsFile = 0x10000000; // settings-file road
constexpr DWORD kMergeGraphics = 0x10008;        // the graphics library's word

// Which flags make the print-server and stored-item steps run, and the
// Transact rules.
constexpr DWORD kMergeStoredStepMask = 0xC220004;
constexpr DWORD kMergeRuleStepMask = 0x1D220004;

// The flag words of the calling roads.
constexpr DWORD kRoadDeviceCaps = 0x1000008;
constexpr DWORD kRoadDocSheets = 0x2000000;     // with the sheet's fMode
constexpr DWORD kRoadDocSheetsNoUi = 0x2400000; // zdmPresentUIMode 0
constexpr DWORD kRoadDeviceSheets = 0x400000A;
constexpr DWORD kRoadConvertDefault = 0x4000008;
constexpr DWORD kRoadModuleRemerge = 0x408000C;
constexpr DWORD kRoadPrintQuery = 0x8000008;
constexpr DWORD kRoadSettingsFile = 0x10000008;
constexpr DWORD kRoadDocProps = 0x22000008; // with the caller's fMode

// Module events the merge raises.
constexpr DWORD kEventSettingsLoaded = kFmEventSettingsLoaded;
constexpr DWORD kEventSettingsChanged = kFmEventSettingsChanged;
constexpr DWORD kEventMergeValidated = kFmEventColourAdjusted;
constexpr DWORD kEventMergeDone = kFmEventMergeDone;          // FmMergeFlagsArgs
constexpr DWORD kEventServerLocks = kFmEventLocksToQualities; // then kEventServerSettings
constexpr DWORD kEventServerSettings = kFmEventLocksToPresets;
constexpr WORD kActionMergeValidated = kFmActionCmmGetData;

// Steps of the merge, as an observer sees them.
enum StgMergeStep : DWORD {
    kMergeStepPrompt = 3,      // wdmCtrlWorkPrompt from the road's prompt flag
    kMergeStepInput = 5,       // the caller's device mode taken, converted or reset
    kMergeStepCommon = 6,      // the common block's instructions
    kMergeStepPrivate = 7,     // the private part, the context's own bytes kept
    kMergeStepDescription = 8, // bits that follow the description's defaults
    kMergeStepImageForm = 9,
    kMergeStepServerLocks = 11,
    kMergeStepPublic = 12,
    kMergeStepCompanions = 13,
    kMergeStepJobControl = 15,
    kMergeStepStoredItems = 16,
    kMergeStepLocalLocks = 17, // a local printer's administrator locks, for other users
    kMergeStepValidate = 19,
    kMergeStepFinish = 21,
    kMergeStepTransacts = 22,
    kMergeStepDerived = 23,
};

// Told after every step that ran; the host shows which step changed what.
struct StgMergeObserver {
    void (*afterStep)(void* user, SettingContext* ctx, StgMergeStep step);
    void* user;
};

// Runs the pipeline unless flags has neither kMergeInput nor
// kMergeDocProps (then 1 and nothing is touched).  input is read within
// inputHeld bytes and its own header words; null merges nothing but still
// checks the context's values.  1, or 0 when the working copy cannot be
// allocated.
BOOL StgMergeDevmode(SettingContext* ctx, const void* input, std::size_t inputHeld, DWORD flags);
// The same, telling an observer (may be null) after each step.
BOOL StgMergeDevmodeObserved(SettingContext* ctx, const void* input, std::size_t inputHeld,
                             DWORD flags, const StgMergeObserver* observer);

// The second half of the merge: the duplex and media fields, the stamp and
// the user quality, the module notices, resolution and paper geometry, the
// connection bytes and the validation of every item in the keep mode.
// working is the merge's 1236-byte working copy.
void StgValidateMergedSettings(SettingsBlock* block, const BYTE* working, SettingContext* ctx);
// The caller's dmDuplex decides the duplex switch and binding, as a merged
// device mode's does: two-sided on with a binding at the edge it names, or
// one-sided.  The road of a public field set on its own.
void StgApplyPublicDuplex(SettingContext* ctx);
// Loads the user's stored quality settings named by zdmUserPrintMacro when
// zdmUseUserMacro is on.  A load that leads back here (the settings-file
// load merges again) does nothing.
void StgApplyUserQuality(SettingContext* ctx);

// Module event 13 (settings changed) and 11 (settings reloaded).
void StgNotifySettingsChanged(SettingContext* ctx);
void StgNotifySettingsLoaded(SettingContext* ctx);
