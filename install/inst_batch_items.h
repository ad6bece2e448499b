// What the batch section's load (inst_batch.cpp) and its keys
// (inst_batch_keys.cpp) share: the identity and authentication items they
// carry across a default file's load, and the writes of an item's text and
// the removal of a key.
#pragma once

#include "config/cfg_files.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

inline constexpr SettingItem kBatchItemUserId = SettingItem::zdmUserID;
inline constexpr SettingItem kBatchItemUserCode = SettingItem::zdmUserCode;
inline constexpr SettingItem kBatchItemOwnerName = SettingItem::zdmOwnerName;
inline constexpr SettingItem kBatchItemAuthUserName = SettingItem::wdmAuthenticationUserName;
inline constexpr SettingItem kBatchItemNetworkKey = SettingItem::wdmAuthenticationNetworkKey;
inline constexpr SettingItem kBatchItemAuthMode = SettingItem::zdmPrnFuncAuthenticationMode;
inline constexpr SettingItem kBatchItemSecureMode = SettingItem::zdmPrnFuncAuthenticationSecureMode;

// The item's text, when the context has the item.
inline void InstBatchSetText(SettingContext* ctx, SettingItem item, const WCHAR* text) {
    if (ItemRecord* r = StgFindItem(ctx, item)) {
        StgSetItemText(ctx, r, text);
    }
}

// Removes the key from the section of the ini file.
inline void InstBatchDeleteKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    CfgWriteIniString(section, key, nullptr, ini);
}
