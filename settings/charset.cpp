// Charset settings.
#include "settings/charset.h"

#include "platform/gdi/gdi_charset.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/vocab_tables.h"

DWORD StgCharsetToDriverCode(DWORD charset) {
    const auto& table = StgGetCharsetCodeTable();
    for (std::uint32_t i = 0; table.first != nullptr && i < table.count; ++i) {
        if (table.first[i].charset == charset) {
            return table.first[i].code;
        }
    }
    return 0;
}

DWORD StgCodePageToDriverCode(UINT codePage) {
    CHARSETINFO info{};
    // The code page travels as the value of the source pointer.
    auto* source = reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(codePage));
    if (!TranslateCharsetInfo(source, &info, TCI_SRCCODEPAGE)) {
        return 0;
    }
    return StgCharsetToDriverCode(info.ciCharset);
}

void StgSetItemToSystemCharset(SettingContext* ctx, SettingItem item) {
    StgSetItem(ctx, item, StgCodePageToDriverCode(GetACP()));
}

void StgSetAuthCharsets(SettingContext* ctx, DWORD flags) {
    if ((flags & 1) != 0) {
        StgSetItemToSystemCharset(ctx, kAuthUserNameCharsetItem);
    }
    if ((flags & 2) != 0) {
        StgSetItemToSystemCharset(ctx, kAuthPasswordCharsetItem);
    }
}
