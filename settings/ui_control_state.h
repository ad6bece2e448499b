// Bits of a control's state word and flag word, shared by the binding, the
// control kinds and the page refresh.
#pragma once

#include "settings/ui_records.h"

#include <cstdint>

// State: kControlHideBits and kControlGreyBits (settings/ui_records.h).

inline bool UiIsControlHidden(std::uint16_t state) {
    return (state & kControlHideBits) != 0;
}
inline bool UiIsControlGreyed(std::uint16_t state) {
    return (state & kControlGreyBits) != 0;
}

// Flags of a control record.
inline constexpr std::uint32_t kControlRefillClasses =
    0x011F0000; // refill classes of the change word
inline constexpr std::uint32_t kControlSavesNewPreset = 0x02000000; // command acts as button 11111
inline constexpr std::uint32_t kControlKeepListOnState = 0x04000000;
inline constexpr std::uint32_t kControlKindBehaviour = 0x08000000;
inline constexpr std::uint32_t kControlNoPopupHelp = 0x20000000;
inline constexpr std::uint32_t kControlShowWhileHidden = 0x80000000;

// Lock flags of a control record.
inline constexpr std::uint32_t kControlLockShowsMessage = 0x0001;
inline constexpr std::uint32_t kControlLockKeepList = 0x0002;

// Type numbers of the kind data records the engine reads.
inline constexpr std::uint16_t kKindDataColourBalance = 1;
inline constexpr std::uint16_t kKindDataDisabledOption = 4;
inline constexpr std::uint16_t kKindDataTabs = 6;
inline constexpr std::uint16_t kKindDataWatermark = 8;
