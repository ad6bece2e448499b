// The option-image stack of a picture control: one layer per option the
// rules allow (only the current one of a single choice), brightness set by
// the feature modules, the watermark painted onto the first page picture,
// composed off-screen and put on the control or into a caller's context.
#include "config/cfg_window_workaround.h"
#include "description/desc_records.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/picture_tables.h"
#include "settings/settings_history.h"
#include "settings/ui_control_state.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_picture.h"
#include "ui/ui_preview.h"

#include <algorithm>
#include <iterator>

namespace {

// Paints the options of a picture control as a stack of layers and can list the same layers
// without drawing. Both ways go through ForEachCandidate and Excluded, so a change to either keeps
// the list and the picture in step. While painting, feature modules are asked for a brightness
// before each candidate and told of the first page picture after it is drawn. The work area
// carries the colour balance, background colour and lent drawing context to the drawing functions;
// these are set before the composition and put back after it ends.
constexpr DWORD kPortraitPictures[] = {6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016,
                                       6017, 6019, 6021, 6023, 6025, 6027, 6029, 6031,
                                       6033, 6037, 6040, 6043, 6046, 7414};
constexpr DWORD kLandscapePictures[] = {6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018,
                                        6020, 6022, 6024, 6026, 6028, 6030, 6032, 6034, 6035,
                                        6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415};
// Balances are stored around this value: an offset of -10 becomes 40, and 50 means no change.
constexpr INT kNeutralBalance = 50;

bool Listed(const DWORD* first, const DWORD* last, DWORD id) {
    return std::find(first, last, id) != last;
}

// The options of the control's node that are candidates for a layer, in
// order, up to the first value 0: `fn(value, rules)` answers whether the
// walk goes on.
template <typename Fn> void ForEachCandidate(SettingContext* ctx, ControlRecord* control, Fn fn) {
    const ItemNode* node = control->ruleNode;
    // The low byte of the type word tells a single choice. With a buddy control the node is
    // treated as a stack, and its options are not narrowed to the current one.
    const bool single =
        (DscGetNodeTypeWord(node) & 0xFF) == kDscTypePickOne && control->buddyId == 0;
    // Without an item the current value is 0, which no candidate can have, so a single choice then
    // yields no layer.
    const LONG_PTR current =
        single && control->item != nullptr ? StgReadOption(ctx, control->item) : 0;
    for (const void* option = StgNextOption(node, nullptr); option != nullptr;
         option = StgNextOption(node, option)) {
        const OptionRuleRecord* rules = nullptr;
        const DWORD value = StgGetOptionValue(node, option, &rules);
        if (value == 0) {
            break;
        }
        if (single && static_cast<LONG_PTR>(value) != current) {
            continue;
        }
        if (!fn(value, rules, single)) {
            break;
        }
    }
}

bool Excluded(SettingContext* ctx, ControlRecord* control, DWORD value,
              const OptionRuleRecord* rules) {
    // An option without a rule record is never excluded, and the evaluator is not asked.
    return rules != nullptr &&
           DscIsOptionExcluded(control->ruleNode, static_cast<WORD>(value), ctx) != 0;
}

std::int64_t PlacementRow(DWORD bitmapId) {
    std::int64_t row = 0;
    // The table ends at bitmap id 0. The answer 0 stands for the first row as well as for an id
    // that is not found, so a caller cannot tell them apart.
    for (const BitmapPlacementRecord* p = StgGetBitmapPlacementTable(); p->bitmapId != 0;
         ++p, ++row) {
        if (p->bitmapId == bitmapId) {
            return row;
        }
    }
    return 0;
}

bool HasOptions(ControlRecord* control) {
    return control != nullptr && control->ruleNode != nullptr &&
           StgNextOption(control->ruleNode, nullptr) != nullptr;
}

} // namespace

// The two lists decide which bitmaps count as page pictures: 6001 gives 1, 6002 gives 2. An id in
// neither gives 0, and UiPaintOptionPreview then raises no page-picture event for it.
INT UiPagePictureOrientation(DWORD bitmapId) {
    if (Listed(std::begin(kPortraitPictures), std::end(kPortraitPictures), bitmapId)) {
        return 1;
    }
    if (Listed(std::begin(kLandscapePictures), std::end(kLandscapePictures), bitmapId)) {
        return 2;
    }
    return 0;
}

