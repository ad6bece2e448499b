// What the batch section's load (inst_batch.cpp) and its keys
// (inst_batch_keys.cpp) share: the identity and authentication items they
// carry across a default file's load, and the writes of an item's text and
// the removal of a key.
#pragma once

#include "config/cfg_files.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

inline constexpr DWORD kBatchItemUserId = ItemId(SettingItem::zdmUserID);
inline constexpr DWORD kBatchItemUserCode = ItemId(SettingItem::zdmUserCode);
inline constexpr DWORD kBatchItemOwnerName = ItemId(SettingItem::zdmOwnerName);
inline constexpr DWORD kBatchItemAuthUserName = ItemId(SettingItem::wdmAuthenticationUserName);
inline constexpr DWORD kBatchItemNetworkKey = ItemId(SettingItem::wdmAuthenticationNetworkKey);
inline constexpr DWORD kBatchItemAuthMode = ItemId(SettingItem::zdmPrnFuncAuthenticationMode);
inline constexpr DWORD kBatchItemSecureMode =
    ItemId(SettingItem::zdmPrnFuncAuthenticationSecureMode);

// The item's text, when the context has the item.
inline void InstBatchSetText(SettingContext* ctx, DWORD id, const WCHAR* text) {
    if (ItemRecord* r = StgFindItem(ctx, id)) {
        StgSetItemText(ctx, r, text);
    }
}

// Removes the key from the section of the ini file.
inline void InstBatchDeleteKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    CfgWriteIniString(section, key, nullptr, ini);
}
