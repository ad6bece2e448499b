// The rows of a page close over the controls it hides (see ui_frame_rows.h).
#include "ui/ui_frame_rows.h"

#include "platform/gdi/gdi_user.h"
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
#include <string>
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
// The gap between two units of a column that rise into another, and the
// indent of a row that stays with the row above it, in dialog units.
constexpr LONG kUnitGap = 4;
constexpr LONG kColumnIndent = 6;
// A dialog of its own grows by at most this part of its form's height to
// take one column fewer.
constexpr LONG kGrowthPart = 3;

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

// Pixels a text of several lines that is only read (a settings summary)
// changes its height of the template by so that it shows whole lines, with
// a row of pixels free under the last one (its ink clear of the box's lower
// edge): to the nearest such height.
LONG WholeLinesChange(HWND window, LONG height) {
    char16_t cls[16] = {};
    GetClassNameW(window, cls, 15);
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    if (std::u16string(cls) != u"Edit" || (style & ES_MULTILINE) == 0 ||
        (style & ES_READONLY) == 0) {
        return 0;
    }
    RECT text{};
    RECT now{};
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    GetWindowRect(window, &now);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    const LONG row = metrics.tmHeight;
    const LONG inside = height - ((now.bottom - now.top) - (text.bottom - text.top));
    if (row <= 0 || inside <= row) {
        return 0;
    }
    const LONG lines = (inside - kTouch + row / 2) / row;
    return lines * row + kTouch - inside;
}

bool IsPushButton(const ControlRecord& c) {
    return c.kind == KindId(ControlKind::OwnerButton) ||
           c.kind == KindId(ControlKind::DualLabelButton);
}

