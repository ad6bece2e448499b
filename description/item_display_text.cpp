// Formatting of item values for display.
#include "description/item_display_text.h"

#include "description/node_queries.h"
#include "description/option_lists.h"
#include "settings/decimal_comma.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/units.h"
#include "settings/vocab_tables.h"

#include <cstdio>

namespace {

constexpr WORD kNodePickOne = 0x01;
constexpr WORD kNodePickMany = 0x02;
constexpr WORD kNodeBoolean = 0x04;
constexpr WORD kNodeNumeric = 0x08;
constexpr WORD kNodeString = 0x10;

// Capacity of the texts that are formatted before they are copied out:
// a resource string or an item text and a unit label.
constexpr INT kTextCapacity = 1025;

// The stamp kinds of item 117 and the controls that name their stamp.
constexpr const WCHAR* kStampKindTexts[] = {u"文字ｽﾀﾝﾌﾟ", u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ", u"合成"};
constexpr UiControl kStampNameControls[] = {UiControl::ZPD_IDC_STAMP_CHAR_EDIT_NAME,
                                            UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_NAME,
                                            UiControl::ZPD_IDC_OVERLAY_EDIT_NAME};

// A bounded text under construction.
class Text {
  public:
    WCHAR* data() { return text_; }
    INT size() const { return size_; }

    void Append(const WCHAR* text) {
        for (; text != nullptr && *text != 0 && size_ < kCapacity - 1; ++text) {
            text_[size_++] = *text;
        }
        text_[size_] = 0;
    }
    void AppendAscii(const char* text) {
        for (; *text != 0 && size_ < kCapacity - 1; ++text) {
            text_[size_++] = static_cast<WCHAR>(static_cast<unsigned char>(*text));
        }
        text_[size_] = 0;
    }
    void AppendString(SettingContext* ctx, std::optional<TextId> stringId) {
        WCHAR loaded[kTextCapacity];
        loaded[0] = 0;
        StgLoadString(ctx, stringId, loaded, kTextCapacity, TRUE);
        loaded[kTextCapacity - 1] = 0;
        Append(loaded);
    }

  private:
    static constexpr INT kCapacity = 2 * kTextCapacity + 64;
    WCHAR text_[kCapacity] = {};
    INT size_ = 0;
};

void AppendNumber(Text& text, const char* format, long long value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, format, value);
    text.AppendAscii(digits);
}

void FormatChoice(SettingContext* ctx, LONG_PTR value, Text& text) {
    DWORD id = static_cast<DWORD>(value);
    for (const OptionTextRecord* pair = StgGetOptionTextTable(); pair->option != 0; ++pair) {
        if (pair->option == id) {
            id = pair->stringId;
        }
    }
    text.AppendString(ctx, TextIdFromNumber(id));
    if (text.size() == 0) {
        AppendNumber(text, "%lld is not string-ID", id);
    }
}

void FormatNumber(SettingContext* ctx, const ItemNode* node, const ItemRecord* record,
                  LONG_PTR value, Text& text) {
    if (record != nullptr && (record->notifyMask & kNotifyDisplayLength) != 0) {
        const DWORD shown = StgItemToDisplay(ctx, static_cast<LONG>(value));
        char digits[40];
        if (StgIsMetricDisplay(ctx)) {
            std::snprintf(digits, sizeof digits, "%lu.%01lu",
                          static_cast<unsigned long>(shown / 10),
                          static_cast<unsigned long>(shown % 10));
        } else {
            std::snprintf(digits, sizeof digits, "%lu.%02lu",
                          static_cast<unsigned long>(shown / 100),
                          static_cast<unsigned long>(shown % 100));
        }
        text.AppendAscii(digits);
    } else {
        AppendNumber(text, "%lld", static_cast<LONG>(value));
    }
    if (StgUsesCommaDecimal(ctx)) {
        StgCommaDecimals(text.data());
    }
    WORD label = 0;
    INT minimum = 0;
    INT maximum = 0;
    if (DscGetNodeNumericRecord(node, &label, &minimum, &maximum) && label != 0) {
        text.AppendString(ctx, TextIdFromNumber(label));
    }
}

void FormatItemText(SettingContext* ctx, const ItemRecord* record, Text& text) {
    if (record == nullptr) {
        return;
    }
    // The item text needs as many characters as the value has bytes.
    WCHAR value[kTextCapacity];
    if (StgDescriptorSize(StgItemDescriptor(record)) > kTextCapacity) {
        return;
    }
    value[0] = 0;
    if (StgGetItemText(ctx, record, value) != nullptr) {
        value[kTextCapacity - 1] = 0;
        text.Append(value);
    }
}

void FormatOther(SettingContext* ctx, const ItemRecord* record, LONG_PTR value, Text& text) {
    const DWORD id = record != nullptr ? static_cast<DWORD>(record->id) : 0;
    if (id == ItemId(SettingItem::zdmWmKind) || id == ItemId(SettingItem::zdmWmID)) {
        const LONG_PTR kind = id == ItemId(SettingItem::zdmWmKind)
                                  ? value
                                  : StgGetItemOption(ctx, SettingItem::zdmWmKind);
        if (kind < 1 || kind > 3) {
            text.AppendString(ctx, TextId::NoStamp);
        } else if (id == ItemId(SettingItem::zdmWmKind)) {
            text.Append(kStampKindTexts[kind - 1]);
        } else {
            WCHAR name[kTextCapacity];
            name[0] = 0;
            if (StgGetControlText(ctx, kStampNameControls[kind - 1], name) != nullptr) {
                name[kTextCapacity - 1] = 0;
                text.Append(name);
            }
        }
        return;
    }
    AppendNumber(text, "%lld", static_cast<LONG>(value));
}

} // namespace

INT StgFormatItemValue(SettingContext* ctx, std::optional<Symbol> symbol, WCHAR* buffer,
                       INT length) {
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    Text text;
    const ItemNode* node = StgGetItemNode(ctx, symbol);
    ItemRecord* record = nullptr;
    const LONG_PTR value = StgReadOptionBySymbol(ctx, symbol, &record);
    switch (node != nullptr ? DscGetNodeTypeWord(node) & 0xFF : 0) {
    case kNodePickOne:
    case kNodePickMany:
        FormatChoice(ctx, value, text);
        break;
    case kNodeBoolean:
        text.AppendString(ctx, value != 0 ? TextId::SwitchOn : TextId::SwitchOff);
        break;
    case kNodeNumeric:
        FormatNumber(ctx, node, record, value, text);
        break;
    case kNodeString:
        FormatItemText(ctx, record, text);
        break;
    default:
        FormatOther(ctx, record, value, text);
        break;
    }
    INT written = 0;
    for (; written < length - 1 && written < text.size(); ++written) {
        buffer[written] = text.data()[written];
    }
    buffer[written] = 0;
    return written;
}
