// The stamp, the identity tests, and the version relation of the private
// device mode (its conversion runs the description's rule:
// description/devmode_convert.cpp).
#include "settings/private_devmode.h"

#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"
#include "settings/vocab_lookup.h"

#include <cstring>

namespace {

const BYTE* Bytes(const void* p) {
    return static_cast<const BYTE*>(p);
}

// The model record of the context, or the template's.
const ModelSlot* ModelOf(SettingContext* ctx) {
    if (ctx == nullptr || ctx->model == nullptr) {
        ctx = StgGetContextTemplate();
    }
    return StgModelSlots(ctx);
}

const ModelSlot* StaticModel() {
    return StgModelSlots(StgGetContextTemplate());
}

DWORD SlotNumber(const ModelSlot* model, DWORD slot) {
    return static_cast<DWORD>(model[slot].number);
}

} // namespace

void StgStampPrivateDevmode(SettingsBlock* block, SettingContext* ctx) {
    if (block == nullptr) {
        return;
    }
    const ModelSlot* model = ModelOf(ctx);
    BYTE* dm = block->bytes;
    // The signature with its terminating zero; the work-stack word that
    // follows overwrites the zero.
    std::memcpy(dm + kDevmodeSignatureOffset, kDevmodeSignature, sizeof kDevmodeSignature);
    StgWriteU32(dm + kDevmodeWorkStackOffset, 0);
    StgWriteU32(dm + kDevmodeTagOffset, SlotNumber(model, kModelSlotDevmodeTag));
    StgWriteU32(dm + kDevmodePrivSizeOffset, StgPrivateDevmodeSize);
    StgWriteU32(dm + kDevmodeVersionOffset, SlotNumber(model, kModelSlotDevmodeVersion));
    StgStampAreaOffsets(dm);
}

void StgStampAreaOffsets(void* devmode) {
    if (devmode == nullptr) {
        return;
    }
    BYTE* dm = static_cast<BYTE*>(devmode);
    StgWriteU16(dm + kArea1OffsetWord, kArea1Start);
    StgWriteU16(dm + kArea2OffsetWord, kArea2Start);
    StgWriteU16(dm + kArea3OffsetWord, kArea3Start);
}

DevmodeSizeCheck StgCheckDevmodeSizes(const void* devmode, std::size_t held) {
    DevmodeSizeCheck check;
    if (devmode == nullptr || held < kDevmodeHeaderEnd) {
        return check;
    }
    const BYTE* dm = Bytes(devmode);
    check.publicSize = StgReadU16(dm + kDevmodeSizeOffset);
    check.driverExtra = StgReadU16(dm + kDevmodeDriverExtraOffset);
    check.claimed = check.publicSize + check.driverExtra;
    if (check.publicSize < kDevmodeHeaderEnd) {
        check.fault = DevmodeSizeFault::PublicTooSmall;
    } else if (check.claimed > held) {
        check.fault = DevmodeSizeFault::ClaimsMore;
    } else {
        check.fault = DevmodeSizeFault::None;
    }
    return check;
}

DWORD StgDevmodeBytes(const void* devmode, std::size_t held) {
    const DevmodeSizeCheck check = StgCheckDevmodeSizes(devmode, held);
    return check.fault == DevmodeSizeFault::None ? check.claimed : 0;
}

std::size_t StgClaimedDevmodeBytes(const void* devmode) {
    if (devmode == nullptr) {
        return 0;
    }
    const BYTE* dm = Bytes(devmode);
    return std::size_t{StgReadU16(dm + kDevmodeSizeOffset)} +
           StgReadU16(dm + kDevmodeDriverExtraOffset);
}

namespace {

// True when the device mode is what it claims and its sizes cover the
// bytes before end.
bool Covers(const void* devmode, std::size_t held, DWORD end) {
    return StgDevmodeBytes(devmode, held) >= end;
}

// The fields the identity tests read end with the variant byte.
constexpr DWORD kIdentityFieldsEnd = kDriverTypeOffset + 1;
constexpr DWORD kAreaWordsEnd = kArea3OffsetWord + 2;

} // namespace

