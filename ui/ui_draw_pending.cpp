// Stand-in for the drawing helpers until they are built: no measure table
// (owner-drawn lists keep the sizes their windows give), and the hit test
// over the page's control windows.
#include "ui/ui_draw_pending.h"

#include "ui/ui_control_state.h"

const UiMeasureEntry* UiFindMeasureEntry(WORD) {
    return nullptr;
}

ControlRecord* UiFindControlAtPoint(PageRecord* page, INT x, INT y) {
    if (page == nullptr) {
        return nullptr;
    }
    ControlRecord* found = nullptr;
    for (SHORT c = 0; c < page->controlCount; ++c) {
        ControlRecord& control = page->controls[c];
        RECT r{};
        if (control.hwnd == nullptr || UiIsControlHidden(control.state) ||
            GetWindowRect(control.hwnd, &r) == 0) {
            continue;
        }
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            found = &control;
        }
    }
    return found;
}