// A list, edit, spin or slider: named by a text or box on its row, or by
// the one above it when its row holds none.
bool IsInput(const ControlRecord& c) {
    constexpr ControlKind kInputs[] = {
        ControlKind::OptionList, ControlKind::OptionCombo,  ControlKind::IconList,
        ControlKind::IconCombo,  ControlKind::CheckList,    ControlKind::TextEdit,
        ControlKind::TextEdit62, ControlKind::NumericEdit,  ControlKind::Spin,
        ControlKind::SpinScroll, ControlKind::ScrollSlider, ControlKind::PaintedSlider,
        ControlKind::TrackBar};
    return std::any_of(std::begin(kInputs), std::end(kInputs),
                       [&](ControlKind k) { return c.kind == KindId(k); });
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

// A place of a column that bands above it do not move past: the top or the
// foot of a control wider than the column, with the pixels it moves up by.
struct Anchor {
    LONG y;
    LONG shift;
};

// Pixels a point moves up by: those of the last anchor above it, and those
// of the bands that close between that anchor and the point.
LONG ShiftAt(const std::vector<Band>& bands, const std::vector<Anchor>& anchors, LONG y) {
    Anchor floor{kNone, 0};
    for (const Anchor& a : anchors) {
        if (a.y <= y + kTouch && a.y > floor.y) {
            floor = a;
        }
    }
    LONG shift = floor.shift;
    for (const Band& b : bands) {
        if (b.to <= y + kTouch && (floor.y == kNone || b.from >= floor.y - kTouch)) {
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

// A run of rows of a column that moves as one: a frame with its rows, or
// rows outside frames that belong together.
struct Unit {
    LONG top, bottom; // where it stands now
    std::vector<Entry*> entries;
};

LONG NowTop(const Entry& e) {
    return e.place.top - e.topShift;
}

LONG NowBottom(const Entry& e) {
    return e.place.bottom - e.bottomShift;
}

// The text a control's window shows.
std::u16string TextOf(HWND window) {
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    GetWindowTextW(window, text.data(), static_cast<INT>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

// How a row of texts alone holds to its neighbours: a label ("Stored
// sizes:") heads the row under it, a range or a hint in brackets ("(0.00 to
// 1.97 in)") tells of the row above it.
enum class Holds { Nothing, Next, Previous };

Holds RowHolds(const std::vector<Entry*>& row) {
    bool labels = true;
    bool notes = true;
    for (const Entry* e : row) {
        if (!e->shown) {
            continue;
        }
        if (e->control->kind != KindId(ControlKind::ValueText)) {
            return Holds::Nothing;
        }
        const std::u16string text = TextOf(e->control->hwnd);
        labels = labels && !text.empty() && (text.back() == u':' || text.back() == u'\uFF1A');
        notes = notes && !text.empty() && (text.front() == u'(' || text.front() == u'\uFF08');
    }
    return labels ? Holds::Next : notes ? Holds::Previous : Holds::Nothing;
}

// The units of a column, top to bottom, from its entries as they stand now.
// A row indented past the column's left edge, a radio button under
// another, a row of inputs alone (named by the box or label above them) or
// a row of push buttons alone (the buttons that act on the row above them:
// the stamp's Delete, Overlay..., Text... and Image... under its list)
// stays with the row above it, and so does a row of pictures alone, with the
// row under it (an arrow points from the row above to the row below, a
// preview shows what the rows around it set); the rows of one of the page's
// row blocks (settings/data/row_blocks.tsv) make one unit: a unit is placed
// whole.
std::vector<Unit> UnitsOf(std::vector<Entry*> column, LONG columnLeft, LONG indent, UiPage page) {
    std::sort(column.begin(), column.end(),
              [](const Entry* a, const Entry* b) { return NowTop(*a) < NowTop(*b); });
    std::vector<Unit> rows;
    for (Entry* e : column) {
        if (!e->shown) {
            continue;
        }
        if (!rows.empty() && NowTop(*e) < rows.back().bottom - kTouch) {
            rows.back().bottom = std::max(rows.back().bottom, NowBottom(*e));
            rows.back().entries.push_back(e);
        } else {
            rows.push_back({NowTop(*e), NowBottom(*e), {e}});
        }
    }
    std::vector<Unit> units;
    bool joinNext = false;
    for (Unit& row : rows) {
        const Holds holds = RowHolds(row.entries);
        bool indented = true;
        bool radio = true;
        bool buttons = true;
        bool inputs = true;
        bool pictures = true;
        for (const Entry* e : row.entries) {
            indented = indented && e->place.left - e->leftShift >= columnLeft + indent;
            radio = radio && e->control->kind == KindId(ControlKind::RadioButton);
            buttons = buttons && IsPushButton(*e->control);
            inputs = inputs && IsInput(*e->control);
            pictures = pictures && (e->control->kind == KindId(ControlKind::ValuePicture) ||
                                    e->control->kind == KindId(ControlKind::ValueIcon));
        }
        bool afterRadio = false;
        if (!units.empty()) {
            afterRadio = std::all_of(
                units.back().entries.begin(), units.back().entries.end(), [](const Entry* e) {
                    return e->control->kind == KindId(ControlKind::RadioButton);
                });
        }
        if (!units.empty() && (joinNext || indented || buttons || inputs || pictures ||
                               holds == Holds::Previous || (radio && afterRadio))) {
            units.back().bottom = std::max(units.back().bottom, row.bottom);
            units.back().entries.insert(units.back().entries.end(), row.entries.begin(),
                                        row.entries.end());
        } else {
            units.push_back(std::move(row));
        }
        joinNext = holds == Holds::Next || pictures;
    }
    for (const RowBlock& block : kRowBlocks) {
        if (block.page != page) {
            continue;
        }
        const auto at = [&](UiControl id) {
            const auto found = std::find_if(column.begin(), column.end(), [&](const Entry* e) {
                return ControlOf(*e->control) == id;
            });
            return found == column.end() ? nullptr : *found;
        };
        const Entry* first = at(block.first);
        const Entry* last = at(block.last);
        if (first == nullptr || last == nullptr) {
            continue;
        }
        const LONG top = NowTop(*first);
        const LONG bottom = NowBottom(*last);
        std::vector<Unit> merged;
        for (Unit& u : units) {
            const bool inside = u.top < bottom - kTouch && u.bottom > top + kTouch;
            if (inside && !merged.empty() && merged.back().top < bottom - kTouch &&
                merged.back().bottom > top + kTouch) {
                merged.back().bottom = std::max(merged.back().bottom, u.bottom);
                merged.back().entries.insert(merged.back().entries.end(), u.entries.begin(),
                                             u.entries.end());
            } else {
                merged.push_back(std::move(u));
            }
        }
        units = std::move(merged);
    }
    // what shows nothing goes with the unit it stands in (or under)
    for (Entry* e : column) {
        if (e->shown || units.empty()) {
            continue;
        }
        Unit* at = &units.front();
        for (Unit& u : units) {
            if (u.top <= NowTop(*e) + kTouch) {
                at = &u;
            }
        }
        at->entries.push_back(e);
    }
    return units;
}

void Shift(Unit& unit, LONG down, LONG left) {
    for (Entry* e : unit.entries) {
        e->topShift -= down;
        e->bottomShift -= down;
        e->leftShift += left;
    }
    unit.top += down;
    unit.bottom += down;
}

// In a dialog or page whose hidden controls closed rows, the units at the
// top of a column rise to the foot of the column before it, one after the other,
// while they fit above the foot of the tallest column with `room` pixels
// more (0: the dialog grows no taller), and what stays in their column
// rises after them: no column is left short above an empty space while a
// part of the next one would fit in it.  The columns keep their reading
// order, top to bottom and left to right.  A control wider than its column
// keeps the form as it is.
void FillShortColumns(std::vector<Entry>& entries, int columns, LONG left, LONG pitch, HWND page,
                      UiPage id, LONG room) {
    bool closed = false;
    for (const Entry& e : entries) {
        if (e.bar) {
            continue;
        }
        if (e.column < 0 && e.shown) {
            return;
        }
        closed = closed || e.topShift != 0 || e.bottomShift != 0;
    }
    if (!closed || columns < 2) {
        return;
    }
    RECT units{kUnitGap, 0, kColumnIndent, 0};
    MapDialogRect(page, &units);
    std::vector<std::vector<Unit>> form(static_cast<std::size_t>(columns));
    LONG tallest = 0;
    for (int k = 0; k < columns; ++k) {
        std::vector<Entry*> column;
        for (Entry& e : entries) {
            if (!e.bar && e.column == k) {
                column.push_back(&e);
            }
        }
        form[static_cast<std::size_t>(k)] = UnitsOf(column, left + k * pitch, units.right, id);
        for (const Unit& u : form[static_cast<std::size_t>(k)]) {
            tallest = std::max(tallest, u.bottom);
        }
    }
    tallest += room;
    for (int k = 0; k + 1 < columns; ++k) {
        std::vector<Unit>& into = form[static_cast<std::size_t>(k)];
        if (into.empty()) {
            continue; // (the columns after it move left into its place)
        }
        for (int j = k + 1; j < columns; ++j) {
            std::vector<Unit>& from = form[static_cast<std::size_t>(j)];
            while (!from.empty()) {
                Unit& first = from.front();
                const LONG top = into.back().bottom + units.left;
                if (top + (first.bottom - first.top) > tallest + kTouch) {
                    break;
                }
                const LONG rise = from.size() > 1 ? from[1].top - first.top : 0;
                Shift(first, top - first.top, (j - k) * pitch);
                for (Entry* e : first.entries) {
                    e->column = k;
                }
                into.push_back(std::move(first));
                from.erase(from.begin());
                for (Unit& u : from) {
                    Shift(u, -rise, 0);
                }
            }
            if (!from.empty()) {
                break;
            }
        }
    }
}

// The columns that hold a control in sight (the row of buttons at the foot
// left out).
int ColumnsInSight(const std::vector<Entry>& entries) {
    std::vector<int> used;
    for (const Entry& e : entries) {
        if (!e.bar && e.shown && e.column >= 0 &&
            std::find(used.begin(), used.end(), e.column) == used.end()) {
            used.push_back(e.column);
        }
    }
    return static_cast<int>(used.size());
}

// The foot of the lowest control in sight (the row of buttons left out).
LONG FormFoot(const std::vector<Entry>& entries) {
    LONG foot = 0;
    for (const Entry& e : entries) {
        if (!e.bar && e.shown) {
            foot = std::max(foot, NowBottom(e));
        }
    }
    return foot;
}

// The columns of a dialog of its own rise into the short ones before them;
// where they cannot empty a column, the dialog takes one column fewer when
// it grows by no more than a part of its height for it (a column of a few
// rows beside two columns of many reads as a strip left over).
void BalanceColumns(std::vector<Entry>& entries, int columns, LONG left, LONG pitch, HWND page,
                    UiPage id) {
    FillShortColumns(entries, columns, left, pitch, page, id, 0);
    const int inSight = ColumnsInSight(entries);
    const LONG foot = FormFoot(entries);
    RECT step{kUnitGap, 0, 0, 0};
    MapDialogRect(page, &step);
    if (inSight < 2 || step.left <= 0) {
        return;
    }
    for (LONG room = step.left; room <= foot / kGrowthPart; room += step.left) {
        std::vector<Entry> trial = entries;
        FillShortColumns(trial, columns, left, pitch, page, id, room);
        if (ColumnsInSight(trial) < inSight) {
            entries = std::move(trial);
            return;
        }
    }
}

bool InSheet(HWND page) {
    if ((GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) == 0) {
        return false;
    }
    HWND parent = GetAncestor(page, GA_PARENT);
    return parent != nullptr && GetDlgItem(parent, ID_SHEET_TABCONTROL) != nullptr;
}

// The page's column geometry in pixels: the form's left margin, a column's
// width, the step from one column to the next and a frame's caption.
struct Columns {
    LONG left, width, pitch, caption;
};

// The controls of the page in its template's places, each with the column
// it stands in (a text the page keeps out of sight takes no place).
std::vector<Entry> EntriesOf(PageRecord* page, const Columns& g) {
    std::vector<Entry> entries;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || GetAncestor(c.hwnd, GA_PARENT) != page->hwnd) {
            continue;
        }
        RECT r = TemplatePlace(page->hwnd, c.hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch) {
            continue; // a text the page keeps out of sight
        }
        r.bottom += WholeLinesChange(c.hwnd, r.bottom - r.top);
        // (a text that shows nothing takes no row; a tray label paints its own)
        const bool blank = c.kind == KindId(ControlKind::ValueText) &&
                           UiTrayLabelTray(DialogItemOf(c)) < 0 &&
                           GetWindowTextLengthW(c.hwnd) == 0;
        Entry e{&c, r, (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & WS_VISIBLE) != 0 && !blank,
                c.kind == KindId(ControlKind::GroupFrame)};
        const LONG column = std::max<LONG>(0, (r.left - g.left + kColumnSlack) / g.pitch);
        if (r.right <= g.left + column * g.pitch + g.width + kColumnSlack) {
            e.column = static_cast<int>(column);
        }
        entries.push_back(e);
    }
    return entries;
}

// The row of push buttons at the foot, under everything else: a button of
// it closes up over the hidden buttons before it in its row and the gaps
// after them.  A push button of a row inside the form closes up over the
// hidden controls before it in its row, when nothing before it is in sight.
void CloseButtonRows(std::vector<Entry>& entries, LONG gap) {
    LONG formBottom = 0;
    for (const Entry& e : entries) {
        if (!IsPushButton(*e.control)) {
            formBottom = std::max(formBottom, e.place.bottom);
        }
    }
    for (Entry& e : entries) {
        e.bar = IsPushButton(*e.control) && e.place.top >= formBottom;
    }
    for (Entry& e : entries) {
        if (!e.bar || !e.shown) {
            continue;
        }
        for (const Entry& h : entries) {
            if (h.bar && !h.shown && std::abs(h.place.top - e.place.top) <= kTouch &&
                h.place.right <= e.place.left + kTouch) {
                e.leftShift += h.place.right - h.place.left + gap;
            }
        }
    }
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
}

// Whether an entry spans column k (its own, or one a wider control holds).
bool Spans(const Entry& e, int k, const Columns& g) {
    return e.place.right > g.left + k * g.pitch + kColumnSlack &&
           e.place.left < g.left + (k + 1) * g.pitch - kColumnSlack;
}

// The rows of each column move up by the bands of hidden rows closed above
// them; a frame wider than a column then ends under the lowest row in sight
// it holds, as far under it as the template put it under its lowest row,
// and what stands under it in its columns moves up with it.
void CloseColumns(std::vector<Entry>& entries, int columns, const Columns& g) {
    // the bands of each column, and the places wider controls hold in it
    std::vector<std::vector<Band>> bands(static_cast<std::size_t>(columns));
    std::vector<std::vector<Anchor>> anchors(static_cast<std::size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        std::vector<Mark> marks;
        for (const Entry& e : entries) {
            if (e.bar || !Spans(e, k, g)) {
                continue;
            }
            const bool fixed = e.column != k;
            if (fixed && e.shown) {
                anchors[static_cast<std::size_t>(k)].push_back({e.place.bottom, 0});
                if (e.frame) {
                    anchors[static_cast<std::size_t>(k)].push_back({e.place.top, 0});
                }
            }
            if (e.frame) {
                marks.push_back({e.place.top, e.place.top + g.caption, e.shown, fixed});
                marks.push_back({e.place.bottom - kTouch, e.place.bottom, e.shown, fixed});
            } else {
                marks.push_back({e.place.top, e.place.bottom, e.shown, fixed});
            }
        }
        bands[static_cast<std::size_t>(k)] = ClosedBands(marks);
    }
    auto closeColumns = [&] {
        for (int k = 0; k < columns; ++k) {
            const std::vector<Band>& closed = bands[static_cast<std::size_t>(k)];
            const std::vector<Anchor>& held = anchors[static_cast<std::size_t>(k)];
            for (Entry& e : entries) {
                if (e.column != k || e.bar) {
                    continue;
                }
                e.topShift = ShiftAt(closed, held, e.place.top);
                e.bottomShift =
                    e.frame ? ShiftAt(closed, held, e.place.bottom - kTouch) : e.topShift;
                // what shows nothing in a band that closes folds to no
                // height at the band's top
                for (const Band& b : closed) {
                    if (!e.shown && !e.frame && e.place.top >= b.from - kTouch &&
                        e.place.top < b.to) {
                        e.topShift += e.place.top - b.from;
                        e.bottomShift = e.topShift + (e.place.bottom - e.place.top);
                    }
                }
            }
        }
    };
    closeColumns();
    bool shrunk = false;
    for (Entry& f : entries) {
        if (f.bar || !f.frame || !f.shown || f.column >= 0) {
            continue;
        }
        LONG held = kNone;
        LONG foot = kNone;
        for (const Entry& e : entries) {
            if (&e == &f || e.bar || e.place.top < f.place.top || e.place.bottom > f.place.bottom ||
                e.place.left < f.place.left || e.place.right > f.place.right) {
                continue;
            }
            held = std::max(held, e.place.bottom);
            if (e.shown) {
                foot = std::max(foot, e.place.bottom - e.bottomShift);
            }
        }
        if (held == kNone || foot == kNone || foot >= held) {
            continue;
        }
        f.bottomShift = held - foot;
        for (int k = 0; k < columns; ++k) {
            for (Anchor& a : anchors[static_cast<std::size_t>(k)]) {
                if (Spans(f, k, g) && a.y == f.place.bottom) {
                    a.shift = f.bottomShift;
                    shrunk = true;
                }
            }
        }
    }
    if (shrunk) {
        closeColumns();
    }
}

// A column with nothing in sight: the columns after it move left into its
// place (a control wider than one column keeps the columns it spans).
void CloseEmptyColumns(std::vector<Entry>& entries, int columns, const Columns& g) {
    std::vector<bool> empty(static_cast<std::size_t>(columns), true);
    for (const Entry& e : entries) {
        if (e.bar || !e.shown) {
            continue;
        }
        if (e.column >= 0) {
            empty[static_cast<std::size_t>(e.column)] = false;
        } else {
            for (int k = 0; k < columns; ++k) {
                if (Spans(e, k, g)) {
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
                e.leftShift += g.pitch;
            }
        }
    }
}

// The buttons at the foot under the tallest column (and a dialog of its own
// no taller than it needs): the pixels they rise.
LONG LiftFootButtons(std::vector<Entry>& entries, bool own) {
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
    // (a dialog of its own that took a column fewer may grow)
    const LONG lift = after <= 0 ? 0 : own ? before - after : std::max<LONG>(0, before - after);
    for (Entry& e : entries) {
        if (e.bar) {
            e.topShift = e.bottomShift = lift;
        }
    }
    return lift;
}

// A dialog of its own: as wide as its columns in sight, where its row of
// buttons would leave more than half a column empty beside them (the
// buttons then take rows of their own, as many as fit the columns).  The
// pixels the dialog narrows by; lift takes the rows the buttons add.
LONG NarrowToColumns(std::vector<Entry>& entries, const Columns& g, LONG gap, LONG& lift) {
    LONG columnsRight = 0;
    for (const Entry& e : entries) {
        if (!e.bar && e.shown) {
            const LONG right = e.column >= 0
                                   ? g.left + (e.column + 1) * g.pitch - (g.pitch - g.width)
                                   : e.place.right;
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
    if (columnsRight > 0 && !bar.empty() && barRight - columnsRight > g.pitch / 2) {
        const LONG top = bar.front()->place.top;
        const LONG rowStep = bar.front()->place.bottom - top + gap;
        LONG x = g.left;
        LONG y = top;
        LONG rightmost = columnsRight;
        // (the buttons the dialog closes with keep to one row)
        LONG closing = -gap;
        for (const Entry* e : bar) {
            if (UiIsDialogButton(ControlOf(*e->control))) {
                closing += e->place.right - e->place.left + gap;
            }
        }
        for (std::size_t i = 0; i < bar.size(); ++i) {
            Entry* e = bar[i];
            const LONG w = e->place.right - e->place.left;
            const bool group = UiIsDialogButton(ControlOf(*e->control)) &&
                               (i == 0 || !UiIsDialogButton(ControlOf(*bar[i - 1]->control)));
            if (x > g.left && x + (group ? std::max(closing, w) : w) > columnsRight) {
                x = g.left;
                y += rowStep;
            }
            e->leftShift = e->place.left - x;
            e->topShift = e->bottomShift = lift - (y - top);
            rightmost = std::max(rightmost, x + w);
            x += w + gap;
        }
        lift -= y - top;
        return std::max<LONG>(0, barRight - rightmost);
    }
    if (columnsRight > 0) {
        // a column that rose into the others leaves no strip behind
        LONG formRight = 0;
        for (const Entry& e : entries) {
            formRight = std::max(formRight, e.place.right);
        }
        const LONG used = std::max(columnsRight, barRight);
        if (formRight - used > g.pitch / 2) {
            return formRight - used;
        }
    }
    return 0;
}

// A dialog of its own takes the size its template had less what its rows
// rose and its columns narrowed.
void FitOwnDialog(PageRecord* page, LONG lift, LONG narrow) {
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

} // namespace

void UiCloseHiddenRows(PageRecord* page) {
    if (page == nullptr || page->hwnd == nullptr || (page->flags & kPageFileKinds) != 0) {
        return;
    }
    RECT across{kFormMargin, 0, kColumnWidth, 0};
    MapDialogRect(page->hwnd, &across);
    RECT step{kColumnWidth + kColumnGap, kFrameCaption, 0, 0};
    MapDialogRect(page->hwnd, &step);
    const Columns g{across.left, across.right, step.left, step.top};
    if (g.pitch <= 0) {
        return;
    }
    std::vector<Entry> entries = EntriesOf(page, g);
    RECT gap{kButtonGap, 0, 0, 0};
    MapDialogRect(page->hwnd, &gap);
    CloseButtonRows(entries, gap.left);
    int columns = 0;
    for (const Entry& e : entries) {
        columns = std::max(columns, e.column + 1);
    }
    CloseColumns(entries, columns, g);
    const bool own =
        !InSheet(page->hwnd) && (GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) == 0;
    if (own) {
        BalanceColumns(entries, columns, g.left, g.pitch, page->hwnd, PageOf(*page));
    } else {
        // a page keeps its sheet's size: its columns rise within it
        FillShortColumns(entries, columns, g.left, g.pitch, page->hwnd, PageOf(*page), 0);
    }
    CloseEmptyColumns(entries, columns, g);
    LONG lift = LiftFootButtons(entries, own);
    const LONG narrow = own ? NarrowToColumns(entries, g, gap.left, lift) : 0;
    for (const Entry& e : entries) {
        MoveEntry(page, e);
    }
    if (own) {
        FitOwnDialog(page, lift, narrow);
    }
}
