// The decimal comma of the interface languages that write one.
#include "settings/decimal_comma.h"

#include "settings/item_access.h"
#include "settings/language.h"

#include <cstddef>

BOOL StgUsesCommaDecimal(SettingContext* ctx) {
    const LONG_PTR language = StgGetItem(ctx, kLanguageItem);
    return language >= 2 && language <= 15 ? TRUE : FALSE;
}

void StgCommaDecimals(WCHAR* text) {
    if (text == nullptr) {
        return;
    }
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    while (length > 0) {
        WCHAR& c = text[--length];
        if (c == u'(') {
            return;
        }
        if (c == u'.') {
            c = u',';
        }
    }
}
