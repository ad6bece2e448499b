// The paper, bin and resolution lists of the device capabilities.
#include "uicommon/ui_device_caps.h"

#include "config/cfg_free_sizes.h"
#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/custom_size_limits.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/text_convert.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_strings.h"

#include <algorithm>

namespace {

// The description node of the item when it is a usable list of the type:
// it carries an item id, has the type and at least one option.
DscNodeView ListNode(SettingContext* ctx, DWORD item, WORD type) {
    const DscNodeView node{reinterpret_cast<const BYTE*>(DscFindItemNode(ctx, item))};
    if (!node || node.itemId() == 0 || static_cast<WORD>(node.type() & ~kDscTypeFlagBits) != type ||
        !node.options()) {
        return {};
    }
    return node;
}

// Calls visit (option, option value) for every option of the node that
// counts: all of them with allOptions, else those the node's constraint
// does not exclude.  Stops when visit answers false; false then.
template <typename Visit>
bool ForCountedOptions(SettingContext* ctx, DscNodeView node, bool allOptions, Visit visit) {
    const auto* itemNode = reinterpret_cast<const ItemNode*>(node.at);
    for (DscOptionView o = node.options(); o; o = o.next()) {
        const auto value = static_cast<WORD>(o.value());
        if (!allOptions && DscIsOptionExcluded(itemNode, value, ctx) != 0) {
            continue;
        }
        if (!visit(o, value)) {
            return false;
        }
    }
    return true;
}

// The public code an option constant stands for.
WORD PublicCode(const ConstantRecord* constant) {
    return constant->hasSecond != 0 ? constant->second : static_cast<WORD>(constant->value);
}

const ConstantRecord* NamedConstant(DWORD item, WORD value) {
    const ConstantRecord* constant = StgFindConstantByValue(item, value);
    return constant != nullptr && constant->name != nullptr ? constant : nullptr;
}

bool IsCustomPaperCode(DWORD code) {
    return code >= kStgFirstCustomPaper && code <= kStgLastCustomPaper;
}

// The custom-size slot of a custom or user-defined paper, with a user size
// captured into it.
const FreeSizeSlot* CustomPaperSlot(SettingContext* ctx, DWORD code) {
    const DWORD slot = StgGetFreeSizeSlot(code);
    StgCaptureUserPaperSize(ctx, code, slot);
    return StgGetFreeSizeSlotRecord(ctx, slot);
}

DWORD TenthMm(INT dots) {
    return StgDotsToDisplay(kUnitTenthMm, dots > 0 ? static_cast<DWORD>(dots) : 0, 1200);
}

// Module event 33 or 30: whether a module asks for every option.
bool ModuleListsAll(SettingContext* ctx, DWORD event) {
    StgCapsListEvent answer{};
    StgRaiseModuleEvent(ctx, event, &answer);
    return answer.result != 0;
}

WCHAR* Entry(WCHAR* out, INT count, INT entryLength) {
    if (out == nullptr) {
        return nullptr;
    }
    WCHAR* entry = out + static_cast<std::size_t>(count) * static_cast<std::size_t>(entryLength);
    std::fill(entry, entry + entryLength, u'\0');
    return entry;
}

INT CountOrFail(INT count) {
    return count > 0 ? count : -1;
}

// The public codes of the counted options of a list node; -1 without the
// node, for an option without a named constant, or for none.
INT ListPublicCodes(SettingContext* ctx, DscNodeView node, bool all, DWORD item, WORD* out) {
    if (!node) {
        return -1;
    }
    INT count = 0;
    const bool named = ForCountedOptions(ctx, node, all, [&](DscOptionView, WORD value) {
        const ConstantRecord* constant = NamedConstant(item, value);
        if (constant == nullptr) {
            return false;
        }
        if (out != nullptr) {
            out[count] = PublicCode(constant);
        }
        ++count;
        return true;
    });
    return named ? CountOrFail(count) : -1;
}

// Collects {x, y} pairs; a pair equal to the one before may be left out.
struct PairList {
    INT* out;
    INT count = 0;
    INT lastX = 0;
    INT lastY = 0;

