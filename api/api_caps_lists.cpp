// The list routines the caps item handlers share: public option values,
// allowed values, widened id lists, ANSI name slots, names of allowed
// values and names through a setting's value map; the option names of the
// quality macros; the answer kind of every caps item.
#include "api/api_caps.h"

#include "description/command_table.h"
#include "description/desc_image.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/neighbour_services.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr WORD kPickOne = 1;

constexpr OptionStringRow kOptionStrings[] = {
    {2284, 261},   {2285, 262},   {2286, 263},   {2431, 1012},  {2435, 1013},  {2436, 1014},
    {2447, 1018},  {2448, 1019},  {2747, 1130},  {2746, 1131},  {2745, 1132},  {2856, 1143},
    {2857, 1144},  {2122, 60401}, {2126, 60402}, {2127, 60403}, {2128, 60404}, {2977, 60408},
    {2481, 491},   {2565, 60406}, {2883, 13014}, {2131, 60407}, {2132, 60405}, {2026, 13479},
    {2027, 13480}, {2701, 13463}, {2702, 13464}, {2514, 13467}, {2515, 13468}, {3087, 13469},
    {3088, 13470}, {2669, 92},    {2670, 13471}, {2671, 13472}, {2672, 92},    {2673, 13471},
    {2674, 13473}, {2184, 13474}, {2186, 13475}, {2185, 13476}, {2840, 13463}, {2841, 13464},
    {3053, 13477}, {3055, 13478}, {3197, 13537}, {3169, 13493}, {3170, 13494}, {3171, 13495},
    {2001, 13376}, {3217, 13644}, {3218, 13645}, {3219, 13646}, {3220, 13647}, {3221, 13648},
    {3222, 13649}, {3224, 13650}, {3226, 13651}, {3228, 13652}, {0, 0},
};
static_assert(std::size(kOptionStrings) == 59);

// The settings whose lists offer only what their status items take: the
// built-in value lists name paper sources, media types, output sizes,
// duplex types and, for an installed finisher, every sort, staple and punch
// value and output tray of its kind, which a printer's description need not
// offer (trays not installed, no duplex unit, papers of other models,
// finishing positions the model lacks).
constexpr SettingItem kSettableOnly[] = {
    SettingItem::dmDefaultSource, SettingItem::zdmMediaType, SettingItem::zdmOutPaperSize,
    SettingItem::zdmDuplexType,   SettingItem::zdmSortType,  SettingItem::zdmStapleType,
    SettingItem::zdmPunchType,
};

// The type settings of a function switch: their value 0 is the switch
// turned off, which no option of the description names.
constexpr SettingItem kSwitchedTypes[] = {
    SettingItem::zdmSortType,
    SettingItem::zdmStapleType,
    SettingItem::zdmPunchType,
};

template <std::size_t N> bool Contains(const SettingItem (&list)[N], SettingItem item) {
    return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

bool SettableOnly(SettingItem item) {
    return Contains(kSettableOnly, item);
}

// Whether a set of the setting takes the value the built-in list names.
bool Settable(SettingContext* ctx, SettingItem item, INT value) {
    return (value == 0 && Contains(kSwitchedTypes, item)) ||
           StgIsItemValueAllowed(item, value, ctx) == 1;
}

template <typename T> std::unique_ptr<T[]> Allocate(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]());
}

// One UTF-16 text into an ANSI slot; FALSE when nothing was converted.
bool ToAnsiSlot(const WCHAR* text, INT chars, char* slot, INT slotBytes) {
    return WideCharToMultiByte(CP_ACP, 0, text, chars, slot, slotBytes, nullptr, nullptr) != 0;
}

