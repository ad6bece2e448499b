// The common block: applying a sibling driver's instructions and writing
// this driver's capabilities.
#include "config/cfg_common_block.h"

#include "config/cfg_device_config.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_calls.h"
#include "description/command_table.h"
#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_model.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

const WORD kCommonItemList[kCommonItemCount + 1] = {
    704, 38, 46, 53, 55, 56, 58, 61, 62, 63, 87, 89, 91, 92, 94, 119, 120, 121, 173, 0xFFFF};

namespace {

constexpr char kCommonMark[8] = {'Z', 'C', 'O', 'M', 'M', 'O', 'N', '\0'};

// Bytes of the context's device mode that a foreign block never supplies:
// the administrator's print-type lock, the front-panel functions and the
// environment bytes (access rights, terminal-server and administrator
// flags among them), with the offset words that address the block.
struct ByteRange {
    DWORD offset;
    DWORD size;
};
constexpr ByteRange kProtectedBytes[] = {
    {kDevmodeTagOffset, kDevmodeItemStorageOffset - kDevmodeTagOffset}, // stamp and area words
    {kFrontFuncOffset, 4},                                              // zdmFrontFunc
    {kLockPrnMethodOffset, 1},                                          // zdmLockPrnMethod
    {kDevmodeEnvironmentOffset, StgDevmodeSize - kDevmodeEnvironmentOffset},
};

void KeepProtectedBytes(BYTE* target, const BYTE* source) {
    for (const ByteRange& r : kProtectedBytes) {
        std::memcpy(target + r.offset, source + r.offset, r.size);
    }
}

// A working copy whose common block may be read: a driver device mode of
// the full layout, within the bytes held, carrying the mark.
bool HasCommonBlock(const void* working, std::size_t held) {
    if (working == nullptr || held < StgDevmodeSize ||
        StgDevmodeBytes(working, held) < StgDevmodeSize) {
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(working);
    if (StgReadU16(bytes + kDevmodeSizeOffset) != StgPublicDevmodeSize) {
        return false;
    }
    return std::memcmp(bytes + kDevmodeCommonMarkOffset, kCommonBlockMark,
                       sizeof kCommonBlockMark) == 0;
}

// Table-mapped member codes: codes 1 .. size map to table[code - 1].
template <std::size_t N> LONG_PTR Mapped(const LONG_PTR (&table)[N], DWORD code) {
    return code >= 1 && code <= N ? table[code - 1] : -1;
}

// A function switch with its type: 1 off; 2 .. 1 + N on with the type from
// the table; any other non-zero code on with type -1.
DWORD ApplySwitch(SettingContext* ctx, BYTE code, SettingItem onItem, SettingItem typeItem,
                  const LONG_PTR* types, DWORD typeCount) {
    if (code == 0) {
        return 0;
    }
    if (code == 1) {
        return StgSetCommonItem(ctx, onItem, 0);
    }
    DWORD mask = StgSetCommonItem(ctx, onItem, 1);
    const LONG_PTR type = code - 2u < typeCount ? types[code - 2] : -1;
    return mask | StgSetCommonItem(ctx, typeItem, type);
}

LONG_PTR OutputTrayOf(SettingContext* ctx, BYTE code) {
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 13;
    case 4:
        return 4;
    case 14:
    case 15: {
        const FinisherCodeRecord* finisher = StgFindInstalledFinisher(ctx);
        if (finisher == nullptr || finisher->item == -1) {
            return -1;
        }
        return code == 14 ? static_cast<WORD>(finisher->secondCode)
                          : static_cast<WORD>(finisher->firstCode);
    }
    case 16:
        return 14;
    case 17:
        return 1;
    default:
        return code >= 5 && code <= 13 ? code + 10 : -1;
    }
}

// Bytes 2 to 13 of the member field, each item through the change mask.
DWORD ApplyMemberFields(SettingContext* ctx, const BYTE* member) {
    DWORD mask = 0;
    static constexpr LONG_PTR kDuplexTypes[] = {1, 2, 3};
    static constexpr LONG_PTR kSortTypes[] = {1, 4, 6};
    static constexpr LONG_PTR kPunchTypes[] = {1, 2, 3};
    static constexpr LONG_PTR kStapleTypes[] = {34, 33, 50, 49, 50, 49, 65, 67, 66, 50, 49};
    static constexpr LONG_PTR kResolutions[] = {400, 600, 1200};
    static constexpr LONG_PTR kPrintAreas[] = {0, 1};
    static constexpr LONG_PTR kScales[] = {67, 70, 75, 80, 88, 100, 115};
    static constexpr LONG_PTR kOutPapers[] = {8,  9, 11, 70,  12,  13, 88, 1,  5,
                                              43, 6, 3,  267, 268, 66, -1, -1, 269};

    mask |= ApplySwitch(ctx, member[2], SettingItem::zdmFuncSelectDuplex,
                        SettingItem::zdmDuplexType, kDuplexTypes, 3);
    mask |= ApplySwitch(ctx, member[3], SettingItem::zdmFuncSelectSort, SettingItem::zdmSortType,
                        kSortTypes, 3);
    StgSetItem(ctx, SettingItem::dmCollate,
               StgGetItem(ctx, SettingItem::zdmFuncSelectSort) != 0 ? 1 : 0);
    mask |= ApplySwitch(ctx, member[4], SettingItem::zdmFuncSelectPunch, SettingItem::zdmPunchType,
                        kPunchTypes, 3);
    mask |= ApplySwitch(ctx, member[5], SettingItem::zdmFuncSelectStaple,
                        SettingItem::zdmStapleType, kStapleTypes, 11);
    if (member[6] != 0) {
        mask |= StgSetCommonItem(ctx, SettingItem::zdmOutputTrayID, OutputTrayOf(ctx, member[6]));
    }
    if (member[7] != 0) {
        mask |=
            StgSetCommonItem(ctx, SettingItem::zdmDstResolutionW, Mapped(kResolutions, member[7]));
    }
    if (member[8] != 0) {
        mask |= StgSetCommonItem(ctx, SettingItem::zdmExtPrintArea, Mapped(kPrintAreas, member[8]));
    }
    const WORD scale = StgReadU16(member + 10);
    if (scale != 0) {
        mask |= StgSetCommonItem(ctx, SettingItem::zdmFuncSelectScale, 1);
        mask |= StgSetCommonItem(ctx, SettingItem::zdmScaleType, 1);
        const DWORD index = scale - 0x4001u;
        mask |= StgSetCommonItem(ctx, SettingItem::zdmScaleH, index < 7 ? kScales[index] : scale);
    }
    const BYTE nup = member[12];
    if (nup == 1) {
        mask |= StgSetCommonItem(ctx, SettingItem::zdmFuncSelectNup, 0);
    } else if (nup != 0) {
        LONG_PTR kind = -1;
        LONG_PTR type = -1;
        static constexpr LONG_PTR kFourUp[] = {33, 34, 37, 38};
        if (nup == 2) {
            kind = 1;
            type = StgGetItem(ctx, SettingItem::dmOrientation) == 1 ? 1 : 3;
        } else if (nup == 3) {
            kind = 1;
            type = 2;
        } else if (nup >= 4 && nup <= 7) {
            kind = 2;
            type = kFourUp[nup - 4];
        }
        mask |= StgSetCommonItem(ctx, SettingItem::zdmFuncSelectNup, 1);
        mask |= StgSetCommonItem(ctx, SettingItem::zdmNUPPOSTKind, kind);
        mask |= StgSetCommonItem(ctx, SettingItem::zdmNUPType, type);
    }
    if (member[13] != 0) {
        mask |= StgSetCommonItem(ctx, SettingItem::zdmOutPaperSize, Mapped(kOutPapers, member[13]));
    }
    return mask;
}

// The caller's working copy receives the context's device mode.
void TakeContextDevmode(SettingContext* ctx, void* working) {
    std::memcpy(working, ctx->settings->bytes, StgDevmodeSize);
}

// Modes 3 and 4 end with the device query.
BOOL RefreshFromDevice(SettingContext* ctx, void* working) {
    if (!CfgQueryDeviceSilent(ctx)) {
        return 0;
    }
    TakeContextDevmode(ctx, working);
    return 1;
}

// Applies bytes 2 to 13 on a snapshot of the context's block.
BOOL ApplyInstructions(SettingContext* ctx, BYTE* working, const BYTE* member) {
    auto saved = std::unique_ptr<SettingsBlock, decltype(&std::free)>(
        static_cast<SettingsBlock*>(std::malloc(sizeof(SettingsBlock))), &std::free);
    if (saved == nullptr) {
        return 0;
    }
    std::memcpy(saved.get(), ctx->settings, sizeof(SettingsBlock));
    const INT dirty = ctx->work->settingsDirty;
    const DWORD pending = ctx->work->pendingChanges;
    std::vector<decltype(ItemRecord::flags)> marks(ctx->items.count);
    for (WORD i = 0; i < ctx->items.count; ++i) {
        marks[i] = ctx->items.first[i].flags;
    }

    BYTE* own = ctx->settings->bytes;
    std::memcpy(own, working, StgDevmodeSize);
    KeepProtectedBytes(own, saved->bytes);

    DWORD mask = StgSetCommonItem(ctx, SettingItem::ZPD_zdmWorkStack, 0);
    mask |= ApplyMemberFields(ctx, member);
    StgRunCommonItemTransacts(ctx, mask);
    StgSyncQualityFromResolution(ctx->settings, ctx);
    StgSyncPublicDuplex(ctx->settings, ctx);

    std::memcpy(working, own, StgDevmodeSize);
    std::memcpy(ctx->settings, saved.get(), sizeof(SettingsBlock));
    ctx->work->settingsDirty = dirty;
    ctx->work->pendingChanges = pending;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ctx->items.first[i].flags = marks[i];
    }
    return 1;
}

