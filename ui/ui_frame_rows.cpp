// The rows of a page close over the controls it hides (see ui_frame_rows.h).
#include "ui/ui_frame_rows.h"

#include "platform/user/propsheet.h"
#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tray_labels.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The window properties that keep a control's place from the template, in
// the page's client coordinates, each plus one (a property of 0 is none),
// and a dialog's height and width as its template made it.
constexpr const char16_t* kTemplateLeft = u"ZelpTemplateLeft";
constexpr const char16_t* kTemplateTop = u"ZelpTemplateTop";
constexpr const char16_t* kTemplateRight = u"ZelpTemplateRight";
constexpr const char16_t* kTemplateBottom = u"ZelpTemplateBottom";
constexpr const char16_t* kTemplateHeight = u"ZelpTemplateHeight";
constexpr const char16_t* kTemplateWidth = u"ZelpTemplateWidth";

// The form of the templates, in dialog units: the left edge of the first
// column, a column's width and the gap after it, and the height of a group
// frame's caption above its first row.
constexpr LONG kFormMargin = 6;
constexpr LONG kColumnWidth = 170;
constexpr LONG kColumnGap = 8;
constexpr LONG kFrameCaption = 9;
// The gap between two push buttons of a row, in dialog units.
constexpr LONG kButtonGap = 4;
// Pixels a control may reach past its column's edge and still stand in it,
// and pixels two rows may touch by.
constexpr LONG kColumnSlack = 4;
constexpr LONG kTouch = 1;
// No place yet (above every row of a page).
constexpr LONG kNone = INT_MIN;

std::uintptr_t Prop(HWND window, const char16_t* name) {
    return reinterpret_cast<std::uintptr_t>(GetPropW(window, name));
}

void SetProp(HWND window, const char16_t* name, LONG value) {
    SetPropW(window, name, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value) + 1));
}

RECT CurrentPlace(HWND page, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the template put the control (kept the first time it is asked).
RECT TemplatePlace(HWND page, HWND window) {
    if (Prop(window, kTemplateTop) == 0) {
        const RECT r = CurrentPlace(page, window);
        SetProp(window, kTemplateLeft, r.left);
        SetProp(window, kTemplateTop, r.top);
        SetProp(window, kTemplateRight, r.right);
        SetProp(window, kTemplateBottom, r.bottom);
    }
    return {static_cast<LONG>(Prop(window, kTemplateLeft) - 1),
            static_cast<LONG>(Prop(window, kTemplateTop) - 1),
            static_cast<LONG>(Prop(window, kTemplateRight) - 1),
            static_cast<LONG>(Prop(window, kTemplateBottom) - 1)};
}

struct Entry {
    ControlRecord* control;
    RECT place; // from the template
    bool shown;
    bool frame;
    bool bar = false;  // a push button of the row at the foot
    int column = -1;   // the column it stands in, or -1 when wider than one
    LONG topShift = 0; // pixels it moves up, at its top and at its foot
    LONG bottomShift = 0;
    LONG leftShift =
        0; // pixels it moves left (a button over hidden ones, a column over empty ones)
};

// One mark of a column: a control, or a frame's caption or lower edge.
struct Mark {
    LONG top, bottom;
    bool shown;
    bool fixed; // a control wider than its column: it and what is under it stay
};

// A band of a column that closes: [from, to).
struct Band {
    LONG from, to;
};

bool IsPushButton(const ControlRecord& c) {
    return c.kind == KindId(ControlKind::OwnerButton) ||
           c.kind == KindId(ControlKind::DualLabelButton);
}

// The bands of a column that hold hidden controls only.
std::vector<Band> ClosedBands(std::vector<Mark> marks) {
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.top < b.top; });
    std::vector<Band> bands;
    LONG covered = kNone; // the foot of what is in sight above
    std::size_t i = 0;
    while (i < marks.size()) {
        if (marks[i].shown) {
            covered = std::max(covered, marks[i].bottom);
            ++i;
            continue;
        }
        if (covered != kNone && marks[i].bottom <= covered + kTouch) {
            ++i; // beside something in sight
            continue;
        }
        // a run of hidden marks up to the next mark in sight
        const LONG start = marks[i].top;
        LONG end = marks[i].bottom;
        std::size_t k = i;
        while (k < marks.size() && !marks[k].shown) {
            end = std::max(end, marks[k].bottom);
            ++k;
        }
        const bool next = k < marks.size();
        const bool clear = (covered == kNone || start >= covered - kTouch) &&
                           (!next || marks[k].top >= end - kTouch);
        if (clear && covered != kNone && end > covered) {
            bands.push_back({covered, end});
        } else if (clear && covered == kNone && next) {
            bands.push_back({start, marks[k].top});
        }
        i = k;
    }
    return bands;
}

