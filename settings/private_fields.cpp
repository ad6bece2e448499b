// Direct accessors of the private device-mode fields.
#include "settings/private_fields.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"

namespace {

BYTE* EnvByte(SettingContext* ctx, DWORD offset) {
    return ctx != nullptr ? StgAreaBytes(ctx->settings, 1, offset, 1) : nullptr;
}

void PutContext(SettingContext* ctx, DWORD offset, DWORD value) {
    if (BYTE* p = EnvByte(ctx, offset)) {
        *p = static_cast<BYTE>(value);
    }
}

BYTE GetContext(SettingContext* ctx, DWORD offset) {
    const BYTE* p = EnvByte(ctx, offset);
    return p != nullptr ? *p : 0;
}

void PutOf(void* devmode, DWORD offset, DWORD value) {
    if (devmode != nullptr) {
        static_cast<BYTE*>(devmode)[offset] = static_cast<BYTE>(value);
    }
}

BYTE GetOf(const void* devmode, DWORD offset) {
    return devmode != nullptr ? static_cast<const BYTE*>(devmode)[offset] : 0;
}

DWORD GetU32Of(const void* devmode, DWORD offset) {
    return devmode != nullptr ? StgReadU32(static_cast<const BYTE*>(devmode) + offset) : 0;
}

void PutU32Of(void* devmode, DWORD offset, DWORD value) {
    if (devmode != nullptr) {
        StgWriteU32(static_cast<BYTE*>(devmode) + offset, value);
    }
}

} // namespace

void StgPutMGInstalled(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvMGInstalledOffset, value);
}
void StgPutCallSrc(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvCallSrcOffset, value);
}
BYTE StgGetCallSrc(SettingContext* ctx) {
    return GetContext(ctx, kEnvCallSrcOffset);
}
void StgPutCallSrcOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvCallSrcOffset, value);
}
BYTE StgGetCallSrcOf(const void* devmode) {
    return GetOf(devmode, kEnvCallSrcOffset);
}
void StgPutOSKind(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvOSKindOffset, value);
}
BYTE StgGetOSKind(SettingContext* ctx) {
    return GetContext(ctx, kEnvOSKindOffset);
}
void StgPutOSKindOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvOSKindOffset, value);
}
BYTE StgGetOSKindOf(const void* devmode) {
    return GetOf(devmode, kEnvOSKindOffset);
}
void StgPutBatchInst(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvBatchInstOffset, value);
}
void StgPutBatchInstOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvBatchInstOffset, value);
}
BYTE StgGetBatchInstOf(const void* devmode) {
    return GetOf(devmode, kEnvBatchInstOffset);
}
void StgPutPrintLog(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvPrintLogOffset, value);
}
BYTE StgGetPrintLog(SettingContext* ctx) {
    return GetContext(ctx, kEnvPrintLogOffset);
}
void StgPutPrintLogOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvPrintLogOffset, value);
}
BYTE StgGetPrintLogOf(const void* devmode) {
    return GetOf(devmode, kEnvPrintLogOffset);
}
void StgPutBiDirect(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvBiDirectOffset, value);
}
BYTE StgGetBiDirect(SettingContext* ctx) {
    return GetContext(ctx, kEnvBiDirectOffset);
}
void StgPutBiDirectOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvBiDirectOffset, value);
}
BYTE StgGetBiDirectOf(const void* devmode) {
    return GetOf(devmode, kEnvBiDirectOffset);
}
void StgPutNoPermission(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvNoPermissionOffset, value);
}
BYTE StgGetNoPermission(SettingContext* ctx) {
    return GetContext(ctx, kEnvNoPermissionOffset);
}
void StgPutNoPermissionOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvNoPermissionOffset, value);
}
BYTE StgGetNoPermissionOf(const void* devmode) {
    return GetOf(devmode, kEnvNoPermissionOffset);
}
void StgPutPresentUIMode(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvPresentUIModeOffset, value);
}
BYTE StgGetPresentUIMode(SettingContext* ctx) {
    return GetContext(ctx, kEnvPresentUIModeOffset);
}
void StgPutBidiSupport(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvBidiSupportOffset, value);
}
void StgPutServerClientMode(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvServerClientModeOffset, value);
}
BYTE StgGetServerClientMode(SettingContext* ctx) {
    return GetContext(ctx, kEnvServerClientModeOffset);
}
void StgPutServerClientModeOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvServerClientModeOffset, value);
}
BYTE StgGetServerClientModeOf(const void* devmode) {
    return GetOf(devmode, kEnvServerClientModeOffset);
}
void StgPutUserCodeFIX(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvUserCodeFIXOffset, value);
}
void StgPutUserCodeGet(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvUserCodeGetOffset, value);
}
BYTE StgGetUserCodeGet(SettingContext* ctx) {
    return GetContext(ctx, kEnvUserCodeGetOffset);
}
void StgPutWSInstalled(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvWSInstalledOffset, value);
}
void StgPutPropertyType(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvPropertyTypeOffset, value);
}
void StgPutPropertyTypeOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvPropertyTypeOffset, value);
}
BYTE StgGetPropertyTypeOf(const void* devmode) {
    return GetOf(devmode, kEnvPropertyTypeOffset);
}
void StgPutUserCodeDLL(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvUserCodeDLLOffset, value);
}
void StgPutTSE(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvTSEOffset, value);
}
BYTE StgGetTSE(SettingContext* ctx) {
    return GetContext(ctx, kEnvTSEOffset);
}
void StgPutTSEOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvTSEOffset, value);
}
BYTE StgGetTSEOf(const void* devmode) {
    return GetOf(devmode, kEnvTSEOffset);
}
void StgPutAdmin(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvAdminOffset, value);
}
BYTE StgGetAdmin(SettingContext* ctx) {
    return GetContext(ctx, kEnvAdminOffset);
}
void StgPutAdminOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvAdminOffset, value);
}
BYTE StgGetAdminOf(const void* devmode) {
    return GetOf(devmode, kEnvAdminOffset);
}
void StgPutBidiFunc(SettingContext* ctx, DWORD value) {
    PutContext(ctx, kEnvBidiFuncOffset, value);
}
BYTE StgGetBidiFunc(SettingContext* ctx) {
    return GetContext(ctx, kEnvBidiFuncOffset);
}
void StgPutBidiFuncOf(void* devmode, DWORD value) {
    PutOf(devmode, kEnvBidiFuncOffset, value);
}
BYTE StgGetBidiFuncOf(const void* devmode) {
    return GetOf(devmode, kEnvBidiFuncOffset);
}