// The string of an id into the slot, through the context's text buffer.
bool StringToAnsiSlot(SettingContext* ctx, TextId stringId, char* slot, INT slotBytes) {
    WCHAR* text = ctx->work != nullptr ? ctx->work->textBuffer : nullptr;
    WCHAR local[kTextBufferChars];
    if (text == nullptr) {
        text = local;
    }
    text[0] = 0;
    UiLoadString(ctx, stringId, text, static_cast<INT>(kTextBufferChars), FALSE);
    return ToAnsiSlot(text, -1, slot, slotBytes);
}

} // namespace

const OptionStringRow* ApiGetOptionStringTable(DWORD* count) {
    if (count != nullptr) {
        *count = static_cast<DWORD>(std::size(kOptionStrings) - 1);
    }
    return kOptionStrings;
}

INT ApiDotsToTenthMm(INT dots) {
    // The conversion works on magnitudes; a negative bound (a shift to the
    // left or up) keeps its sign.
    const DWORD magnitude = dots < 0 ? 0u - static_cast<DWORD>(dots) : static_cast<DWORD>(dots);
    DWORD tenths = StgDotsToDisplay(kUnitTenthMm, magnitude, 1200);
    tenths = tenths > 0x7FFFFFFFu ? 0x7FFFFFFFu : tenths;
    return dots < 0 ? -static_cast<INT>(tenths) : static_cast<INT>(tenths);
}

INT ApiListPublicValues(SettingContext* ctx, DWORD* out, DWORD item) {
    const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
    if (node == nullptr || (DscGetNodeTypeWord(node) & ~kDscTypeFlagBits & 0xFF) != kPickOne ||
        DscCountItemOptions(ctx, item) < 1 || DscGetItemOptions(ctx, item, nullptr) == nullptr) {
        return -1;
    }
    INT count = 0;
    for (DscOptionView o = DscNodeView{reinterpret_cast<const BYTE*>(node)}.options(); o;
         o = o.next()) {
        const auto option = static_cast<WORD>(o.value());
        const ConstantRecord* constant = StgFindConstantByValue(item, option);
        if (constant == nullptr || constant->hasSecond == 0) {
            return -1;
        }
        if (DscIsOptionExcluded(node, option, ctx) != 0) {
            continue;
        }
        if (out != nullptr) {
            out[count] = constant->second;
        }
        ++count;
    }
    return count > 0 ? count : -1;
}

INT ApiListAllowedCapsValues(SettingContext* ctx, DWORD, DWORD* out, DWORD item) {
    const std::optional<SettingItem> setting = SettingItemFromNumber(item);
    if (ctx == nullptr || !setting) {
        return -1;
    }
    DWORD count = 0;
    const INT query = DscListAllowedValues(ctx, item, 0, nullptr, &count);
    if (query == -1) {
        return -1;
    }
    if (query != 1 || count == 0) {
        return 0;
    }
    if (*setting != SettingItem::zdmOutputTrayID && !SettableOnly(*setting)) {
        if (out == nullptr) {
            return static_cast<INT>(count);
        }
        // The caller's buffer holds count u32; the list writes INT values.
        DWORD fetched = 0;
        if (DscListAllowedValues(ctx, item, count, reinterpret_cast<INT*>(out), &fetched) == -1) {
            return -1;
        }
        return static_cast<INT>(fetched < count ? fetched : count);
    }
    if (*setting != SettingItem::zdmOutputTrayID) {
        // The values the printer's description lets a set take, in the
        // order of the built-in list.
        auto listed = Allocate<INT>(count);
        if (listed == nullptr) {
            return -1;
        }
        DWORD fetched = 0;
        if (DscListAllowedValues(ctx, item, count, listed.get(), &fetched) == -1) {
            return -1;
        }
        INT kept = 0;
        for (DWORD i = 0; i < fetched && i < count; ++i) {
            if (!Settable(ctx, *setting, listed[i])) {
                continue;
            }
            if (out != nullptr) {
                out[kept] = static_cast<DWORD>(listed[i]);
            }
            ++kept;
        }
        return kept;
    }
    // The output trays: 0 first, then the non-zero trays when two or more.
    INT answer = static_cast<INT>(count) + 1;
    if (out != nullptr) {
        out[0] = 0;
    }
    auto trays = Allocate<INT>(count);
    if (trays == nullptr) {
        return answer;
    }
    DWORD fetched = 0;
    if (DscListAllowedValues(ctx, item, count, trays.get(), &fetched) == -1) {
        return -1;
    }
    fetched = fetched < count ? fetched : count;
    // The printer's trays make a list when two or more; it names those the
    // description offers.
    INT nonZero = 0;
    INT offered = 0;
    for (DWORD i = 0; i < fetched; ++i) {
        if (trays[i] == 0) {
            continue;
        }
        ++nonZero;
        if (!Settable(ctx, *setting, trays[i])) {
            trays[i] = 0;
            continue;
        }
        ++offered;
    }
    answer = offered + 1;
    if (nonZero + 1 <= 2 || offered == 0) {
        return 1;
    }
    if (out != nullptr) {
        INT n = 1;
        for (DWORD i = 0; i < fetched; ++i) {
            if (trays[i] != 0) {
                out[n++] = static_cast<DWORD>(trays[i]);
            }
        }
    }
    return answer;
}

