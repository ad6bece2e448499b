// Setting items in tests: an item in a test's messages (a failed check, a
// trace, a stream) shows as its number, as the tables and the job's logs name
// it; the items of a run, for a range-for; a tray's items by its index.
#pragma once

#include "settings/item_ids.h"

#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, SettingItem item) {
    return out << ItemId(item);
}

namespace zelp::test {

// Every item of the run, first to last.
inline std::vector<SettingItem> ItemsOfRun(SettingItemRun run) {
    std::vector<SettingItem> items;
    for (int i = 0; i < ItemRunLength(run); ++i) {
        items.push_back(*SettingItemAt(run, i));
    }
    return items;
}

// A tray's paper and media items, by the tray's index (0 to 31).
inline SettingItem TrayPaperItem(int tray) {
    return *SettingItemAt({SettingItem::zdmTray1Paper, SettingItem::zdmTray32PaperExt3}, tray);
}
inline SettingItem TrayMediaItem(int tray) {
    return *SettingItemAt({SettingItem::zdmTray1Media, SettingItem::zdmTray32MediaExt3}, tray);
}

} // namespace zelp::test