    void Add(INT x, INT y) {
        if (out != nullptr) {
            out[2 * count] = x;
            out[2 * count + 1] = y;
        }
        lastX = x;
        lastY = y;
        ++count;
    }
    bool Repeats(INT x, INT y) const { return count > 0 && x == lastX && y == lastY; }
};

WORD BaseType(DscNodeView node) {
    return static_cast<WORD>(node.type() & ~kDscTypeFlagBits);
}

// Walks the resolutions the rules allow, handing them to the sink: each
// counted option of item 38 as its dpi (Dpi); while 38 is a number, each
// counted option of item 152 as the resolution code it stands for (Code,
// which may refuse the list), or 152's number as the current dpi
// (Current).  False when no list can be made.
template <typename Sink> bool WalkResolutions(SettingContext* ctx, Sink& sink) {
    const bool all = ModuleListsAll(ctx, kEventListAllResolutions);
    const DscNodeView node{
        reinterpret_cast<const BYTE*>(DscFindEffectiveItemNode(ctx, ItemId(kCapsResolutionItem)))};
    if (!node) {
        return false;
    }
    bool listed = false;
    if (BaseType(node) == kDscTypePickOne && node.options()) {
        listed = ForCountedOptions(ctx, node, all, [&](DscOptionView, WORD value) {
            const ConstantRecord* constant = NamedConstant(ItemId(kCapsResolutionItem), value);
            if (constant == nullptr) {
                return false;
            }
            sink.Dpi(PublicCode(constant));
            return true;
        });
    } else if (BaseType(node) == kDscTypeNumeric) {
        // A number node carries no option records, so item 152 decides.
        const auto current = static_cast<INT>(StgGetItem(ctx, kCapsResolutionItem));
        const DscNodeView both{
            reinterpret_cast<const BYTE*>(DscFindItemNode(ctx, ItemId(kCapsResolutionBoth)))};
        if (current == 0 || !both) {
            listed = false;
        } else if (BaseType(both) == kDscTypeNumeric) {
            sink.Current(current);
            listed = true;
        } else if (BaseType(both) == kDscTypePickOne && both.options()) {
            listed = ForCountedOptions(ctx, both, all, [&](DscOptionView, WORD value) {
                const ConstantRecord* constant = NamedConstant(ItemId(kCapsResolutionBoth), value);
                return constant != nullptr && sink.Code(PublicCode(constant));
            });
        }
    }
    return listed && sink.count > 0;
}

// {x, y} pairs: item 152's codes give their square resolutions, each once.
struct PairSink : PairList {
    void Dpi(INT dpi) { Add(dpi, dpi); }
    void Current(INT dpi) { Add(dpi, dpi); }
    bool Code(WORD code) {
        const ResolutionRecord* entry = StgFindResolution(code);
        if (entry == nullptr) {
            return false;
        }
        if (entry->xDpi == entry->yDpi && !Repeats(entry->xDpi, entry->yDpi)) {
            Add(entry->xDpi, entry->yDpi);
        }
        return true;
    }
};

// Resolution codes, one per entry.
struct CodeSink {
    INT* out;
    INT count = 0;

    void Add(INT code) {
        if (out != nullptr) {
            out[count] = code;
        }
        ++count;
    }
    void Dpi(INT dpi) {
        Add(StgFindResolutionCode(static_cast<DWORD>(dpi), static_cast<DWORD>(dpi)));
    }
    void Current(INT dpi) { Dpi(dpi); }
    bool Code(WORD code) {
        Add(code);
        return true;
    }
};

} // namespace

INT StgEnumResolutions(SettingContext* ctx, INT* out, INT mode) {
    if (mode != 1) {
        return StgGetResolutions(ctx, out);
    }
    // The walk writes only once a counting walk has made a whole list, so
    // a buffer sized for the single entry never receives more.
    CodeSink counted{nullptr};
    if (ctx != nullptr && WalkResolutions(ctx, counted)) {
        CodeSink codes{out};
        if (out == nullptr || WalkResolutions(ctx, codes)) {
            return counted.count;
        }
    }
    INT single = ctx != nullptr ? static_cast<INT>(StgGetItem(ctx, kCapsResolutionItem)) : 0;
    if (single <= 0) {
        single = static_cast<INT>(StgCapsModelNumber(ctx, kModelSlotFallbackResolution));
    }
    if (out != nullptr) {
        out[0] = single;
    }
    return 1;
}

