#include "settings/devmode_merge.h"

#include "description/desc_memory.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/item_validate.h"
#include "settings/paper_geometry.h"
#include "settings/private_devmode.h"
#include "settings/public_devmode.h"
#include "settings/settings_build.h"

#include <cstring>

namespace {

constexpr DWORD kCtrlWorkPrompt = 1010;
constexpr DWORD kLockPrintType = 10424;
constexpr DWORD kPreviewFlag = 561;
constexpr DWORD kEmfSpool = 193;
constexpr DWORD kUiStart = 989;
constexpr DWORD kOutPaperSize = 46;

// Bytes of the device mode that stay the context's own across a merge.
constexpr DWORD kEnvFirst = 1219, kEnvLast = 1224; // call source to no permission
constexpr DWORD kServerClientMode = 1227;
constexpr DWORD kPropertyType = 1231;
constexpr DWORD kAccessFirst = 1233, kAccessLast = 1235; // terminal server, admin, bidi function
constexpr DWORD kLockPrnMethod = 1178;
constexpr DWORD kFrontFunc = 852;
constexpr DWORD kJobNotifyWord = 1020;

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

// The private part of the working copy replaces the context's, except the
// environment bytes, the front-function word and (unless the print type is
// unlocked or the road says so) the print-method lock.
void TransferPrivatePart(SettingContext* ctx, const BYTE* working, DWORD flags) {
    BYTE* dm = ctx->settings->bytes;
    BYTE env[StgDevmodeSize];
    std::memcpy(env, dm, StgDevmodeSize);
    const BOOL restoreLock = StgGetItem(ctx, kLockPrintType) != 0 &&
                             StgGetItem(ctx, kPreviewFlag) == 0 &&
                             (flags & kMergeKeepPrnMethod) == 0;
    std::memcpy(dm + StgPublicDevmodeSize, working + StgPublicDevmodeSize,
                StgDevmodeSize - StgPublicDevmodeSize);
    std::memcpy(dm + kEnvFirst, env + kEnvFirst, kEnvLast - kEnvFirst + 1);
    dm[kServerClientMode] = env[kServerClientMode];
    dm[kPropertyType] = env[kPropertyType];
    std::memcpy(dm + kAccessFirst, env + kAccessFirst, kAccessLast - kAccessFirst + 1);
    std::memcpy(dm + kFrontFunc, env + kFrontFunc, 4);
    if (restoreLock) {
        dm[kLockPrnMethod] = env[kLockPrnMethod];
    }
    if ((flags & kMergeJobNotify) != 0) {
        DWORD now = 0, saved = 0;
        std::memcpy(&now, dm + kJobNotifyWord, 4);
        std::memcpy(&saved, env + kJobNotifyWord, 4);
        now = (now & ~3u) | (saved & 3u);
        std::memcpy(dm + kJobNotifyWord, &now, 4);
    }
}

} // namespace

BOOL StgMergeDevmode(SettingContext* ctx, const void* input, std::size_t inputHeld, DWORD flags) {
    if ((flags & (kMergeInput | kMergeDocProps)) == 0) {
        return TRUE;
    }
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    ctx->work->mergeFlags = flags;
    if ((flags & kMergeSettingsFile) == 0) {
        StgSetItem(ctx, kCtrlWorkPrompt, (flags & kMergePrompt) != 0 ? 1 : 0);
    }
    auto* working = static_cast<BYTE*>(StgAllocZeroed(StgDevmodeSize));
    if (working == nullptr) {
        return FALSE;
    }
    BYTE* dm = ctx->settings->bytes;
    std::memcpy(working, dm, StgDevmodeSize);
    if (input != nullptr && StgDevmodeBytes(input, inputHeld) != 0) {
        StgCopyInputDevmode(input, inputHeld, working, StgDevmodeSize);
        switch (Classify(working)) {
        case Relation::Take:
            break;
        case Relation::Convert:
            std::memcpy(dm, working, StgDevmodeSize);
            StgUpgradeDevmode(working, StgDevmodeSize, ctx);
            std::memcpy(working, dm, StgDevmodeSize);
            break;
        case Relation::Reset:
            std::memcpy(working + StgPublicDevmodeSize, dm + StgPublicDevmodeSize,
                        StgDevmodeSize - StgPublicDevmodeSize);
            break;
        }
    }
    TransferPrivatePart(ctx, working, flags);
    StgMergePublicFields(ctx->settings, working, ctx);
    StgValidateAllItems(ctx->settings, ctx, kPassKeep);
    StgSetItem(ctx, kEmfSpool, 1);
    StgSetItem(ctx, kUiStart, 0);
    if ((ctx->work->mergeFlags & (kMergeClampScale | kMergePrompt)) != 0) {
        StgRefreshDerivedSettings(ctx->settings, ctx, 2);
    } else {
        StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, kOutPaperSize)), kOutPaperSize,
                                 ctx, ctx->settings);
    }
    DscFreeMemory(working);
    return TRUE;
}
