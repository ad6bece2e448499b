// The control under a point and the tray hot spots of the printer picture.
#include "ui/ui_hit_test.h"

#include "platform/user/window.h"
#include "settings/item_access.h"

ControlRecord* UiFindControlAtPoint(PageRecord* page, LONG x, LONG y) {
    if (page == nullptr || page->controls == nullptr) {
        return nullptr;
    }
    ControlRecord* found = nullptr;
    for (SHORT i = 0; i < page->controlCount; ++i) {
        ControlRecord* c = &page->controls[i];
        if (c->hwnd == nullptr || (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_VISIBLE) == 0) {
            continue;
        }
        RECT r{};
        if (GetWindowRect(c->hwnd, &r) && x >= r.left && x < r.right && y >= r.top &&
            y < r.bottom) {
            found = c;
        }
    }
    return found;
}

namespace {

// The option of a setting a hot spot names by its number; 0 for a number no
// setting has.
LONG_PTR HotSpotOption(SettingContext* ctx, DWORD number) {
    const std::optional<SettingItem> item = SettingItemFromNumber(number);
    return item ? StgGetItemOption(ctx, *item) : 0;
}

} // namespace

const HotSpotRecord* UiHitTestHotSpots(SettingContext* ctx, RECT* area, POINT point,
                                       const HotSpotRecord* table) {
    if (table == nullptr) {
        return nullptr;
    }
    for (const HotSpotRecord* h = table; h->value != 0; ++h) {
        if (h->gateItem != 0 && HotSpotOption(ctx, h->gateItem) != 1) {
            continue;
        }
        if (h->extraItem != 0 &&
            HotSpotOption(ctx, h->extraItem) != static_cast<LONG_PTR>(h->extraValue)) {
            continue;
        }
        RECT r{h->left, h->top, h->right, h->bottom};
        for (const HotSpotShift* s = h->shifts; s != nullptr && s->item != 0; ++s) {
            if (HotSpotOption(ctx, s->item & 0xFFFF) == 1) {
                r.left += s->dx;
                r.right += s->dx;
                r.top += s->dy;
                r.bottom += s->dy;
            }
        }
        const bool inY = point.y >= r.top && point.y < r.bottom;
        const bool inX = point.x < 0 ? point.x >= r.right && point.x < r.left
                                     : point.x >= r.left && point.x < r.right;
        if (inX && inY) {
            if (area != nullptr) {
                *area = r;
            }
            return h;
        }
    }
    return nullptr;
}
