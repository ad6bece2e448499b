// Custom-media records in printer data.
#include "config/cfg_custom_media.h"
#include "config/cfg_stored_items.h"

#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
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

std::optional<CustomMediaRow> CfgCustomMediaRow(DWORD n) {
    constexpr SettingItemRun kQuotients{SettingItem::wdmCustomMedia1Quot,
                                        SettingItem::wdmCustomMedia16Quot};
    constexpr SettingItemRun kNames{SettingItem::wdmCustomMedia1Name,
                                    SettingItem::wdmCustomMedia16Name};
    constexpr SettingItemRun kCharsets{SettingItem::wdmMedia1NameCharSet,
                                       SettingItem::wdmMedia16NameCharSet};
    static_assert(ItemRunLength(kQuotients) == kCustomMediaRows &&
                  ItemRunLength(kNames) == kCustomMediaRows &&
                  ItemRunLength(kCharsets) == kCustomMediaRows);
    const auto i = static_cast<int>(std::min<DWORD>(n, kCustomMediaRows));
    const std::optional<SettingItem> quotient = SettingItemAt(kQuotients, i);
    const std::optional<SettingItem> name = SettingItemAt(kNames, i);
    const std::optional<SettingItem> charset = SettingItemAt(kCharsets, i);
    if (!quotient || !name || !charset) {
        return std::nullopt;
    }
    return CustomMediaRow{static_cast<WORD>(kFirstOption + n), *quotient, *name, *charset};
}

void CfgResetCustomMediaItems(SettingContext* ctx) {
    StgSetItemOption(ctx, SettingItem::wdmCustomMediaDataNum,
                     StgGetItemOption(ctx, SettingItem::wdmCustomMediaMaxNum));
    for (DWORD n = 0; n < kCustomMediaRows; ++n) {
        const CustomMediaRow row = *CfgCustomMediaRow(n);
        StgSetItemOption(ctx, row.quotientItem, 1);
        StgSetItemText(ctx, StgFindItem(ctx, row.nameItem), u"");
        StgSetItemOption(ctx, row.charsetItem, 0);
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
        const CustomMediaRow row = *CfgCustomMediaRow(i);
        BYTE* record = buffer.get() + i * kCustomMediaRecordSize;
        StgWriteU32(record, static_cast<DWORD>(StgGetItemOption(ctx, row.quotientItem)));
        StgWriteU32(record + 4, static_cast<DWORD>(StgGetItemOption(ctx, row.charsetItem)));
        const auto* name = reinterpret_cast<const char*>(StgGetItem(ctx, row.nameItem));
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
        const CustomMediaRow row = *CfgCustomMediaRow(i);
        const BYTE* record = buffer.get() + i * kCustomMediaRecordSize;
        StgSetItemOption(ctx, row.quotientItem, StgReadU32(record));
        char name[kMediaNameChars + 1] = {};
        std::memcpy(name, record + 8,
                    strnlen(reinterpret_cast<const char*>(record + 8),
                            std::min(kMediaNameChars, kNameField)));
        StgWriteRaw(ctx, StgFindItem(ctx, row.nameItem), reinterpret_cast<LONG_PTR>(name));
        StgSetItemOption(ctx, row.charsetItem, StgReadU32(record + 4));
    }
    return TRUE;
}