void StgSetCallSrcOff(SettingContext* ctx) {
    PutContext(ctx, kEnvCallSrcOffset, 0);
}
void StgSetCallSrcOn(SettingContext* ctx) {
    PutContext(ctx, kEnvCallSrcOffset, 1);
}
void StgSetBatchInstOff(SettingContext* ctx) {
    PutContext(ctx, kEnvBatchInstOffset, 0);
}
void StgSetBatchInstOn(SettingContext* ctx) {
    PutContext(ctx, kEnvBatchInstOffset, 1);
}
void StgSetPrintLogOff(SettingContext* ctx) {
    PutContext(ctx, kEnvPrintLogOffset, 0);
}
void StgSetPrintLogOn(SettingContext* ctx) {
    PutContext(ctx, kEnvPrintLogOffset, 1);
}
void StgSetBiDirectOff(SettingContext* ctx) {
    PutContext(ctx, kEnvBiDirectOffset, 0);
}
void StgSetBiDirectOn(SettingContext* ctx) {
    PutContext(ctx, kEnvBiDirectOffset, 1);
}
void StgSetNoPermissionOff(SettingContext* ctx) {
    PutContext(ctx, kEnvNoPermissionOffset, 0);
}
void StgSetNoPermissionOn(SettingContext* ctx) {
    PutContext(ctx, kEnvNoPermissionOffset, 1);
}
void StgSetPresentUIModeOff(SettingContext* ctx) {
    PutContext(ctx, kEnvPresentUIModeOffset, 0);
}
void StgSetPresentUIModeOn(SettingContext* ctx) {
    PutContext(ctx, kEnvPresentUIModeOffset, 1);
}
void StgSetBidiSupportOff(SettingContext* ctx) {
    PutContext(ctx, kEnvBidiSupportOffset, 0);
}
void StgSetBidiSupportOn(SettingContext* ctx) {
    PutContext(ctx, kEnvBidiSupportOffset, 1);
}
void StgSetServerClientModeOff(SettingContext* ctx) {
    PutContext(ctx, kEnvServerClientModeOffset, 0);
}
void StgSetServerClientModeOn(SettingContext* ctx) {
    PutContext(ctx, kEnvServerClientModeOffset, 1);
}
void StgSetUserCodeFIXOff(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeFIXOffset, 0);
}
void StgSetUserCodeFIXOn(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeFIXOffset, 1);
}
void StgSetUserCodeGetOff(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeGetOffset, 0);
}
void StgSetUserCodeGetOn(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeGetOffset, 1);
}
void StgSetWSInstalledOff(SettingContext* ctx) {
    PutContext(ctx, kEnvWSInstalledOffset, 0);
}
void StgSetWSInstalledOn(SettingContext* ctx) {
    PutContext(ctx, kEnvWSInstalledOffset, 1);
}
void StgSetMGInstalledOff(SettingContext* ctx) {
    PutContext(ctx, kEnvMGInstalledOffset, 0);
}
void StgSetMGInstalledOn(SettingContext* ctx) {
    PutContext(ctx, kEnvMGInstalledOffset, 1);
}
void StgSetPropertyTypeOff(SettingContext* ctx) {
    PutContext(ctx, kEnvPropertyTypeOffset, 0);
}
void StgSetPropertyTypeOn(SettingContext* ctx) {
    PutContext(ctx, kEnvPropertyTypeOffset, 1);
}
void StgSetUserCodeDLLOff(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeDLLOffset, 0);
}
void StgSetUserCodeDLLOn(SettingContext* ctx) {
    PutContext(ctx, kEnvUserCodeDLLOffset, 1);
}
void StgSetOSKindLegacy(SettingContext* ctx) {
    PutContext(ctx, kEnvOSKindOffset, 1);
}
void StgSetOSKindNT5(SettingContext* ctx) {
    PutContext(ctx, kEnvOSKindOffset, 2);
}

