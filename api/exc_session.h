// The command-interface session: the record behind the handle an outside
// program keeps from ExcGetExclusive to ExcFreeExclusive.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <optional>

// Option slots: 1 to 722 stand for the device-mode settings of the same id,
// 723 holds the punch hole kind and 724 the booklet kind.
inline constexpr DWORD kExcOptionSlots = 724;
// Slots 1 to 722: the device-mode settings.
inline constexpr DWORD kExcDeviceModeSlots = 722;
inline constexpr DWORD kExcSlotHoleKind = 723;
inline constexpr DWORD kExcSlotBookletKind = 724;

// The setting a device-mode slot stands for; empty for the kind slots above
// them and for a slot no setting has.
constexpr std::optional<SettingItem> ExcSlotSetting(DWORD slot) {
    return slot <= kExcDeviceModeSlots ? SettingItemFromNumber(slot) : std::nullopt;
}

struct ExcSession {
    SettingContext* context; // kind 0x100000, replaced on every reset
    HANDLE printer;
    DWORD optionCount; // always kExcOptionSlots
    BYTE* setFlags;    // slot n at n - 1: non-zero when set in this session
    INT* values;       // slot n at n - 1
    DWORD baseLength;  // with its NUL; 0: no command base
    char* baseText;
    DWORD changeLength; // with its NUL; 0: no change list pending
    char* changeText;
};
