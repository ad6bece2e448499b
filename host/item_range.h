// What a public device-mode field takes, in the words of the commands that
// set one by name.
#pragma once

#include "settings/item_record.h"
#include "settings/setting_context.h"

#include <string>

namespace zelp::host {

// A bit or integer item: one whose value is a number.
inline bool IsNumberItem(const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    return StgIsBitType(type) || StgIsIntegerType(type);
}

// Why a public device-mode field does not take value ("dmScale takes a
// number from 1 to 1000"), or "" when the value lies in its range.
std::string PublicFieldRangeRefusal(SettingContext* ctx, const ItemRecord* record, LONG_PTR value);

} // namespace zelp::host