BOOL StgHasAreaOffsets(const void* devmode, std::size_t held) {
    if (!Covers(devmode, held, kAreaWordsEnd)) {
        return FALSE;
    }
    const BYTE* dm = Bytes(devmode);
    return StgReadU16(dm + kArea1OffsetWord) == kArea1Start &&
           StgReadU16(dm + kArea2OffsetWord) == kArea2Start &&
           StgReadU16(dm + kArea3OffsetWord) == kArea3Start;
}

BOOL StgMatchDevmodeIdentity(const void* devmode, std::size_t held, const ModelSlot* model,
                             BOOL checkSize, BOOL checkVersion) {
    if (model == nullptr || !Covers(devmode, held, kIdentityFieldsEnd)) {
        return FALSE;
    }
    if (StgGetDevmodeTag(devmode) != SlotNumber(model, kModelSlotDevmodeTag) ||
        StgGetMachineIdOf(devmode) != SlotNumber(model, kModelSlotModelCode)) {
        return FALSE;
    }
    // The variant byte is looked at only for the variants 0 and 1.
    const DWORD variant = SlotNumber(model, kModelSlotModelVariant);
    if (variant <= 1 && StgGetDriverTypeOf(devmode) != variant) {
        return FALSE;
    }
    if (checkSize && StgGetDevmodePrivateSize(devmode) != StgPrivateDevmodeSize) {
        return FALSE;
    }
    if (checkVersion &&
        StgGetDevmodeVersion(devmode) != SlotNumber(model, kModelSlotDevmodeVersion)) {
        return FALSE;
    }
    return TRUE;
}

BOOL StgIsDevmodeExact(const void* devmode, std::size_t held, SettingContext*) {
    return StgMatchDevmodeIdentity(devmode, held, StaticModel(), TRUE, TRUE);
}

BOOL StgIsDevmodeSameLayout(const void* devmode, std::size_t held, SettingContext*) {
    return StgMatchDevmodeIdentity(devmode, held, StaticModel(), TRUE, FALSE);
}

BOOL StgIsDevmodeSameModel(const void* devmode, std::size_t held, SettingContext*) {
    return StgMatchDevmodeIdentity(devmode, held, StaticModel(), FALSE, FALSE);
}

INT StgCompareVersionNumbers(DWORD stored, DWORD current) {
    const DWORD storedMajor = stored / 100;
    const DWORD currentMajor = current / 100;
    if (storedMajor < 3 && currentMajor < 3) {
        return 2;
    }
    if (storedMajor == currentMajor) {
        return stored % 100 < current % 100 ? 1 : 0;
    }
    if (storedMajor > currentMajor) {
        return 0;
    }
    return 2;
}

// The private version of a device mode that is what it claims, read within
// its own sizes; false when its private part is too short to hold the field.
bool StgReadPrivateVersion(const void* devmode, DWORD* version) {
    const BYTE* dm = Bytes(devmode);
    const WORD publicSize = StgReadU16(dm + kDevmodeSizeOffset);
    const WORD privateSize = StgReadU16(dm + kDevmodeDriverExtraOffset);
    if (privateSize < kPrivateVersionOffset + 4) {
        return false;
    }
    *version = StgReadU32(dm + publicSize + kPrivateVersionOffset);
    return true;
}

INT StgCompareDevmodeVersion(const void* devmode, std::size_t held) {
    if (StgDevmodeBytes(devmode, held) == 0) {
        return -1;
    }
    DWORD version = 0;
    if (!StgReadPrivateVersion(devmode, &version)) {
        return 2;
    }
    return StgCompareVersionNumbers(version, SlotNumber(StaticModel(), kModelSlotDevmodeVersion));
}

DWORD StgModelDevmodeVersion(SettingContext* ctx) {
    return SlotNumber(ModelOf(ctx), kModelSlotDevmodeVersion);
}