// Values of an item's list, or an empty list when it has none.
std::vector<WORD> AllowedValues(SettingContext* ctx, DWORD item) {
    const INT count = StgListAllowedPublicValues(ctx, nullptr, item);
    if (count <= 0) {
        return {};
    }
    std::vector<WORD> values(static_cast<std::size_t>(count));
    const INT filled = StgListAllowedPublicValues(ctx, values.data(), item);
    values.resize(filled > 0 ? static_cast<std::size_t>(filled) : 0);
    return values;
}

// The values of an item that the description's conditional value lists
// allow now, or an empty list.
std::vector<WORD> ConditionallyAllowedValues(SettingContext* ctx, DWORD item) {
    DWORD count = 0;
    if (DscListAllowedValues(ctx, item, 0, nullptr, &count) == -1 || count == 0) {
        return {};
    }
    std::vector<INT> values(count);
    DWORD filled = 0;
    if (DscListAllowedValues(ctx, item, count, values.data(), &filled) != 0 || filled > count) {
        return {};
    }
    std::vector<WORD> out;
    out.reserve(filled);
    for (DWORD i = 0; i < filled; ++i) {
        out.push_back(static_cast<WORD>(values[i]));
    }
    return out;
}

struct CapBit {
    WORD value;
    BYTE byte;
    BYTE bit;
};

