// The settings block of a new context: adoption of the printer's stored
// device mode, or the defaults with an exact stored device mode over them.
#include "config/cfg_settings_build.h"

#include "config/cfg_locks.h"
#include "config/cfg_printer_info.h"
#include "description/host_library.h"
#include "platform/kernel/memory.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"

#include <cstring>
#include <iterator>

namespace {

// The bytes that say what the user may do: they come from the context's
// own tests and locks, never from a stored or caller's device mode.
constexpr DWORD kAccessByteOffsets[] = {
    EnvOffset(EnvField::TSE),          // zdmTSE
    EnvOffset(EnvField::Admin),        // zdmAdmin
    EnvOffset(EnvField::NoPermission), // zdmNoPermission
    kLockPrnMethodOffset,              // zdmLockPrnMethod
};

struct AccessBytes {
    BYTE bytes[std::size(kAccessByteOffsets)];
};

AccessBytes SaveAccessBytes(const SettingsBlock* block) {
    AccessBytes saved{};
    for (std::size_t i = 0; i < std::size(kAccessByteOffsets); ++i) {
        saved.bytes[i] = block->bytes[kAccessByteOffsets[i]];
    }
    return saved;
}

void RestoreAccessBytes(SettingsBlock* block, const AccessBytes& saved) {
    for (std::size_t i = 0; i < std::size(kAccessByteOffsets); ++i) {
        block->bytes[kAccessByteOffsets[i]] = saved.bytes[i];
    }
}

WORD HeaderWord(const BYTE* devmode, DWORD offset) {
    WORD value = 0;
    std::memcpy(&value, devmode + offset, sizeof value);
    return value;
}

// The printer's stored device mode (PRINTER_INFO_2 pDevMode), held for the
// life of the object.  Only its header words are read before its sizes are
// known to be those of this driver's device mode.
class StoredDevmode {
  public:
    explicit StoredDevmode(SettingContext* ctx) {
        if (ctx == nullptr || ctx->printer == nullptr) {
            return;
        }
        info_ = CfgGetPrinterInfo(ctx->printer, 2);
        if (info_ != nullptr) {
            devmode_ =
                reinterpret_cast<const BYTE*>(static_cast<const PRINTER_INFO_2W*>(info_)->pDevMode);
        }
    }
    ~StoredDevmode() { GlobalFree(info_); }
    StoredDevmode(const StoredDevmode&) = delete;
    StoredDevmode& operator=(const StoredDevmode&) = delete;

    const BYTE* bytes() const { return devmode_; }
    WORD specVersion() const { return Word(kDevmodeSpecVersionOffset); }
    WORD driverVersion() const { return Word(kDevmodeDriverVersionOffset); }
    WORD size() const { return Word(kDevmodeSizeOffset); }
    WORD driverExtra() const { return Word(kDevmodeDriverExtraOffset); }
    // This driver's 1236-byte form: only then may the private part be read.
    bool fullSize() const {
        return devmode_ != nullptr && size() == StgPublicDevmodeSize &&
               driverExtra() == StgPrivateDevmodeSize;
    }

  private:
    WORD Word(DWORD offset) const { return devmode_ != nullptr ? HeaderWord(devmode_, offset) : 0; }

    void* info_ = nullptr;
    const BYTE* devmode_ = nullptr;
};

// Copies the stored device mode over the block; the access bytes stay those
// the block had.
void CopyOverBlock(SettingsBlock* block, const StoredDevmode& stored) {
    const AccessBytes own = SaveAccessBytes(block);
    std::memcpy(block->bytes, stored.bytes(), StgDevmodeSize);
    RestoreAccessBytes(block, own);
}

} // namespace

SettingsBlock* StgBuildSettingsBlock(SettingContext* ctx, INT mode) {
    if (ctx == nullptr) {
        return nullptr;
    }
    auto* block = static_cast<SettingsBlock*>(StgAllocZeroed(sizeof(SettingsBlock)));
    if (block == nullptr) {
        return nullptr;
    }
    SettingsBlock* previous = ctx->settings;
    ctx->settings = block;
    bool adopted = false;
    {
        // The stored device mode is judged before any of it is copied, so
        // that a refused one leaves nothing behind in the block.
        const StoredDevmode stored(ctx);
        if (mode != kLoadSettingsAlt && stored.fullSize() && stored.specVersion() != 0 &&
            StgIsDevmodeSameLayout(stored.bytes(), StgPublicDevmodeSize + StgPrivateDevmodeSize,
                                   ctx)) {
            // The access bytes of a new block come from the context's tests.
            StgPutEnv(ctx, EnvField::TSE, CfgIsTerminalServer(ctx->printer));
            StgPutEnv(ctx, EnvField::Admin, CfgCheckAdministrator(ctx));
            CopyOverBlock(block, stored);
            adopted = true;
        }
    }
    if (adopted) {
        StgStampAreaOffsets(block);
        if (DscGetHostLibrary() != kDscHostGraphics) {
            StgApplyWorkItemDefaults(ctx);
        }
        if (mode == kLoadSettings) {
            StgComputeDerivedSettings(block, ctx, 1);
        }
    } else {
        StgResetToDefaults(ctx);
        StgAdoptExactPrinterDevmode(ctx);
    }
    ctx->settings = previous;
    return block;
}

void StgAdoptExactPrinterDevmode(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    const StoredDevmode stored(ctx);
    const BYTE* own = ctx->settings->bytes;
    if (stored.bytes() == nullptr || stored.size() == 0 || stored.driverExtra() == 0 ||
        stored.driverVersion() == 0) {
        return;
    }
    if (stored.size() != HeaderWord(own, kDevmodeSizeOffset) ||
        stored.driverExtra() != HeaderWord(own, kDevmodeDriverExtraOffset) ||
        stored.driverVersion() != HeaderWord(own, kDevmodeDriverVersionOffset)) {
        return;
    }
    // Equal to the block's sizes, which are this driver's: 1236 bytes.
    if (!stored.fullSize() ||
        !StgIsDevmodeExact(stored.bytes(), StgPublicDevmodeSize + StgPrivateDevmodeSize, ctx)) {
        return;
    }
    CopyOverBlock(ctx->settings, stored);
    StgStampAreaOffsets(ctx->settings);
}
