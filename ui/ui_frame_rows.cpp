// The rows of a group frame of radio buttons (see ui_frame_rows.h).
#include "ui/ui_frame_rows.h"

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The window property that keeps a control's place from the template: its
// top and bottom in the page's client coordinates, each plus one (a
// property of 0 is none).
constexpr const char16_t* kTemplateTop = u"ZelpTemplateTop";
constexpr const char16_t* kTemplateBottom = u"ZelpTemplateBottom";

struct Place {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
};

// Where the template put the control (kept the first time it is asked).
Place TemplatePlace(HWND page, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    auto top = reinterpret_cast<std::uintptr_t>(GetPropW(control, kTemplateTop));
    auto bottom = reinterpret_cast<std::uintptr_t>(GetPropW(control, kTemplateBottom));
    if (top == 0 || bottom == 0) {
        top = static_cast<std::uintptr_t>(r.top) + 1;
        bottom = static_cast<std::uintptr_t>(r.bottom) + 1;
        SetPropW(control, kTemplateTop, reinterpret_cast<HANDLE>(top));
        SetPropW(control, kTemplateBottom, reinterpret_cast<HANDLE>(bottom));
    }
    return {r.left, static_cast<LONG>(top - 1), r.right - r.left, static_cast<LONG>(bottom - top)};
}

bool Inside(const Place& inner, const Place& outer, LONG innerRight, LONG outerRight) {
    return inner.left >= outer.left && innerRight <= outerRight && inner.top >= outer.top &&
           inner.top + inner.height <= outer.top + outer.height;
}

struct Button {
    ControlRecord* control;
    Place place;
};

// The radio buttons of one setting that are all the frame holds; empty when
// it holds anything else.
std::vector<Button> FrameButtons(PageRecord* page, const ControlRecord& frame, const Place& at) {
    std::vector<Button> buttons;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        ControlRecord& c = page->controls[i];
        if (&c == &frame || c.hwnd == nullptr) {
            continue;
        }
        const Place p = TemplatePlace(page->hwnd, c.hwnd);
        if (!Inside(p, at, p.left + p.width, at.left + at.width)) {
            continue;
        }
        if (c.kind != KindId(ControlKind::RadioButton) || c.item == nullptr ||
            (!buttons.empty() && buttons.front().control->item != c.item)) {
            return {};
        }
        buttons.push_back({&c, p});
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const Button& a, const Button& b) { return a.place.top < b.place.top; });
    return buttons;
}

// Moves a control of the page to a top and height of its template column,
// when it stands elsewhere.
void MoveTo(HWND page, HWND window, const Place& p, LONG top, LONG height) {
    RECT now{};
    GetWindowRect(window, &now);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&now), 2);
    if (now.top != top || now.bottom - now.top != height) {
        MoveWindow(window, p.left, top, p.width, height, TRUE);
    }
}

void CloseRows(PageRecord* page, const ControlRecord& frame) {
    const Place at = TemplatePlace(page->hwnd, frame.hwnd);
    std::vector<Button> buttons = FrameButtons(page, frame, at);
    if (buttons.size() < 2) {
        return;
    }
    std::vector<LONG> rows;
    for (const Button& b : buttons) {
        rows.push_back(b.place.top);
    }
    std::stable_partition(buttons.begin(), buttons.end(),
                          [](const Button& b) { return !UiIsControlHidden(b.control->state); });
    std::size_t shown = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        MoveTo(page->hwnd, b.control->hwnd, b.place, rows[i], b.place.height);
        shown += UiIsControlHidden(b.control->state) ? 0 : 1;
    }
    // The room under the last row stays under the last button in sight.
    const Button& last =
        *std::max_element(buttons.begin(), buttons.end(), [](const Button& a, const Button& b) {
            return a.place.top < b.place.top;
        });
    const LONG under = at.top + at.height - (last.place.top + last.place.height);
    const LONG end =
        shown > 0 ? rows[shown - 1] + buttons.front().place.height + under : at.top + at.height;
    MoveTo(page->hwnd, frame.hwnd, at, at.top, end - at.top);
}

} // namespace

void UiCloseFrameRows(PageRecord* page) {
    if (page == nullptr || page->hwnd == nullptr) {
        return;
    }
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.kind == KindId(ControlKind::GroupFrame) && c.hwnd != nullptr) {
            CloseRows(page, c);
        }
    }
}