// Sets the bits of every value of the list that the table names; false for
// a value the table does not name.
bool MarkCaps(BYTE* caps, const CapBit* table, std::size_t n, WORD value) {
    bool named = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (table[i].value == value) {
            caps[table[i].byte] |= table[i].bit;
            named = true;
        }
    }
    return named;
}

template <std::size_t N>
void MarkAll(BYTE* caps, const CapBit (&table)[N], const std::vector<WORD>& values) {
    for (WORD v : values) {
        MarkCaps(caps, table, N, v);
    }
}

} // namespace

DWORD StgSetCommonItem(SettingContext* ctx, SettingItem item, LONG_PTR value) {
    for (DWORD n = 0; kCommonItemList[n] != 0xFFFF; ++n) {
        if (kCommonItemList[n] == ItemId(item)) {
            StgSetItem(ctx, item, value);
            return 1u << n;
        }
    }
    return 0;
}

void StgRunCommonItemTransacts(SettingContext* ctx, DWORD mask) {
    for (DWORD n = 0; kCommonItemList[n] != 0xFFFF; ++n) {
        if ((mask & (1u << n)) != 0) {
            DscRunNodeTransacts(DscFindItemNode(ctx, kCommonItemList[n]), ctx);
        }
    }
}

BOOL StgApplyCommonBlock(SettingContext* ctx, void* working, std::size_t held) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr ||
        !DscIsInterfaceHost() || !HasCommonBlock(working, held)) {
        return 1;
    }
    auto* bytes = static_cast<BYTE*>(working);
    std::array<BYTE, kCommonMemberSize> member{};
    std::memcpy(member.data(), bytes + kDevmodeCommonMemberOffset, kCommonMemberSize);
    if (member[1] != 1) {
        return 1;
    }
    ctx->work->mergeFlags |= kMergeClampScale;
    switch (member[0]) {
    case kCommonModeDefaults:
        StgResetToDefaults(ctx);
        TakeContextDevmode(ctx, working);
        return 1;
    case kCommonModeDevice:
        return RefreshFromDevice(ctx, working);
    case kCommonModeDefaultsStored:
        StgResetToDefaults(ctx);
        CfgLoadStoredItemClasses(ctx->printer, 2, ctx);
        TakeContextDevmode(ctx, working);
        return RefreshFromDevice(ctx, working);
    default:
        return ApplyInstructions(ctx, bytes, member.data());
    }
}