INT UiListOptionPreviewLayers(SettingContext* ctx, ControlRecord* control, DWORD* values,
                              INT capacity) {
    INT count = 0;
    if (ctx == nullptr || !HasOptions(control)) {
        return 0;
    }
    ForEachCandidate(ctx, control, [&](DWORD value, const OptionRuleRecord* rules, bool single) {
        if (Excluded(ctx, control, value, rules)) {
            return true;
        }
        // Counting goes on when the array is full or null, and the result is cut at the end: six
        // layers with a capacity of 4 write four values and answer 4.
        if (count < capacity && values != nullptr) {
            values[count] = value;
        }
        ++count;
        return !single;
    });
    return std::min(count, capacity);
}

void UiPaintOptionPreview(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                          const RECT* rect) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr || !HasOptions(control) || (dc != nullptr && rect == nullptr)) {
        return;
    }
    const DWORD keptBack = w->imageBackColour;
    DWORD flags = 0;
    const std::uint16_t* kind = control->kindData;
    // Words 3 to 8 of the record name the six balance items; a number that names no item counts as
    // offset 0. The clamp comes before the cast so that a huge stored value cannot wrap.
    if (kind != nullptr && kind[0] == kKindDataColourBalance) {
        for (int i = 0; i < 6; ++i) {
            const std::optional<SettingItem> item = SettingItemFromNumber(kind[3 + i]);
            const LONG_PTR option = item ? StgGetItemOption(ctx, *item) : 0;
            w->colourBalance[i] =
                static_cast<INT>(std::clamp<LONG_PTR>(option, -100000, 100000)) + kNeutralBalance;
        }
        flags |= kLayerStretch;
    }
    RECT eventRect{};
    if (dc != nullptr) {
        // The lent context stays in the work area until the composition has ended, and is cleared
        // straight after so that no later drawing finds it. The event rectangle keeps the size of
        // `rect` but starts at 0, 0.
        w->keptDrawHandle = dc;
        eventRect = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
    } else {
        if (kind != nullptr && kind[0] == kKindDataWatermark) {
            w->imageBackColour = RGB(255, 255, 255);
        }
        GetClientRect(control->hwnd, &eventRect);
    }
    UiBeginPictureComposition(ctx);
    bool pagePictureSeen = false;
    ForEachCandidate(ctx, control, [&](DWORD value, const OptionRuleRecord* rules, bool single) {
        PreviewBrightnessEvent brightness{control, value, kPreviewBrightnessUnset};
        // Raised before the exclusion test, so modules are asked about excluded options too. An
        // answer of 0 differs from the unset mark and still switches on the stretched, keyed
        // drawing.
        FmRaiseModuleEvent(ctx, kEventPreviewBrightness, &brightness);
        if (brightness.brightness != kPreviewBrightnessUnset) {
            const auto offset = static_cast<INT>(std::clamp<std::int64_t>(
                static_cast<std::int64_t>(brightness.brightness), -100000, 100000));
            w->colourBalance[0] = offset + kNeutralBalance;
            std::fill(w->colourBalance + 1, w->colourBalance + 6, kNeutralBalance);
            flags |= kLayerStretch;
            w->keyNextPreviewPart = 1;
        }
        if (Excluded(ctx, control, value, rules)) {
            return true;
        }
        if (dc != nullptr) {
            UiDrawPreviewPart(ctx, page, control, nullptr, rect, value, flags, TRUE);
        } else {
            UiDrawPreviewPart(ctx, page, control, control->hwnd, nullptr, value, flags, FALSE);
        }
        // The picture is already in the composition here, so what a module paints lies over it and
        // under the layers that follow. The event and its rectangle are locals, valid only during
        // the call.
        if (const INT orientation = UiPagePictureOrientation(value);
            orientation != 0 && !pagePictureSeen) {
            pagePictureSeen = true;
            const bool portrait = orientation == 1;
            PagePictureEvent event{control,
                                   portrait ? kPortraitPaperWidth : kLandscapePaperWidth,
                                   portrait ? kPortraitPaperHeight : kLandscapePaperHeight,
                                   dc,
                                   &eventRect,
                                   PlacementRow(value)};
            FmRaiseModuleEvent(ctx, kEventPagePicture, &event);
        }
        if (single) {
            return false;
        }
        // The first drawn layer is the ground; later ones keep it visible through their key areas.
        // The assignment also drops the stretch flag, which a module's answer can set again.
        flags = kLayerTransparent;
        return true;
    });
    if (dc != nullptr) {
        UiEndPictureComposition(ctx, nullptr, rect);
        w->keptDrawHandle = nullptr;
    } else {
        UiEndPictureComposition(ctx, control->hwnd, nullptr);
    }
    // The work area outlives this call, so the next drawing must find a neutral balance, no keyed
    // part and the former background colour.
    std::fill(w->colourBalance, w->colourBalance + 6, kNeutralBalance);
    w->keyNextPreviewPart = 0;
    w->imageBackColour = keptBack;
}
