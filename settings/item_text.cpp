// Text values of setting items: ANSI items converted to and from UTF-16,
// UTF-16 items copied, both cut to the item's size with the terminator kept.
#include "settings/item_access.h"
#include "settings/text_convert.h"

#include <cstring>

namespace {

// The context's control with that id, in page order.
const ControlRecord* FindControlOf(SettingContext* ctx, UiControl wanted) {
    // Without a context or a page table no control can be found, and both control functions then
    // answer null.
    if (ctx == nullptr || ctx->pages.first == nullptr) {
        return nullptr;
    }
    for (DWORD p = 0; p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        // A page without a control array is passed over by the loop condition. When an id occurs
        // more than once, the first one in page order wins.
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            if (ControlOf(page.controls[c]) == wanted) {
                return &page.controls[c];
            }
        }
    }
    return nullptr;
}

} // namespace

// Returns the item's storage, not the buffer; on null the buffer has not been written. The room
// needed depends on the type: a size of 64 means up to 64 characters for an ANSI item but 32 for a
// UTF-16 one.
void* StgGetItemText(SettingContext* ctx, const ItemRecord* record, WCHAR* buffer) {
    if (ctx == nullptr || record == nullptr || buffer == nullptr) {
        return nullptr;
    }
    BYTE* p = StgItemStorage(ctx, record);
    if (p == nullptr) {
        return nullptr;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    const INT size = static_cast<INT>(StgDescriptorSize(d));
    if (StgIsAnsiType(type)) {
        StgAnsiToWideN(buffer, size, reinterpret_cast<const char*>(p), size);
    } else if (StgIsWideType(type)) {
        const INT chars = size / 2;
        if (chars == 0) {
            buffer[0] = 0;
        } else {
            std::memcpy(buffer, p, sizeof(WCHAR) * static_cast<size_t>(chars));
            // The field may be filled to its end, so the last character is overwritten: with size
            // 8, four characters are copied and index 3 becomes 0.
            buffer[chars - 1] = 0;
        }
    } else {
        // An item that holds no text reads as empty, yet the result is still non-null.
        buffer[0] = 0;
    }
    return p;
}

void* StgSetItemText(SettingContext* ctx, ItemRecord* record, const WCHAR* text) {
    if (ctx == nullptr || record == nullptr) {
        return nullptr;
    }
    BYTE* p = StgItemStorage(ctx, record);
    if (p == nullptr) {
        return nullptr;
    }
    // This write comes first and also happens for a null text, which then ends the call. The
    // UTF-16 copy below adds no terminator, so it depends on what this write leaves behind the
    // copied characters.
    StgWriteRaw(ctx, record, 0);
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    const INT size = static_cast<INT>(StgDescriptorSize(d));
    if (text == nullptr) {
        return p;
    }
    if (StgIsAnsiType(type)) {
        StgWideToAnsiN(reinterpret_cast<char*>(p), size, text, -1);
    } else if (StgIsWideType(type)) {
        const INT room = size / 2 - 1;
        INT n = 0;
        while (n < room && text[n] != 0) {
            ++n;
        }
        // With size 8, room is 3. Two letters followed by a surrogate pair stop at n = 3 on the
        // high half, so n drops to 2.
        if (n > 0 && n == room && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) {
            --n; // a pair is kept whole or left out
        }
        std::memcpy(p, text, sizeof(WCHAR) * static_cast<size_t>(n));
    }
    return p;
}

void* StgGetControlText(SettingContext* ctx, UiControl wanted, WCHAR* buffer) {
    const ControlRecord* control = FindControlOf(ctx, wanted);
    return control != nullptr ? StgGetItemText(ctx, control->item, buffer) : nullptr;
}

void* StgSetControlText(SettingContext* ctx, UiControl wanted, const WCHAR* text) {
    const ControlRecord* control = FindControlOf(ctx, wanted);
    return control != nullptr ? StgSetItemText(ctx, control->item, text) : nullptr;
}