INT StgListAllowedPublicValues(SettingContext* ctx, WORD* buffer, DWORD item) {
    const ItemNode* node = DscFindItemNode(ctx, item);
    if (node == nullptr || (DscGetNodeTypeWord(node) & 0xFF) != kOptionNodePickOne) {
        return -1;
    }
    INT count = 0;
    for (const void* option = StgNextOption(node, nullptr); option != nullptr;
         option = StgNextOption(node, option)) {
        const DWORD value = StgGetOptionValue(node, option, nullptr);
        const ConstantRecord* constant =
            StgFindConstantByValue(item, static_cast<std::int32_t>(value));
        if (constant == nullptr) {
            return -1;
        }
        if (DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) != 0) {
            continue;
        }
        const WORD publicValue =
            constant->hasSecond != 0 ? constant->second : static_cast<WORD>(constant->value);
        if (buffer != nullptr) {
            buffer[count] = publicValue;
        }
        ++count;
    }
    return count > 0 ? count : -1;
}

INT StgListOutputTrayValues(SettingContext* ctx, WORD* buffer) {
    return StgListAllowedPublicValues(ctx, buffer, ItemId(SettingItem::zdmOutputTrayID));
}

BOOL StgComputeCommonCaps(SettingContext* ctx, BYTE caps[kCommonCapsSize]) {
    std::memset(caps, 0, kCommonCapsSize);
    caps[1] = StgGetItem(ctx, SettingItem::zdmSourceOptionTypeDuplex) != 0 ? 7 : 0;
    caps[3] = 3;
    caps[7] = 0x02;
    caps[11] = 1;
    caps[12] = 63;
    caps[17] = 1;

    static constexpr CapBit kSort[] = {{1, 2, 0x01}, {4, 2, 0x02}, {6, 2, 0x04}};
    static constexpr CapBit kPunch[] = {{1, 4, 0x01}, {2, 4, 0x02}, {3, 4, 0x04}};
    static constexpr CapBit kStaple[] = {{1, 5, 0x20},  {2, 5, 0x10},  {17, 5, 0x08}, {18, 5, 0x04},
                                         {33, 5, 0x02}, {34, 5, 0x01}, {65, 5, 0x40}, {67, 5, 0x80},
                                         {49, 6, 0x04}, {50, 6, 0x02}, {66, 6, 0x01}};
    static constexpr CapBit kTrays[] = {{0, 7, 0x01},  {2, 7, 0x02},  {4, 7, 0x08},  {13, 7, 0x04},
                                        {15, 7, 0x10}, {16, 7, 0x20}, {17, 7, 0x40}, {18, 7, 0x80},
                                        {14, 8, 0x80}, {19, 8, 0x01}, {20, 8, 0x02}, {21, 8, 0x04},
                                        {22, 8, 0x08}, {23, 8, 0x10}};
    static constexpr CapBit kResolutions[] = {{400, 10, 0x01}, {600, 10, 0x02}, {1200, 10, 0x04}};
    static constexpr CapBit kOutPapers[] = {
        {1, 13, 0x80},  {8, 13, 0x01},   {9, 13, 0x02},   {11, 13, 0x04},
        {70, 13, 0x08}, {12, 13, 0x10},  {13, 13, 0x20},  {88, 13, 0x40},
        {3, 14, 0x08},  {5, 14, 0x01},   {6, 14, 0x04},   {43, 14, 0x02},
        {66, 14, 0x40}, {267, 14, 0x10}, {268, 14, 0x20}, {269, 15, 0x02}};

    MarkAll(caps, kSort, ConditionallyAllowedValues(ctx, ItemId(SettingItem::zdmSortType)));
    MarkAll(caps, kPunch, ConditionallyAllowedValues(ctx, ItemId(SettingItem::zdmPunchType)));
    MarkAll(caps, kStaple, ConditionallyAllowedValues(ctx, ItemId(SettingItem::zdmStapleType)));
    MarkAll(caps, kOutPapers,
            ConditionallyAllowedValues(ctx, ItemId(SettingItem::zdmOutPaperSize)));
    MarkAll(caps, kResolutions, AllowedValues(ctx, ItemId(SettingItem::zdmDstResolutionW)));
    for (WORD code : AllowedValues(ctx, ItemId(SettingItem::zdmOutputTrayID))) {
        if (MarkCaps(caps, kTrays, std::size(kTrays), code)) {
            continue;
        }
        if (StgIsFinisherCode(static_cast<SHORT>(code), ' ')) {
            caps[8] |= 0x20;
        } else if (StgIsFinisherCode(static_cast<SHORT>(code), 0)) {
            caps[8] |= 0x40;
        }
    }
    return 1;
}

BOOL StgBuildCommonCaps(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || !DscIsInterfaceHost()) {
        return 1;
    }
    BYTE caps[kCommonCapsSize];
    if (!StgComputeCommonCaps(ctx, caps)) {
        return 0;
    }
    BYTE* own = ctx->settings->bytes;
    std::memcpy(own + kDevmodeCommonCapsOffset, caps, kCommonCapsSize);
    std::memset(own + kDevmodeCommonMemberOffset, 0, kCommonMemberSize);
    return 1;
}