INT ApiWidenList(SettingContext* ctx, DWORD, DWORD* out, DWORD item, ApiWordListRoutine routine) {
    const INT count = routine(ctx, nullptr, item);
    if (out == nullptr || count <= 0) {
        return count;
    }
    auto words = Allocate<WORD>(static_cast<std::size_t>(count));
    if (words == nullptr) {
        return -1;
    }
    const INT fetched = routine(ctx, words.get(), item);
    for (INT i = 0; i < fetched && i < count; ++i) {
        out[i] = words[i];
    }
    return fetched > count ? count : fetched;
}

INT ApiNamesToAnsiSlots(SettingContext* ctx, DWORD, char* out, INT slotBytes, DWORD item,
                        ApiNameListRoutine routine) {
    if (slotBytes <= 0) {
        return -1;
    }
    const INT count = routine(ctx, nullptr, slotBytes, item);
    if (out == nullptr || count <= 0) {
        return count;
    }
    auto names = Allocate<WCHAR>(static_cast<std::size_t>(count) * slotBytes);
    if (names == nullptr) {
        return -1;
    }
    INT fetched = routine(ctx, names.get(), slotBytes, item);
    fetched = fetched > count ? count : fetched;
    for (INT i = 0; i < fetched; ++i) {
        // A name fills at most its slot; the slot's last character ends it.
        WCHAR* name = names.get() + static_cast<std::size_t>(i) * slotBytes;
        name[slotBytes - 1] = 0;
        if (!ToAnsiSlot(name, -1, out + static_cast<std::size_t>(i) * slotBytes, slotBytes)) {
            return -1;
        }
    }
    return fetched;
}

INT ApiNamesForAllowedValues(SettingContext* ctx, DWORD caps, char* out, DWORD item, INT slotBytes,
                             ApiWordListRoutine ids, ApiNameListRoutine names) {
    const INT count = ApiListAllowedCapsValues(ctx, caps, nullptr, item);
    if (count == 0) {
        return -1;
    }
    if (out == nullptr || count < 0) {
        return count;
    }
    auto values = Allocate<DWORD>(static_cast<std::size_t>(count));
    if (values == nullptr) {
        return -1;
    }
    INT fetched = ApiListAllowedCapsValues(ctx, caps, values.get(), item);
    if (fetched <= 0) {
        return -1;
    }
    fetched = fetched > count ? count : fetched;
    const INT idCount = ApiWidenList(ctx, caps, nullptr, item, ids);
    const INT nameCount = ApiNamesToAnsiSlots(ctx, caps, nullptr, slotBytes, item, names);
    if (idCount <= 0 || nameCount <= 0 || idCount != nameCount) {
        return -1;
    }
    auto idList = Allocate<DWORD>(static_cast<std::size_t>(idCount));
    auto nameList = Allocate<char>(static_cast<std::size_t>(nameCount) * slotBytes);
    if (idList == nullptr || nameList == nullptr) {
        return -1;
    }
    if (ApiWidenList(ctx, caps, idList.get(), item, ids) != idCount ||
        ApiNamesToAnsiSlots(ctx, caps, nameList.get(), slotBytes, item, names) != nameCount) {
        return -1;
    }
    INT answer = fetched;
    for (INT i = 0; i < fetched; ++i) {
        char* slot = out + static_cast<std::size_t>(i) * slotBytes;
        INT j = 0;
        while (j < idCount && idList[j] != values[i]) {
            ++j;
        }
        if (j < idCount) {
            std::memcpy(slot, nameList.get() + static_cast<std::size_t>(j) * slotBytes,
                        static_cast<std::size_t>(slotBytes));
        } else if (!StringToAnsiSlot(ctx, TextId::UnknownPaperName, slot, slotBytes)) {
            answer = -1;
        }
    }
    return answer;
}

