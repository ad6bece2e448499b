// Setting values as command-line texts by their description node.
#include "api/exc_engine_values.h"

#include "api/exc_text_buffer.h"
#include "description/desc_image.h"
#include "description/desc_records.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/text_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD64 kJobCommandMargin = 2; // margins: scaled by the resolution
constexpr LONGLONG kScaleResolution = 1200;
// Capacity in characters with the terminating NUL. The narrow copy in ValueText gets twice as many
// bytes, because a character can take two bytes in a double-byte code page.
constexpr DWORD kTextChars = 1025;

const ItemNode* NodeOf(DscNodeView view) {
    return reinterpret_cast<const ItemNode*>(view.at);
}

// A number as decimal text.
std::string NumberText(LONGLONG value) {
    char text[24] = {};
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

// The inverse of NodeOf. Both only reinterpret the address and copy nothing, so a node or view is
// usable only as long as the description bytes it points into.
DscNodeView ViewOf(const ItemNode* node) {
    return {reinterpret_cast<const BYTE*>(node)};
}

// The text of the value: option command, on/off text, number or quoted text.
std::string ValueText(SettingContext* ctx, const ItemNode* node, DWORD setting, DWORD valueType,
                      LONG_PTR value) {
    const DscNodeView view = ViewOf(node);
    switch (valueType) {
    case 1:
        for (DscOptionView option = view.options(); option; option = option.next()) {
            // Only the low 16 bits are compared, so a stored -1 matches an option value of 0xFFFF.
            // If two options share a value, the first in the list supplies the text.
            if (static_cast<WORD>(option.value()) == static_cast<WORD>(value)) {
                const char* command = option.command();
                return command != nullptr ? command : "";
            }
        }
        return "";
    case 4: {
        const DscBooleanView record = view.booleanRecord();
        const char* text = !record ? nullptr : value != 0 ? record.onText() : record.offText();
        return text != nullptr ? text : "";
    }
    case 8: {
        LONGLONG times = 0;
        LONGLONG by = 0;
        // Without a usable ratio the result is the text "0", which callers do append, unlike the
        // empty string that the other cases return for no text.
        if (!ExcNodeNumberRatio(ctx, node, setting, &times, &by)) {
            return "0";
        }
        return NumberText(ExcScaleNumber(static_cast<DWORD>(static_cast<LONG>(value)), times, by));
    }
    case 16: {
        // The value argument plays no part here: the text is read from the setting's own record in
        // the context.
        const std::optional<SettingItem> item = SettingItemFromNumber(setting);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record == nullptr) {
            return "";
        }
        WCHAR wide[kTextChars] = {};
        StgGetItemText(ctx, record, wide);
        char ansi[kTextChars * 2] = {};
        StgWideToAnsi(ansi, wide, sizeof ansi);
        // The text goes between quotes on one line: it cannot close them.
        StgMakeSafeCommandText(ansi);
        // An empty setting yields no text at all rather than a bare pair of quotes.
        if (ansi[0] == 0) {
            return "";
        }
        return std::string("\"") + ansi + "\"";
    }
    default:
        return "";
    }
}

} // namespace

// The outputs count only on TRUE: with a resolution of 0 they have already been written when FALSE
// is returned. A setting without an item record keeps the node's plain ratio.
BOOL ExcNodeNumberRatio(SettingContext* ctx, const ItemNode* node, DWORD setting, LONGLONG* times,
                        LONGLONG* by) {
    NumericRecord numeric{};
    if (node == nullptr || !ViewOf(node).numericRecord(&numeric) || numeric.multiplier == 0 ||
        numeric.divisor == 0) {
        return FALSE;
    }
    *times = numeric.multiplier;
    *by = numeric.divisor;
    const std::optional<SettingItem> item = SettingItemFromNumber(setting);
    const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
    if (record != nullptr && record->jobCommandKind == kJobCommandMargin) {
        // With a 1:1 node and a resolution of 600 the ratio becomes 600 / 1200, so a stored 100 is
        // written as 50.
        const LONGLONG resolution =
            static_cast<WORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
        if (resolution == 0) {
            return FALSE;
        }
        *times *= resolution;
        *by *= kScaleResolution;
    }
    return TRUE;
}

LONGLONG ExcScaleNumber(LONGLONG value, LONGLONG times, LONGLONG by) {
    // Multiplying first keeps the precision, and the division truncates: at 600 / 1200, 5 gives 2,
    // while 1 would give 0 and is raised to 1. The divisor must not be 0, which ExcNodeNumberRatio
    // ensures for its callers.
    const LONGLONG result = value * times / by;
    return value != 0 && result == 0 ? 1 : result;
}

const ItemNode* ExcFindItemNode(SettingContext* ctx, DWORD setting, DWORD variant) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr || setting == 0) {
        return nullptr;
    }
    DscNodeView first{};
    DscNodeView last{};
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (n.itemId() != setting) {
            continue;
        }
        if (!first) {
            first = n;
        }
        if (n.variant() == variant) {
            // An affix node of the right variant ends the search at once. Otherwise each later
            // match replaces the previous one, so the whole list is walked before a fallback is
            // chosen.
            if (n.hasAffix()) {
                return NodeOf(n);
            }
            last = n;
        }
    }
    return last ? NodeOf(last) : first ? NodeOf(first) : nullptr;
}

// The size is returned even when nothing was copied, so a null out or too little room serves to
// measure the text. ExcAppendNodeValue relies on this.
INT ExcFormatNodeValue(SettingContext* ctx, const ItemNode* node, DWORD setting, DWORD valueType,
                       LONG_PTR value, char* out, INT room) {
    if (node == nullptr) {
        return 0;
    }
    const std::string text = ValueText(ctx, node, setting, valueType, value);
    if (text.empty()) {
        return 0;
    }
    const auto size = static_cast<INT>(text.size() + 1);
    if (out != nullptr && room >= size) {
        std::memcpy(out, text.c_str(), text.size() + 1);
    }
    return size;
}

INT ExcAppendNodeValue(TextBuffer* buffer, SettingContext* ctx, const ItemNode* node, DWORD setting,
                       DWORD valueType, LONG_PTR value) {
    if (buffer == nullptr) {
        return -1;
    }
    for (;;) {
        // Room and position are worked out anew on each pass, since growing may move the text. A
        // buffer without text counts as having no room, so its first pass only measures.
        const DWORD free = buffer->text != nullptr ? buffer->capacity - buffer->length : 0;
        char* at = buffer->text != nullptr ? buffer->text + buffer->length : nullptr;
        // The clamp keeps the room positive as an INT; a larger DWORD would turn negative and no
        // text would ever fit.
        const INT size = ExcFormatNodeValue(ctx, node, setting, valueType, value, at,
                                            static_cast<INT>(std::min<DWORD>(free, 0x7FFFFFFF)));
        if (size == 0) {
            return 0;
        }
        if (at != nullptr && static_cast<DWORD>(size) <= free) {
            // The NUL is written but not counted, so the next append overwrites it. For "600" the
            // size is 4: with 3 bytes free the buffer grows, the second pass copies, and length
            // rises by 3.
            buffer->length += static_cast<DWORD>(size - 1);
            return size - 1;
        }
        if (ExcGrowTextBuffer(buffer, static_cast<DWORD>(size)) != 0) {
            return -1;
        }
    }
}
