// Direct accessors of the private device-mode fields.
#include "settings/private_fields.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"

namespace {

BYTE* EnvByte(SettingContext* ctx, DWORD offset) {
    return ctx != nullptr ? StgAreaBytes(ctx->settings, 1, offset, 1) : nullptr;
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

void StgPutEnv(SettingContext* ctx, EnvField field, DWORD value) {
    if (BYTE* p = EnvByte(ctx, EnvOffset(field))) {
        *p = static_cast<BYTE>(value);
    }
}
BYTE StgGetEnv(SettingContext* ctx, EnvField field) {
    const BYTE* p = EnvByte(ctx, EnvOffset(field));
    return p != nullptr ? *p : 0;
}
void StgPutEnvOf(void* devmode, EnvField field, DWORD value) {
    PutOf(devmode, EnvOffset(field), value);
}
BYTE StgGetEnvOf(const void* devmode, EnvField field) {
    return GetOf(devmode, EnvOffset(field));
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