INT ApiNamesFromValueMap(SettingContext* ctx, DWORD, char* out, DWORD item, INT slotBytes,
                         DWORD mode) {
    if (slotBytes <= 0) {
        return -1;
    }
    const INT count = ApiListPublicValues(ctx, nullptr, item);
    if (count == 0) {
        return -1;
    }
    if (out == nullptr || count < 0) {
        return count;
    }
    if (mode > 1) {
        return -1;
    }
    auto values = Allocate<DWORD>(static_cast<std::size_t>(count));
    auto text = Allocate<WCHAR>(static_cast<std::size_t>(slotBytes));
    if (values == nullptr || text == nullptr) {
        return -1;
    }
    INT fetched = ApiListPublicValues(ctx, values.get(), item);
    fetched = fetched > count ? count : fetched;
    const std::optional<SettingItem> setting = SettingItemFromNumber(item);
    const ItemRecord* record = setting ? StgFindItem(ctx, *setting) : nullptr;
    const ValueMapEntry* map =
        record != nullptr && record->side != nullptr ? record->side->valueMap : nullptr;
    INT answer = fetched;
    for (INT i = 0; i < fetched && map != nullptr; ++i) {
        char* slot = out + static_cast<std::size_t>(i) * slotBytes;
        for (const ValueMapEntry* e = map; e->option != 0; ++e) {
            if (static_cast<DWORD>(e->stored) != values[i]) {
                continue;
            }
            DWORD stringId = 0;
            if (mode == 1) {
                stringId = e->option;
            } else {
                for (const OptionStringRow* row = kOptionStrings; row->option != 0; ++row) {
                    if (row->option == e->option) {
                        stringId = row->stringId;
                        break;
                    }
                }
            }
            if (stringId != 0) {
                text[0] = 0;
                UiLoadString(ctx, TextIdFromNumber(stringId), text.get(), slotBytes, FALSE);
                text[slotBytes - 1] = 0;
                if (!ToAnsiSlot(text.get(), -1, slot, slotBytes)) {
                    answer = -1;
                }
            }
            if (mode == 1) {
                break;
            }
        }
    }
    return answer;
}