INT StgGetPaperIds(SettingContext* ctx, WORD* out, DWORD item) {
    return ListPublicCodes(ctx, ListNode(ctx, item, kDscTypePickPage), false, item, out);
}

INT StgGetPaperNames(SettingContext* ctx, WCHAR* out, INT entryLength, DWORD item) {
    const DscNodeView node = ListNode(ctx, item, kDscTypePickPage);
    if (!node || (out != nullptr && entryLength <= 0)) {
        return -1;
    }
    CfgReloadFreeSizes(ctx);
    INT count = 0;
    ForCountedOptions(ctx, node, false, [&](DscOptionView, WORD value) {
        WCHAR* entry = Entry(out, count, entryLength);
        const ConstantRecord* constant = StgFindConstantByValue(item, value);
        if (constant != nullptr && IsCustomPaperCode(PublicCode(constant))) {
            const FreeSizeSlot* slot = CustomPaperSlot(ctx, PublicCode(constant));
            if (entry != nullptr && slot != nullptr) {
                StgAnsiToWideN(entry, std::min<INT>(entryLength, kCapsPaperNameChars),
                               slot->listName, sizeof slot->listName);
            }
        } else if (entry != nullptr) {
            UiLoadString(ctx, TextIdFromNumber(value), entry, entryLength, FALSE);
        }
        ++count;
        return true;
    });
    return CountOrFail(count);
}

INT StgGetPaperSizes(SettingContext* ctx, INT* out, DWORD item) {
    const DscNodeView node = ListNode(ctx, item, kDscTypePickPage);
    if (!node) {
        return -1;
    }
    CfgReloadFreeSizes(ctx);
    INT count = 0;
    ForCountedOptions(ctx, node, false, [&](DscOptionView option, WORD value) {
        const ConstantRecord* constant = StgFindConstantByValue(item, value);
        const DWORD code = constant != nullptr ? PublicCode(constant) : 0;
        INT width = option.paperWidth();
        INT length = option.paperLength();
        if (IsCustomPaperCode(code) || code == kStgUserPaper) {
            const FreeSizeSlot* slot = CustomPaperSlot(ctx, code);
            width = slot != nullptr ? static_cast<INT>(TenthMm(slot->width)) : 0;
            length = slot != nullptr ? static_cast<INT>(TenthMm(slot->length)) : 0;
        }
        if (out != nullptr) {
            out[2 * count] = width;
            out[2 * count + 1] = length;
        }
        ++count;
        return true;
    });
    return CountOrFail(count);
}

INT StgGetBins(SettingContext* ctx, WORD* out, DWORD item) {
    const bool all = ModuleListsAll(ctx, kEventListAllBins);
    return ListPublicCodes(ctx, ListNode(ctx, item, kDscTypePickSlot), all, item, out);
}

INT StgGetBinNames(SettingContext* ctx, WCHAR* out, INT entryLength, DWORD item) {
    const bool all = ModuleListsAll(ctx, kEventListAllBins);
    const DscNodeView node = ListNode(ctx, item, kDscTypePickSlot);
    if (!node || (out != nullptr && entryLength <= 0)) {
        return -1;
    }
    INT count = 0;
    ForCountedOptions(ctx, node, all, [&](DscOptionView, WORD value) {
        if (WCHAR* entry = Entry(out, count, entryLength)) {
            UiLoadString(ctx, TextIdFromNumber(value), entry, entryLength, FALSE);
        }
        ++count;
        return true;
    });
    return CountOrFail(count);
}

INT StgGetResolutions(SettingContext* ctx, INT* out) {
    PairSink pairs{{out}};
    if (ctx != nullptr && WalkResolutions(ctx, pairs)) {
        return pairs.count;
    }
    const auto fallback = static_cast<INT>(StgCapsModelNumber(ctx, kModelSlotFallbackResolution));
    if (out != nullptr) {
        out[0] = fallback;
        out[1] = fallback;
    }
    return 1;
}
