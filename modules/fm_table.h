// The feature-module table: ten rows of callbacks through which the
// settings library, the installation and the page engine reach the feature
// modules, and each context's own copy of it with the modules' data blocks.
#pragma once

#include "platform/kernel/types.h"
#include "settings/setting_context.h"

// non-zero: handled.  `data` is the module's block in this context (or none).
using FmActionCallback = INT (*)(SettingContext* ctx, WORD action, void* data);
using FmMessageCallback = INT (*)(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                  UINT message, WPARAM wParam, LPARAM lParam, void* data);
using FmEventCallback = INT (*)(SettingContext* ctx, DWORD event, void* argument, void* data);

struct FeatureModuleRecord {
    std::uint64_t dataSize; // bytes of private data per context, 0 none
    void* data;             // the block of this context; none in the table
    FmActionCallback onAction;
    FmMessageCallback onMessage;
    FmEventCallback onEvent;
};
static_assert(sizeof(FeatureModuleRecord) == 40);

struct FeatureModuleList {
    FeatureModuleRecord* records;
    INT count;
};

// Rows of the table, in the order every walk visits them.
enum FmModuleRow : INT {
    kFmRowPreset = 0,
    kFmRowWatermark = 1,
    kFmRowColorProfile = 2,
    kFmRowCustomSize = 3,
    kFmRowCoverChapter = 4,
    kFmRowOptionList = 5,
    kFmRowFontSubst = 6,
    kFmRowStatusText = 7,
    kFmRowLimitation = 8,
    kFmRowPrintType = 9,
};
inline constexpr INT kFmModuleCount = 10;
// The covers and chapters module keeps the address of its saved chapter list.
inline constexpr std::uint64_t kFmCoverChapterDataSize = 8;

// The static table; *count := 10.
const FeatureModuleRecord* FmGetModuleTable(INT* count);
// The interface library puts its window-message callbacks (one per row)
// into the table when it is loaded; until then, and in the graphics and
// application libraries, every message callback answers 0.  Contexts take
// the callbacks in place when their list is created.
void FmInstallMessageCallbacks(const FmMessageCallback (&callbacks)[kFmModuleCount]);
// The interface library's event callback of a row whose events only
// concern windows (null: the row answers no event).
void FmInstallEventCallback(INT row, FmEventCallback callback);

// The list of a context (null when it has none).
FeatureModuleList* FmGetModuleList(SettingContext* ctx);
// Called by context creation and release.
void FmCreateModuleList(SettingContext* ctx);
void FmFreeModuleList(SettingContext* ctx);

// The walks: each offers the code to the rows in order and stops at the
// first non-zero answer.  Actions and events carry their answers elsewhere.
void FmRunModuleActions(SettingContext* ctx, WORD actionCode);
void FmRaiseModuleEvent(SettingContext* ctx, DWORD event, void* argument);

// Test hook: offered each event before the modules (null: none); a non-zero
// answer ends the walk.
using FmModuleEventHook = BOOL (*)(SettingContext* ctx, DWORD event, void* argument);
void FmSetModuleEventHook(FmModuleEventHook hook);

// Hands the walks above to the units beneath the modules
// (settings/fm_events.h); creating a context's list and setting the test
// hook do it.
void FmInstallModuleWalks();

// Rule conditions the modules define (1291-1306 colour profiles, 1403-1418
// print type); 0 for any other id.
DWORD FmEvalModuleCondition(SettingContext* ctx, DWORD conditionId);

// The shared callbacks that handle nothing.
INT FmIgnoreAction(SettingContext* ctx, WORD action, void* data);
INT FmIgnoreEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
INT FmIgnoreMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                    WPARAM wParam, LPARAM lParam, void* data);