// --- Answer kinds ---------------------------------------------------------------------
namespace {

struct ShapeRow {
    WORD id;
    ApiCapsKind kind;
    WORD size;
};
constexpr DWORD kU32Bytes = 4;
constexpr ShapeRow kShapes[] = {
    {2, ApiCapsKind::kValueList, kU32Bytes},   {3, ApiCapsKind::kNameList, 24},
    {4, ApiCapsKind::kValueList, kU32Bytes},   {5, ApiCapsKind::kNameList, 64},
    {6, ApiCapsKind::kValueList, kU32Bytes},   {7, ApiCapsKind::kNameList, 64},
    {10, ApiCapsKind::kValueList, kU32Bytes},  {11, ApiCapsKind::kNameList, 64},
    {12, ApiCapsKind::kSizeList, 8},           {13, ApiCapsKind::kPackedPair, 4},
    {14, ApiCapsKind::kPackedPair, 4},         {15, ApiCapsKind::kValueList, kU32Bytes},
    {16, ApiCapsKind::kNameList, 64},          {20, ApiCapsKind::kPackedPair, 4},
    {21, ApiCapsKind::kPackedPair, 4},         {39, ApiCapsKind::kValueList, kU32Bytes},
    {40, ApiCapsKind::kValueList, kU32Bytes},  {41, ApiCapsKind::kValueList, kU32Bytes},
    {47, ApiCapsKind::kValueList, kU32Bytes},  {56, ApiCapsKind::kValueList, kU32Bytes},
    {66, ApiCapsKind::kValueList, kU32Bytes},  {67, ApiCapsKind::kValueList, kU32Bytes},
    {75, ApiCapsKind::kValueList, kU32Bytes},  {103, ApiCapsKind::kValueList, kU32Bytes},
    {104, ApiCapsKind::kValueList, kU32Bytes}, {105, ApiCapsKind::kValueList, kU32Bytes},
    {106, ApiCapsKind::kValueList, kU32Bytes}, {109, ApiCapsKind::kValueList, kU32Bytes},
    {124, ApiCapsKind::kSizePair, 8},          {125, ApiCapsKind::kSizePair, 8},
    {127, ApiCapsKind::kNameList, 260},        {54, ApiCapsKind::kValueList, kU32Bytes},
    {61, ApiCapsKind::kValueList, kU32Bytes},  {107, ApiCapsKind::kValueList, kU32Bytes},
    {266, ApiCapsKind::kValueList, kU32Bytes}, {267, ApiCapsKind::kNameList, 64},
    {268, ApiCapsKind::kValueList, kU32Bytes}, {269, ApiCapsKind::kNameList, 64},
    {271, ApiCapsKind::kValueList, kU32Bytes}, {272, ApiCapsKind::kNameList, 64},
    {275, ApiCapsKind::kValueList, kU32Bytes}, {277, ApiCapsKind::kValueList, kU32Bytes},
    {278, ApiCapsKind::kValueList, kU32Bytes}, {279, ApiCapsKind::kNameList, 64},
    {281, ApiCapsKind::kValueList, kU32Bytes}, {282, ApiCapsKind::kNameList, 64},
    {18, ApiCapsKind::kValueList, kU32Bytes},  {30, ApiCapsKind::kValueList, kU32Bytes},
    {32, ApiCapsKind::kValueList, kU32Bytes},  {33, ApiCapsKind::kNameList, 64},
    {45, ApiCapsKind::kValueList, kU32Bytes},  {77, ApiCapsKind::kValueList, kU32Bytes},
    {85, ApiCapsKind::kValueList, kU32Bytes},  {86, ApiCapsKind::kNameList, 64},
    {92, ApiCapsKind::kValueList, kU32Bytes},  {93, ApiCapsKind::kValueList, kU32Bytes},
};

} // namespace

ApiCapsShape ApiGetCapsShape(DWORD item) {
    if (ApiCapsHandlerFor(item) == nullptr) {
        return {ApiCapsKind::kNone, 0};
    }
    for (const ShapeRow& row : kShapes) {
        if (row.id == item) {
            return {row.kind, row.size};
        }
    }
    return {ApiCapsKind::kNumber, 0};
}

std::size_t ApiCapsBufferSize(DWORD item, INT count) {
    const ApiCapsShape shape = ApiGetCapsShape(item);
    switch (shape.kind) {
    case ApiCapsKind::kPackedPair:
    case ApiCapsKind::kSizePair:
        return shape.elementSize;
    case ApiCapsKind::kValueList:
    case ApiCapsKind::kNameList:
    case ApiCapsKind::kSizeList:
        return count > 0 ? static_cast<std::size_t>(count) * shape.elementSize : 0;
    default:
        return 0;
    }
}