// Pixels the bands above a point close, below the last fixed mark above it.
LONG ShiftAt(const std::vector<Band>& bands, const std::vector<LONG>& anchors, LONG y) {
    LONG floor = kNone;
    for (LONG a : anchors) {
        if (a <= y + kTouch) {
            floor = std::max(floor, a);
        }
    }
    LONG shift = 0;
    for (const Band& b : bands) {
        if (b.to <= y + kTouch && (floor == kNone || b.from >= floor - kTouch)) {
            shift += b.to - b.from;
        }
    }
    return shift;
}

void MoveEntry(PageRecord* page, const Entry& e) {
    const LONG top = e.place.top - e.topShift;
    const LONG bottom = e.place.bottom - e.bottomShift;
    HWND window = e.control->hwnd;
    const RECT now = CurrentPlace(page->hwnd, window);
    const LONG left = e.place.left - e.leftShift;
    if (now.top == top && now.bottom == bottom && now.left == left) {
        return;
    }
    MoveWindow(window, left, top, e.place.right - e.place.left, bottom - top, TRUE);
    // the control's information icon goes with it
    if (HWND icon = UiFindControlIcon(page, e.control)) {
        const RECT at = CurrentPlace(page->hwnd, icon);
        MoveWindow(icon, at.left + left - now.left, at.top + top - now.top, at.right - at.left,
                   at.bottom - at.top, TRUE);
    }
}

bool InSheet(HWND page) {
    if ((GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) == 0) {
        return false;
    }
    HWND parent = GetAncestor(page, GA_PARENT);
    return parent != nullptr && GetDlgItem(parent, ID_SHEET_TABCONTROL) != nullptr;
}

} // namespace

