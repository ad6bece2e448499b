// The support bit of an installed-option item (see the header).
#include "settings/option_gates.h"

std::optional<SettingItem> DscMapGateItem(SettingItem item) {
    for (const GateRange& range : kGateRanges) {
        if (const std::optional<int> step = ItemRunIndex(range.installed, item)) {
            return SettingItemAt(range.mapped, *step);
        }
    }
    return std::nullopt;
}