DWORD StgGetDevmodeTag(const void* devmode) {
    return GetU32Of(devmode, kDevmodeTagOffset);
}
DWORD StgGetDevmodePrivateSize(const void* devmode) {
    return GetU32Of(devmode, kDevmodePrivSizeOffset);
}
DWORD StgGetDevmodeVersion(const void* devmode) {
    return GetU32Of(devmode, kDevmodeVersionOffset);
}
BYTE StgGetMachineIdOf(const void* devmode) {
    return GetOf(devmode, kMachineIdOffset);
}
BYTE StgGetDriverTypeOf(const void* devmode) {
    return GetOf(devmode, kDriverTypeOffset);
}
BYTE StgGetMachineTypeBits(const void* devmode) {
    return GetOf(devmode, kMachineTypeOffset);
}
BYTE StgGetNupPostKindOf(const void* devmode) {
    return GetOf(devmode, kNupPostKindOffset);
}
INT StgGetColorOf(const void* devmode) {
    if (devmode == nullptr) {
        return 0;
    }
    return static_cast<SHORT>(StgReadU16(static_cast<const BYTE*>(devmode) + kColorOffset));
}
void StgPutFrontFuncOf(void* devmode, DWORD value) {
    PutU32Of(devmode, kFrontFuncOffset, value);
}
DWORD StgGetFrontFuncOf(const void* devmode) {
    return GetU32Of(devmode, kFrontFuncOffset);
}
void StgPutQualityFuncOf(void* devmode, DWORD value) {
    if (devmode != nullptr) {
        StgWriteU16(static_cast<BYTE*>(devmode) + kQualityFuncOffset, static_cast<WORD>(value));
    }
}
WORD StgGetQualityFuncOf(const void* devmode) {
    return devmode != nullptr ? StgReadU16(static_cast<const BYTE*>(devmode) + kQualityFuncOffset)
                              : 0;
}
void StgPutHidden2FuncOf(void* devmode, DWORD value) {
    PutU32Of(devmode, kHidden2FuncOffset, value);
}
DWORD StgGetHidden2FuncOf(const void* devmode) {
    return GetU32Of(devmode, kHidden2FuncOffset);
}
void StgPutLockPrnMethodOf(void* devmode, DWORD value) {
    PutOf(devmode, kLockPrnMethodOffset, value);
}
BYTE StgGetLockPrnMethodOf(const void* devmode) {
    return GetOf(devmode, kLockPrnMethodOffset);
}
void StgPutJobCompleteBitOf(void* devmode, DWORD value) {
    const DWORD word = GetU32Of(devmode, kSupportFunc2Offset);
    PutU32Of(devmode, kSupportFunc2Offset, (word & ~1u) | (value & 1u));
}
void StgPutJobErrorBitOf(void* devmode, DWORD value) {
    const DWORD word = GetU32Of(devmode, kSupportFunc2Offset);
    PutU32Of(devmode, kSupportFunc2Offset, (word & ~2u) | (value & 2u));
}
DWORD StgGetSupportFunc2Of(const void* devmode) {
    return GetU32Of(devmode, kSupportFunc2Offset);
}

LONG_PTR StgGetPrintQuality(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::dmPrintQuality);
}
LONG_PTR StgGetDstResolutionW(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmDstResolutionW);
}
LONG_PTR StgGetDstResolutionH(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmDstResolutionH);
}
void StgSetPrintQuality(SettingContext* ctx, LONG_PTR value) {
    StgSetItem(ctx, SettingItem::dmPrintQuality, value);
}
void StgSetYResolution(SettingContext* ctx, LONG_PTR value) {
    StgSetItem(ctx, SettingItem::dmYResolution, value);
}
void StgSetDstResolutionW(SettingContext* ctx, LONG_PTR value) {
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, value);
}
void StgSetDstResolutionH(SettingContext* ctx, LONG_PTR value) {
    StgSetItem(ctx, SettingItem::zdmDstResolutionH, value);
}
LONG_PTR StgGetForcedResolution(SettingContext*) {
    return 0;
}
