#include "api/exc_command_values.h"

#include "api/exc_command_table.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "settings/settings_block.h"

#include <cstring>

INT ExcIsValueAllowed(SettingContext* context, const CommandRecord*,
                      const CommandValueRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    if ((record->flags & kCommandValueNotSelectable) != 0) {
        return 0;
    }
    if ((record->flags & kCommandValueHidden) != 0 && record->condition == nullptr) {
        return 0;
    }
    if (record->condition == nullptr) {
        return 1;
    }
    return context != nullptr && DscTestConditionChain(context, record->condition) ? 1 : 0;
}

LONG_PTR ExcClampNumber(SettingContext* context, const CommandRecord* command, LONG_PTR value) {
    if (command == nullptr) {
        return value;
    }
    if ((command->flags & (kExcCommandTableValues | kExcCommandNodeValues)) == 0) {
        const NumberRangeRecord* range = command->range;
        if (range == nullptr) {
            return value;
        }
        if (value < static_cast<LONG_PTR>(range->minimum)) {
            return static_cast<LONG_PTR>(range->minimum);
        }
        if (value > static_cast<LONG_PTR>(range->maximum)) {
            return static_cast<LONG_PTR>(range->maximum);
        }
        return value;
    }
    if (context == nullptr || context->settings == nullptr || command->item == 0) {
        return value;
    }
    const std::optional<SettingItem> item =
        SettingItemFromNumber(static_cast<DWORD>(command->item));
    if (!item) {
        return 0; // a number no setting has holds no value
    }
    // The whole block is kept, so a trial leaves no setting of any area behind.
    auto* saved = static_cast<BYTE*>(StgAllocZeroed(StgSettingsBlockSize));
    if (saved == nullptr) {
        return value;
    }
    std::memcpy(saved, context->settings->bytes, StgSettingsBlockSize);
    const bool node = (command->flags & kExcCommandNodeValues) != 0;
    if (node) {
        StgSetItemOption(context, *item, value);
    } else {
        StgSetItem(context, *item, value);
    }
    DscResyncAfterChange(context);
    const LONG_PTR taken = node ? StgGetItemOption(context, *item) : StgGetItem(context, *item);
    std::memcpy(context->settings->bytes, saved, StgSettingsBlockSize);
    DscFreeMemory(saved);
    return taken;
}