void UiCloseHiddenRows(PageRecord* page) {
    if (page == nullptr || page->hwnd == nullptr || (page->flags & kPageFileKinds) != 0) {
        return;
    }
    RECT across{kFormMargin, 0, kColumnWidth, 0};
    MapDialogRect(page->hwnd, &across);
    RECT step{kColumnWidth + kColumnGap, kFrameCaption, 0, 0};
    MapDialogRect(page->hwnd, &step);
    const LONG left = across.left;
    const LONG width = across.right;
    const LONG pitch = step.left;
    const LONG caption = step.top;
    if (pitch <= 0) {
        return;
    }
    std::vector<Entry> entries;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || GetAncestor(c.hwnd, GA_PARENT) != page->hwnd) {
            continue;
        }
        const RECT r = TemplatePlace(page->hwnd, c.hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch) {
            continue; // a text the page keeps out of sight
        }
        // (a text that shows nothing takes no row; a tray label paints its own)
        const bool blank = c.kind == KindId(ControlKind::ValueText) &&
                           UiTrayLabelTray(c.controlId) < 0 && GetWindowTextLengthW(c.hwnd) == 0;
        Entry e{&c, r, (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & WS_VISIBLE) != 0 && !blank,
                c.kind == KindId(ControlKind::GroupFrame)};
        const LONG column = std::max<LONG>(0, (r.left - left + kColumnSlack) / pitch);
        if (r.right <= left + column * pitch + width + kColumnSlack) {
            e.column = static_cast<int>(column);
        }
        entries.push_back(e);
    }
    // the row of push buttons at the foot: under everything else
    LONG formBottom = 0;
    for (const Entry& e : entries) {
        if (!IsPushButton(*e.control)) {
            formBottom = std::max(formBottom, e.place.bottom);
        }
    }
    for (Entry& e : entries) {
        e.bar = IsPushButton(*e.control) && e.place.top >= formBottom;
    }
    // a button of the foot closes up over the hidden buttons before it in
    // its row, and the gaps after them
    RECT gap{kButtonGap, 0, 0, 0};
    MapDialogRect(page->hwnd, &gap);
    for (Entry& e : entries) {
        if (!e.bar || !e.shown) {
            continue;
        }
        for (const Entry& h : entries) {
            if (h.bar && !h.shown && std::abs(h.place.top - e.place.top) <= kTouch &&
                h.place.right <= e.place.left + kTouch) {
                e.leftShift += h.place.right - h.place.left + gap.left;
            }
        }
    }
    // a push button of a row inside the form closes up over the hidden
    // controls before it in its row, when nothing before it is in sight
    for (Entry& e : entries) {
        if (e.bar || !e.shown || e.column < 0 || !IsPushButton(*e.control)) {
            continue;
        }
        LONG from = e.place.left;
        bool blocked = false;
        for (const Entry& h : entries) {
            if (&h == &e || h.frame || h.column != e.column ||
                h.place.top >= e.place.bottom - kTouch || h.place.bottom <= e.place.top + kTouch ||
                h.place.right > e.place.left + kTouch) {
                continue;
            }
            blocked = blocked || h.shown;
            from = std::min(from, h.place.left);
        }
        if (!blocked) {
            e.leftShift = e.place.left - from;
        }
    }
    int columns = 0;
    for (const Entry& e : entries) {
        columns = std::max(columns, e.column + 1);
    }
    for (int k = 0; k < columns; ++k) {
        const LONG from = left + k * pitch;
        const LONG to = from + pitch;
        std::vector<Mark> marks;
        std::vector<LONG> anchors;
        for (const Entry& e : entries) {
            if (e.bar || e.place.right <= from + kColumnSlack ||
                e.place.left >= to - kColumnSlack) {
                continue;
            }
            const bool fixed = e.column != k;
            if (fixed && e.shown) {
                anchors.push_back(e.place.bottom);
            }
            if (e.frame) {
                marks.push_back({e.place.top, e.place.top + caption, e.shown, fixed});
                marks.push_back({e.place.bottom - kTouch, e.place.bottom, e.shown, fixed});
            } else {
                marks.push_back({e.place.top, e.place.bottom, e.shown, fixed});
            }
        }
        const std::vector<Band> bands = ClosedBands(marks);
        for (Entry& e : entries) {
            if (e.column != k || e.bar) {
                continue;
            }
            e.topShift = ShiftAt(bands, anchors, e.place.top);
            e.bottomShift = e.frame ? ShiftAt(bands, anchors, e.place.bottom - kTouch) : e.topShift;
            // what shows nothing in a band that closes folds to no height at
            // the band's top
            for (const Band& b : bands) {
                if (!e.shown && !e.frame && e.place.top >= b.from - kTouch && e.place.top < b.to) {
                    e.topShift += e.place.top - b.from;
                    e.bottomShift = e.topShift + (e.place.bottom - e.place.top);
                }
            }
        }
    }
    // a column with nothing in sight: the columns after it move left into
    // its place
    std::vector<bool> empty(static_cast<std::size_t>(columns), true);
    for (const Entry& e : entries) {
        if (e.bar || !e.shown) {
            continue;
        }
        if (e.column >= 0) {
            empty[static_cast<std::size_t>(e.column)] = false;
        } else {
            // a control wider than one column keeps the columns it spans
            for (int k = 0; k < columns; ++k) {
                if (e.place.right > left + k * pitch + kColumnSlack &&
                    e.place.left < left + (k + 1) * pitch - kColumnSlack) {
                    empty[static_cast<std::size_t>(k)] = false;
                }
            }
        }
    }
    for (Entry& e : entries) {
        if (e.bar || e.column <= 0) {
            continue;
        }
        for (int k = 0; k < e.column; ++k) {
            if (empty[static_cast<std::size_t>(k)]) {
                e.leftShift += pitch;
            }
        }
    }
    // the buttons at the foot under the tallest column (and a dialog of its
    // own no taller than it needs)
    LONG lift = 0;
    {
        LONG before = 0;
        LONG after = 0;
        for (const Entry& e : entries) {
            if (e.bar) {
                continue;
            }
            before = std::max(before, e.place.bottom);
            if (e.shown) {
                after = std::max(after, e.place.bottom - e.bottomShift);
            }
        }
        lift = after > 0 ? std::max<LONG>(0, before - after) : 0;
        for (Entry& e : entries) {
            if (e.bar) {
                e.topShift = e.bottomShift = lift;
            }
        }
    }
    const bool own =
        !InSheet(page->hwnd) && (GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) == 0;
    // a dialog of its own: as wide as its columns in sight, where its row of
    // buttons would leave more than half a column empty beside them (the
    // buttons then take rows of their own, as many as fit the columns)
    LONG narrow = 0;
    if (own) {
        LONG columnsRight = 0;
        for (const Entry& e : entries) {
            if (!e.bar && e.shown) {
                const LONG right =
                    e.column >= 0 ? left + (e.column + 1) * pitch - (pitch - width) : e.place.right;
                columnsRight = std::max(columnsRight, right - e.leftShift);
            }
        }
        std::vector<Entry*> bar;
        for (Entry& e : entries) {
            if (e.bar && e.shown) {
                bar.push_back(&e);
            }
        }
        std::sort(bar.begin(), bar.end(),
                  [](const Entry* a, const Entry* b) { return a->place.left < b->place.left; });
        LONG barRight = 0;
        for (const Entry* e : bar) {
            barRight = std::max(barRight, e->place.right - e->leftShift);
        }
        if (columnsRight > 0 && !bar.empty() && barRight - columnsRight > pitch / 2) {
            const LONG top = bar.front()->place.top;
            const LONG rowStep = bar.front()->place.bottom - top + gap.left;
            LONG x = left;
            LONG y = top;
            LONG rightmost = columnsRight;
            // (the buttons the dialog closes with keep to one row)
            LONG closing = -gap.left;
            for (const Entry* e : bar) {
                if (UiIsDialogButton(e->control->controlId)) {
                    closing += e->place.right - e->place.left + gap.left;
                }
            }
            for (std::size_t i = 0; i < bar.size(); ++i) {
                Entry* e = bar[i];
                const LONG w = e->place.right - e->place.left;
                const bool group = UiIsDialogButton(e->control->controlId) &&
                                   (i == 0 || !UiIsDialogButton(bar[i - 1]->control->controlId));
                if (x > left && x + (group ? std::max(closing, w) : w) > columnsRight) {
                    x = left;
                    y += rowStep;
                }
                e->leftShift = e->place.left - x;
                e->topShift = e->bottomShift = lift - (y - top);
                rightmost = std::max(rightmost, x + w);
                x += w + gap.left;
            }
            lift -= y - top;
            narrow = std::max<LONG>(0, barRight - rightmost);
        }
    }
    for (const Entry& e : entries) {
        MoveEntry(page, e);
    }
    if (own) {
        RECT window{};
        GetWindowRect(page->hwnd, &window);
        if (Prop(page->hwnd, kTemplateHeight) == 0) {
            SetProp(page->hwnd, kTemplateHeight, window.bottom - window.top);
            SetProp(page->hwnd, kTemplateWidth, window.right - window.left);
        }
        const LONG height = static_cast<LONG>(Prop(page->hwnd, kTemplateHeight) - 1) - lift;
        const LONG across = static_cast<LONG>(Prop(page->hwnd, kTemplateWidth) - 1) - narrow;
        if (window.bottom - window.top != height || window.right - window.left != across) {
            SetWindowPos(page->hwnd, nullptr, 0, 0, across, height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}
