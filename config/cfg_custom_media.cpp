// Custom-media records in printer data.
#include "config/cfg_custom_media.h"
#include "config/cfg_stored_items.h"

#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr WORD kFirstOption = 13708;
constexpr DWORD kMediaNameChars = 256;
constexpr DWORD kNameField = 260;

DWORD Capacity(SettingContext* ctx) {
    return std::min<DWORD>(static_cast<DWORD>(StgGetItem(ctx, SettingItem::wdmCustomMediaMaxNum)),
                           kCustomMediaRows);
}

} // namespace

CustomMediaRow CfgCustomMediaRow(DWORD n) {
    return {static_cast<WORD>(kFirstOption + n), ItemId(SettingItem::wdmCustomMediaDataNum) + 1 + n,
            ItemId(SettingItem::wdmCustomMediaDataNum) + 17 + n,
            ItemId(SettingItem::wdmCustomMediaDataNum) + 33 + n};
}

void CfgResetCustomMediaItems(SettingContext* ctx) {
    StgSetItemOption(ctx, SettingItem::wdmCustomMediaDataNum,
                     StgGetItemOption(ctx, SettingItem::wdmCustomMediaMaxNum));
    for (DWORD n = 0; n < kCustomMediaRows; ++n) {
        const CustomMediaRow row = CfgCustomMediaRow(n);
        StgSetItemOptionOfId(ctx, row.quotientItem, 1);
        StgSetItemText(ctx, StgFindItemOfId(ctx, row.nameItem), u"");
        StgSetItemOptionOfId(ctx, row.charsetItem, 0);
    }
}

BOOL CfgSaveCustomMedia(HANDLE printer, SettingContext* ctx) {
    const DWORD capacity = Capacity(ctx);
    const DWORD size = capacity * kCustomMediaRecordSize;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[std::max<DWORD>(size, 1)]());
    if (!buffer) {
        return FALSE;
    }
    for (DWORD i = 0; i < capacity; ++i) {
        const CustomMediaRow row = CfgCustomMediaRow(i);
        BYTE* record = buffer.get() + i * kCustomMediaRecordSize;
        StgWriteU32(record, static_cast<DWORD>(StgGetItemOptionOfId(ctx, row.quotientItem)));
        StgWriteU32(record + 4, static_cast<DWORD>(StgGetItemOptionOfId(ctx, row.charsetItem)));
        const auto* name = reinterpret_cast<const char*>(StgGetItemOfId(ctx, row.nameItem));
        if (name != nullptr) {
            std::memcpy(record + 8, name, strnlen(name, kMediaNameChars));
        }
    }
    BYTE count[2];
    StgWriteU16(count, static_cast<WORD>(StgGetItem(ctx, SettingItem::wdmCustomMediaDataNum)));
    const bool countStored = SetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomMediaDataNum"),
                                             REG_BINARY, count, sizeof count) == ERROR_SUCCESS;
    const bool recordsStored = SetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomMediaData"),
                                               REG_BINARY, buffer.get(), size) == ERROR_SUCCESS;
    return countStored && recordsStored ? TRUE : FALSE;
}

BOOL CfgLoadCustomMedia(HANDLE printer, SettingContext* ctx) {
    CfgResetCustomMediaItems(ctx);
    BYTE countBytes[2] = {};
    if (!CfgReadPrinterDataExact(printer, u"CustomMediaDataNum", countBytes, sizeof countBytes)) {
        return TRUE;
    }
    const DWORD capacity = Capacity(ctx);
    const DWORD count = std::min<DWORD>(StgReadU16(countBytes), capacity);
    if (count == 0) {
        return TRUE;
    }
    const DWORD size = capacity * kCustomMediaRecordSize;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]());
    DWORD type = 0;
    DWORD got = 0;
    if (!buffer || GetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomMediaData"), &type,
                                   buffer.get(), size, &got) != ERROR_SUCCESS) {
        return TRUE;
    }
    StgSetItem(ctx, SettingItem::wdmCustomMediaDataNum, count);
    for (DWORD i = 0; i < count; ++i) {
        const CustomMediaRow row = CfgCustomMediaRow(i);
        const BYTE* record = buffer.get() + i * kCustomMediaRecordSize;
        StgSetItemOptionOfId(ctx, row.quotientItem, StgReadU32(record));
        char name[kMediaNameChars + 1] = {};
        std::memcpy(name, record + 8,
                    strnlen(reinterpret_cast<const char*>(record + 8),
                            std::min(kMediaNameChars, kNameField)));
        StgWriteRaw(ctx, StgFindItemOfId(ctx, row.nameItem), reinterpret_cast<LONG_PTR>(name));
        StgSetItemOptionOfId(ctx, row.charsetItem, StgReadU32(record + 4));
    }
    return TRUE;
}
