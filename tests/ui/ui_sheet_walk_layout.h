// The checks of a page's layout: labels beside what they name, rows,
// columns, gaps and frames, edits and lists that line up, the page's size.
#pragma once

#include "tests/ui/ui_sheet_walk.h"

namespace zelp::ui_test::sheet_walk {

inline bool EndsAsLabel(const std::u16string& t) {
    return !t.empty() && (t.back() == u':' || t.back() == u'\uFF1A');
}

// A label ("Pages:") labels a control in sight on its row or right below
// it; a text of a few punctuation marks alone labels nothing; a static text
// that repeats a check box's caption on the same page labels nothing either
// (the check box says it).
template <typename Fault> void CheckLabels(PageRecord* page, Fault fault) {
    std::vector<Shown> shown;
    std::vector<RECT> frames; // group frames in sight, whose caption heads what they hold
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        RECT r{};
        if (c.kind == 4 && c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0 &&
            !TextOf(c.hwnd).empty() && GetWindowRect(c.hwnd, &r) != 0)
            frames.push_back(r);
    }
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0 || c.kind == 4)
            continue;
        Shown s{c.controlId, c.kind, {}, TextOf(c.hwnd)};
        while (!s.text.empty() && s.text.back() == u' ')
            s.text.pop_back();
        GetWindowRect(c.hwnd, &s.place);
        s.textEnd = s.place.left + Extent(c.hwnd, s.text) + (c.kind == 1 ? 0 : kBoxRoom);
        shown.push_back(s);
    }
    // the texts of the template alone (no control record) label too
    for (HWND w = GetWindow(page->hwnd, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        if (GetDlgCtrlID(w) != kTemplateTextId || std::u16string(cls) != u"Static" ||
            IsWindowVisible(w) == 0)
            continue;
        Shown s{kTemplateTextId, 1, {}, TextOf(w)};
        GetWindowRect(w, &s.place);
        s.textEnd = s.place.left + Extent(w, s.text);
        shown.push_back(s);
    }
    std::set<std::u16string> checks;
    for (const Shown& s : shown)
        if (s.kind == 22 && !s.text.empty())
            checks.insert(s.text);
    for (const Shown& label : shown) {
        if (label.kind != 1 || UiTrayLabelTray(DialogItem{label.id}) >= 0)
            continue;
        if (!label.text.empty() &&
            label.text.find_first_not_of(u":\uFF1A.-/ ") == std::u16string::npos)
            fault(label.id, "a text \"" + Narrow(label.text) + "\" that labels nothing");
        if (checks.contains(label.text))
            fault(label.id, "repeats the caption \"" + Narrow(label.text) + "\" of a check box");
        if (!EndsAsLabel(label.text))
            continue;
        const LONG row = label.place.bottom - label.place.top;
        const bool labels = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            // (another label labels nothing; a list whose entry ends in a
            // colon, a drive "C:", is an input all the same)
            if (o.id == label.id ||
                (o.kind == 1 && o.text.empty() && UiTrayLabelTray(DialogItem{o.id}) < 0) ||
                (EndsAsLabel(o.text) && !kLabelledKinds.contains(o.kind) &&
                 UiTrayLabelTray(DialogItem{o.id}) < 0))
                return false;
            // right after it (the next column's controls start further off)
            const bool beside = o.place.left >= label.place.right - 2 &&
                                o.place.left <= label.place.right + kLabelGap &&
                                o.place.top < label.place.bottom &&
                                o.place.bottom > label.place.top;
            // below it: an input, or a tray label that tells its value
            const bool below = (o.kind != 1 || UiTrayLabelTray(DialogItem{o.id}) >= 0) &&
                               o.place.top >= label.place.bottom - 2 &&
                               o.place.top <= label.place.bottom + 2 * row &&
                               o.place.left < label.place.right && o.place.right > label.place.left;
            // a heading: the text of its first row stands indented under it
            const bool heads =
                o.kind == 1 && !o.text.empty() && UiTrayLabelTray(DialogItem{o.id}) < 0 &&
                o.place.left >= label.place.left + kHeadingIndent &&
                o.place.top >= label.place.bottom - 2 && o.place.top <= label.place.bottom + row;
            return beside || below || heads;
        });
        if (!labels)
            fault(label.id, "the label \"" + Narrow(label.text) + "\" labels nothing in sight");
    }
    // A unit ("pt", "mm") stands right after what it is the unit of, on its row.
    for (const Shown& unit : shown) {
        if (unit.kind != 1 || UiTrayLabelTray(DialogItem{unit.id}) >= 0 || unit.text.empty() ||
            unit.text.size() > kUnitChars ||
            std::any_of(unit.text.begin(), unit.text.end(), [](char16_t c) {
                return c <= u' ' || c >= 0x80 || c == u':' || c == u'.';
            }))
            continue;
        // (after an input, or a text that ends in a number: not "None MB")
        const bool after = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            const bool quantity =
                o.kind != 1 ? kUnitOfKinds.contains(o.kind)
                            : !o.text.empty() && o.text.back() >= u'0' && o.text.back() <= u'9';
            return o.id != unit.id && quantity && o.place.right <= unit.place.left + 2 &&
                   o.place.right >= unit.place.left - kLabelGap - 2 &&
                   o.place.top < unit.place.bottom && o.place.bottom > unit.place.top;
        });
        if (!after)
            fault(unit.id, "the text \"" + Narrow(unit.text) + "\" stands after nothing");
    }
    // Every list and edit in sight has a label: a text, a check box or a
    // radio button before it on its row, or right above it.
    for (const Shown& input : shown) {
        if (!kLabelledKinds.contains(input.kind))
            continue;
        // the first control a captioned frame holds: the caption names it
        const bool framed = std::any_of(frames.begin(), frames.end(), [&](const RECT& f) {
            const auto inside = [&](const RECT& r) {
                return r.left >= f.left && r.right <= f.right && r.top >= f.top &&
                       r.bottom <= f.bottom;
            };
            return inside(input.place) &&
                   std::none_of(shown.begin(), shown.end(), [&](const Shown& x) {
                       return x.id != input.id && x.kind != 2 && inside(x.place) &&
                              x.place.top < input.place.top;
                   });
        });
        if (framed)
            continue;
        const bool labelled = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            if (o.id == input.id || !kLabellerKinds.contains(o.kind) || o.text.empty() ||
                UiTrayLabelTray(DialogItem{o.id}) >= 0)
                return false;
            const bool before = o.place.right <= input.place.left + 2 &&
                                o.textEnd >= input.place.left - kLabelReach &&
                                o.place.top < input.place.bottom &&
                                o.place.bottom > input.place.top;
            // above it, with nothing but pictures and frames between (and
            // the edit whose choices a list lists, right above it: a file
            // dialog's name over its files)
            const LONG row = o.place.bottom - o.place.top;
            const auto between = [&](const Shown& x) {
                const bool itsEdit = x.kind >= kFirstEditKind && input.kind < kFirstEditKind &&
                                     x.place.left == input.place.left &&
                                     x.place.right == input.place.right;
                return x.id != o.id && x.id != input.id && x.kind != 2 && !itsEdit &&
                       x.place.top >= o.place.bottom - 2 && x.place.bottom <= input.place.top + 2 &&
                       x.place.left < input.place.right && x.place.right > input.place.left;
            };
            const bool above = o.place.bottom <= input.place.top + 2 &&
                               o.place.bottom >= input.place.top - kLabelRows * row &&
                               o.place.left < input.place.right &&
                               o.place.right > input.place.left &&
                               std::none_of(shown.begin(), shown.end(), between);
            return before || above;
        });
        if (!labelled)
            fault(input.id, "a list or edit without a label");
    }
}

// Pixels a control may touch another by (their frames' edges meet).
constexpr LONG kTouch = 1;
// Pixels of a dialog's column of the form (dialog units times 3/2): the
// first column's left edge, the width of a column and of the gap after it.
constexpr LONG kColumnLeft = 9;
constexpr LONG kColumnPitch = 267;
constexpr LONG kColumnGap = 12;
// Pixels at most between the controls of a form and its row of buttons at
// the foot (a row of the form: 15 dialog units).
constexpr LONG kFootGap = 25;
// A dialog's first column reaches at least this part of the tallest one,
// in sixths: half (below, a part of the next column could stand), and two
// thirds beside two columns or more (above, an empty space at its lower
// left where the rows of its last column could stand, the dialog a column
// narrower).
constexpr LONG kColumnFillSixths = 3;
constexpr LONG kColumnFillSixthsBesideTwo = 4;
// Pixels at each edge of a picture area that the check leaves out (a frame
// or the ground around an icon's picture).
constexpr LONG kPictureEdge = 2;
// A caption drawn reaches at least half its measured width.
constexpr LONG kDrawnCaptionPart = 2;

// What stands in sight on a page, with its kind, place and state.
struct InSight {
    const ControlRecord* record;
    RECT place; // on the screen
    std::u16string text;
};

inline std::vector<InSight> ControlsInSight(PageRecord* page) {
    std::vector<InSight> out;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
            continue;
        InSight s{&c, {}, TextOf(c.hwnd)};
        GetWindowRect(c.hwnd, &s.place);
        out.push_back(s);
    }
    return out;
}

inline bool Overlap(const RECT& a, const RECT& b) {
    return a.left + kTouch < b.right && b.left + kTouch < a.right && a.top + kTouch < b.bottom &&
           b.top + kTouch < a.bottom;
}

inline bool Holds(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The version dialog: its sentences tell about the driver.
constexpr WORD kVersionPage = 1025;

// A sentence of words: a hint that tells what its input takes ("Four
// digits.", "Enter the user code.").
inline bool IsSentence(const std::u16string& t) {
    return t.find(u' ') != std::u16string::npos && (t.back() == u'.' || t.back() == u'\u3002');
}

// Lists, edits, check boxes and radio buttons: what a hint tells about.
inline bool TakesInput(const ControlRecord& c) {
    return kLabelledKinds.contains(c.kind) || c.kind == 22 || c.kind == 41;
}

// The radio buttons of a group in sight stand one under the other with no
// empty row above one of them: a button the page hides leaves a hole where
// it stands (an option the printer cannot take now shows greyed instead).
template <typename Fault>
inline void CheckRadioRows(PageRecord* page, const std::vector<InSight>& shown, Fault fault) {
    for (const InSight& c : shown) {
        if (c.record->kind != 41 || c.record->item == nullptr)
            continue;
        for (std::int16_t i = 0; i < page->controlCount; ++i) {
            const ControlRecord& other = page->controls[i];
            if (other.kind != 41 || other.item != c.record->item || other.hwnd == nullptr ||
                IsWindowVisible(other.hwnd) != 0)
                continue;
            RECT r{};
            GetWindowRect(other.hwnd, &r);
            // (a row that something in sight took over is no hole)
            const bool taken = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
                return o.record->kind != 4 && o.place.top < r.bottom - kTouch &&
                       o.place.bottom > r.top + kTouch && o.place.left < r.right &&
                       o.place.right > r.left;
            });
            // (a hidden button folded to no height leaves no row)
            if (!taken && r.bottom - r.top > kTouch && r.top < c.place.top &&
                r.left < c.place.right && r.right > c.place.left)
                fault(c.record->controlId, "an empty row above it, where radio button " +
                                               std::to_string(other.controlId) + " is hidden");
        }
    }
}

// Controls in sight overlap none but the frame that holds them; a hint
// stands under, over or beside an input in sight; a radio group in sight
// has one button chosen; no check box says what a radio button in sight says.
template <typename Fault> void CheckPlaces(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const InSight& a = shown[i];
            const InSight& b = shown[k];
            if (!Overlap(a.place, b.place))
                continue;
            const bool framed = (a.record->kind == 4 && Holds(a.place, b.place)) ||
                                (b.record->kind == 4 && Holds(b.place, a.place));
            if (!framed)
                fault(a.record->controlId,
                      "overlaps control " + std::to_string(b.record->controlId));
        }
    }
    // (a page without an edit or a list says its sentences as messages, as
    // the version dialog does)
    const bool inputs = page->pageId != kVersionPage &&
                        std::any_of(shown.begin(), shown.end(), [](const InSight& o) {
                            return kLabelledKinds.contains(o.record->kind);
                        });
    for (const InSight& hint : shown) {
        if (!inputs || hint.record->kind != 1 || UiTrayLabelTray(DialogItemOf(*hint.record)) >= 0 ||
            !IsSentence(hint.text))
            continue;
        const LONG row = hint.place.bottom - hint.place.top;
        const bool served = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (!TakesInput(*o.record))
                return false;
            const bool beside = o.place.top < hint.place.bottom && o.place.bottom > hint.place.top;
            const bool under = o.place.bottom <= hint.place.top + kTouch &&
                               o.place.bottom >= hint.place.top - row &&
                               o.place.left < hint.place.right && o.place.right > hint.place.left;
            const bool over = o.place.top >= hint.place.bottom - kTouch &&
                              o.place.top <= hint.place.bottom + row &&
                              o.place.left < hint.place.right && o.place.right > hint.place.left;
            return beside || under || over;
        });
        if (!served)
            fault(hint.record->controlId,
                  "the hint \"" + Narrow(hint.text) + "\" stands by no input in sight");
    }
    // A range in brackets tells its numbers.
    for (const InSight& range : shown) {
        const std::u16string& t = range.text;
        if (range.record->kind == 1 && t.size() > 2 && (t[0] == u'(' || t[0] == u'\uFF08') &&
            std::none_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            fault(range.record->controlId, "a range \"" + Narrow(t) + "\" with no numbers");
    }
    // A group is the buttons of one setting, or of one group name where no
    // setting stands behind them (which then shows none chosen).
    std::map<std::pair<const ItemRecord*, WORD>, std::pair<WORD, bool>>
        groups;                                                // first button, one chosen
    std::map<std::pair<const ItemRecord*, WORD>, int> choices; // buttons in sight and enabled
    std::map<std::u16string, WORD> radios; // the texts of the radio buttons in sight
    for (const InSight& c : shown)
        if (c.record->kind == 41 && !c.text.empty())
            radios.emplace(c.text, c.record->controlId);
    for (const InSight& c : shown) {
        if (c.record->kind == 22 && radios.contains(c.text))
            fault(c.record->controlId, "says \"" + Narrow(c.text) + "\" as radio button " +
                                           std::to_string(radios[c.text]) + " does");
        if (c.record->kind != 41)
            continue;
        const std::pair<const ItemRecord*, WORD> key{
            c.record->item, c.record->item != nullptr ? WORD{0} : c.record->symbol};
        auto& group = groups.try_emplace(key, c.record->controlId, false).first->second;
        if (SendMessageW(c.record->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
            group.second = true;
        if (IsWindowEnabled(c.record->hwnd) != 0)
            ++choices[key];
    }
    for (const auto& [key, group] : groups) {
        if (!group.second)
            fault(group.first, "a radio group in sight with no button chosen");
        // a choice of one is no choice: the page shows it as a text or not at all
        if (choices[key] == 1 && key.first != nullptr)
            fault(group.first, "a radio group with a single choice");
    }
    CheckRadioRows(page, shown, fault);
}

// Handles at least that a slider's track holds (a track no wider than its
// handle cannot show where between its ends the value stands).
constexpr LONG kSliderTrackHandles = 4;

// A slider in sight (a horizontal scroll bar) has a track between its
// arrows several handles wide; its arrows and handle are as wide as the
// bar is high.
template <typename Fault> void CheckSliders(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        std::u16string name(cls);
        for (char16_t& ch : name)
            ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
        if (name != u"scrollbar" || (GetWindowLongW(c.record->hwnd, GWL_STYLE) & SBS_VERT) != 0)
            continue;
        const LONG width = c.place.right - c.place.left;
        const LONG handle = std::min(c.place.bottom - c.place.top, width / 2);
        const LONG track = width - 2 * handle;
        if (track < kSliderTrackHandles * handle)
            fault(c.record->controlId, "a slider whose track of " + std::to_string(track) +
                                           " px holds less than " +
                                           std::to_string(kSliderTrackHandles) + " handles of " +
                                           std::to_string(handle) + " px");
    }
}

// The setting a control's name names: the words after its kind word
// ("..._STATIC_DENSITY", "..._SCROLLBAR_DENSITY": "DENSITY").
inline std::string SettingWord(SettingContext* ctx, std::uint16_t symbol) {
    static const std::set<std::string> kKindWords = {
        "STATIC", "STATUS", "CHOICE", "EDIT", "SPIN", "SCROLLBAR", "BUTTON", "BMP", "GROUP"};
    const char* name = nullptr;
    for (WORD i = 0; i < ctx->symbols.count && name == nullptr; ++i)
        if (SymbolNumber(ctx->symbols.first[i].number) == symbol)
            name = ctx->symbols.first[i].name;
    if (name == nullptr)
        return {};
    std::vector<std::string> words;
    std::istringstream parts(name);
    for (std::string w; std::getline(parts, w, '_');)
        words.push_back(w);
    // (the last kind word: "ZPD_IDC_EDIT_STATIC_NUP" is the layout page's
    // "EDIT" then the kind)
    for (std::size_t i = words.size(); i-- > 0;) {
        if (!kKindWords.contains(words[i]))
            continue;
        std::string out;
        for (std::size_t k = i + 1; k < words.size(); ++k)
            out += (out.empty() ? "" : "_") + words[k];
        return out;
    }
    return {};
}

// Pixels between two rectangles (0 when they touch or overlap).
inline double Distance(const RECT& a, const RECT& b) {
    const LONG dx = std::max<LONG>({0, a.left - b.right, b.left - a.right});
    const LONG dy = std::max<LONG>({0, a.top - b.bottom, b.top - a.bottom});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

// Rows of a label at most between it and an input that stands nearer to
// another label (a list under a heading and its label's row).
constexpr LONG kLabelRowsApart = 4;

// An input of one row in sight (a drop-down, an edit, a slider) stands near the label that
// names its setting, or nearer to it than to any other label: a slider
// under another row's label reads as that row's.
template <typename Fault>
inline void CheckNearestLabels(SettingContext* ctx, PageRecord* page, Fault fault) {
    struct Named {
        const InSight* control;
        std::string word;
    };
    const std::vector<InSight> shown = ControlsInSight(page);
    std::vector<Named> labels, inputs;
    for (const InSight& c : shown) {
        const std::string word = SettingWord(ctx, c.record->symbol);
        if (word.empty())
            continue;
        // (a tray label paints a text of its own)
        if (c.record->kind == 1 && EndsAsLabel(c.text) &&
            UiTrayLabelTray(DialogItemOf(*c.record)) < 0)
            labels.push_back({&c, word});
        else if (kRowInputKinds.contains(c.record->kind))
            inputs.push_back({&c, word});
    }
    for (const Named& input : inputs) {
        const Named* own = nullptr;
        const Named* nearest = nullptr;
        for (const Named& label : labels) {
            if (label.word == input.word)
                own = &label;
            if (nearest == nullptr || Distance(label.control->place, input.control->place) <
                                          Distance(nearest->control->place, input.control->place))
                nearest = &label;
        }
        if (own == nullptr || nearest == own)
            continue;
        const double apart = Distance(own->control->place, input.control->place);
        const LONG row = own->control->place.bottom - own->control->place.top;
        // (a label right above an input heads it, whatever its name)
        const RECT& n = nearest->control->place;
        const RECT& i = input.control->place;
        const bool heads = n.bottom <= i.top + kTouch && i.top - n.bottom <= 2 * row &&
                           n.left < i.right && n.right > i.left;
        if (apart > kLabelRowsApart * row && !heads &&
            Distance(nearest->control->place, input.control->place) < apart)
            fault(input.control->record->controlId,
                  "stands nearer to \"" + Narrow(nearest->control->text) +
                      "\" than to its label \"" + Narrow(own->control->text) + "\"");
    }
}

// A range in brackets ("(5.50 to 23.63 in)") stands beside the box whose
// range it tells or right under it, not a column away.
template <typename Fault> void CheckRanges(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& range : shown) {
        const std::u16string& t = range.text;
        if (range.record->kind != 1 || t.size() < 2 || (t[0] != u'(' && t[0] != u'\uFF08') ||
            std::none_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const LONG row = range.place.bottom - range.place.top;
        const bool served = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (!kLabelledKinds.contains(o.record->kind))
                return false;
            const bool beside = o.place.top < range.place.bottom &&
                                o.place.bottom > range.place.top &&
                                std::abs(o.place.right - range.place.left) <= kLabelReach;
            const bool under = range.place.top >= o.place.bottom - kTouch &&
                               range.place.top <= o.place.bottom + row &&
                               o.place.left < range.place.right && o.place.right > range.place.left;
            return beside || under;
        });
        if (!served)
            fault(range.record->controlId,
                  "the range \"" + Narrow(t) + "\" stands by no box in sight");
    }
}

// The caption bar's font, and the room its title leaves: the gap before the
// title and the close box after it, in pixels.
constexpr LONG kCaptionFontHeight = -11;
constexpr LONG kCaptionTextRoom = 3 + 20;

// A dialog's title fits its caption bar, in the bar's bold font.
template <typename Fault> void CheckTitle(HWND dialog, Fault fault) {
    const std::u16string title = TextOf(dialog);
    LOGFONTW face{};
    face.lfHeight = kCaptionFontHeight;
    face.lfWeight = FW_BOLD;
    const std::u16string name = u"MS Shell Dlg";
    std::copy(name.begin(), name.end(), face.lfFaceName);
    HFONT font = CreateFontIndirectW(&face);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<INT>(title.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DeleteObject(font);
    RECT client{};
    GetClientRect(dialog, &client);
    const LONG room = client.right - client.left - kCaptionTextRoom;
    if (size.cx > room)
        fault(0, "the title \"" + Narrow(title) + "\" needs " + std::to_string(size.cx) +
                     " px, its bar has " + std::to_string(room));
}

// Rows at least of the empty band under a dialog's controls, above its
// buttons, that makes it far larger than what it holds (when the band is
// also taller than the controls above it).
constexpr LONG kEmptyBandRows = 4;

// A dialog is not far larger than what it holds: no empty band taller
// than its controls stands between them and its row of buttons.
template <typename Fault> void CheckDialogSize(PageRecord* page, Fault fault) {
    LONG lowest = 0;        // the foot of the lowest control but the buttons
    LONG buttons = INT_MAX; // the top of the row of buttons
    LONG row = 0;
    for (const InSight& c : ControlsInSight(page)) {
        RECT r = c.place;
        MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
        if (c.record->kind == 21 || c.record->kind == 24) {
            buttons = std::min(buttons, r.top);
            row = std::max(row, r.bottom - r.top);
            continue;
        }
        lowest = std::max(lowest, r.bottom);
    }
    if (buttons == INT_MAX || lowest == 0 || buttons < lowest)
        return;
    const LONG band = buttons - lowest;
    if (band > kEmptyBandRows * row && band > lowest)
        fault(0, "an empty band of " + std::to_string(band) + " px under controls that reach " +
                     std::to_string(lowest) + " px, above its buttons");
}

// The first column of a dialog or page reaches down at least half as far
// as the tallest, that of a dialog of its own two thirds when two columns
// or more stand beside it (a first column above an empty space where hidden
// controls stood is a hole at the lower left).
template <typename Fault> void CheckColumns(PageRecord* page, Fault fault) {
    // (a dialog of its own may take a column fewer, a page keeps its sheet's
    // size)
    const bool own = (GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) == 0;
    std::map<LONG, std::pair<LONG, WORD>> columns; // column -> lowest bottom, its first control
    const std::vector<InSight> shown = ControlsInSight(page);
    LONG lowest = 0;
    for (const InSight& c : shown) {
        // the row of buttons at the bottom spans the columns
        if (c.record->kind == 21 || c.record->kind == 24)
            continue;
        RECT r = c.place;
        MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
        const LONG column = std::max<LONG>(0, (r.left - kColumnLeft) / kColumnPitch);
        auto& col = columns.try_emplace(column, 0, c.record->controlId).first->second;
        col.first = std::max(col.first, r.bottom);
        lowest = std::max(lowest, r.bottom);
    }
    for (const auto& [column, col] : columns)
        if (column == 0 &&
            col.first * 6 < lowest * (own && columns.size() > 2 ? kColumnFillSixthsBesideTwo
                                                                : kColumnFillSixths))
            fault(col.second, "column " + std::to_string(column) + " ends at " +
                                  std::to_string(col.first) + " px, the dialog at " +
                                  std::to_string(lowest));
}

// A page of a sheet fills the sheet around it: no strip wider than half a
// column stands empty between the page's right edge and the tab control's
// (a page of one column in a sheet whose other pages take two).
template <typename Fault> void CheckPageWidth(PageRecord* page, Fault fault) {
    HWND tab = GetDlgItem(GetAncestor(page->hwnd, GA_PARENT), ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    RECT around{}, r{};
    GetWindowRect(tab, &around);
    GetWindowRect(page->hwnd, &r);
    const LONG strip = around.right - r.right;
    if (strip > kColumnPitch / 2)
        fault(0, "a page of " + std::to_string(r.right - r.left) + " px in a sheet of " +
                     std::to_string(around.right - around.left) + " px: an empty strip of " +
                     std::to_string(strip) + " px right of it");
}

// The place of a control in its page's client area.
inline RECT PlaceOnPage(PageRecord* page, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The column of the form a place stands in (by its left edge).
inline LONG ColumnOf(const RECT& r) {
    return std::max<LONG>(0, (r.left - kColumnLeft) / kColumnPitch);
}

// A control hidden by the page leaves no hole where it stood: in its
// column, a control in sight below it (or the edge of a frame in sight
// around it) stands a row lower than it would with the hidden control's
// row closed, while nothing in sight shares that row.  A radio button's
// hole is told by CheckRadioRows.
// A row of push buttons closes over a hidden button: where a button of the
// row stands right of a hidden one's place, a button in sight covers it.
template <typename Fault> void CheckButtonRowGaps(PageRecord* page, Fault fault) {
    constexpr BYTE kPushButton = 21;
    const std::vector<InSight> shown = ControlsInSight(page);
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& h = page->controls[i];
        if (h.kind != kPushButton || h.hwnd == nullptr || IsWindowVisible(h.hwnd) != 0)
            continue;
        RECT r{};
        GetWindowRect(h.hwnd, &r);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        auto inRow = [&](const InSight& s) {
            return s.record->kind == kPushButton && std::abs(s.place.top - r.top) <= kTouch;
        };
        const bool covered = std::any_of(shown.begin(), shown.end(), [&](const InSight& s) {
            return inRow(s) && s.place.left < r.right - kTouch && s.place.right > r.left + kTouch;
        });
        const auto after = std::find_if(shown.begin(), shown.end(), [&](const InSight& s) {
            return inRow(s) && s.place.left >= r.right - kTouch;
        });
        if (!covered && after != shown.end())
            fault(after->record->controlId, "a gap in its row of buttons, where button " +
                                                std::to_string(h.controlId) + " is hidden");
    }
    // a button of a row inside the form: a hidden control's place before it
    // in its row, and nothing in sight there
    for (const InSight& b : shown) {
        if (b.record->kind != kPushButton && b.record->kind != 24)
            continue;
        const RECT r = PlaceOnPage(page, b.record->hwnd);
        bool before = false;
        WORD hidden = 0;
        for (std::int16_t i = 0; i < page->controlCount; ++i) {
            const ControlRecord& c = page->controls[i];
            if (c.hwnd == nullptr || &c == b.record || c.kind == 4)
                continue;
            const RECT o = PlaceOnPage(page, c.hwnd);
            if (o.right - o.left <= kTouch || o.bottom - o.top <= kTouch ||
                ColumnOf(o) != ColumnOf(r) || o.top >= r.bottom - kTouch ||
                o.bottom <= r.top + kTouch || o.right > r.left + kTouch)
                continue;
            if (IsWindowVisible(c.hwnd) != 0)
                before = true;
            else
                hidden = c.controlId;
        }
        if (!before && hidden != 0)
            fault(b.record->controlId, "a gap before it in its row, where control " +
                                           std::to_string(hidden) + " is hidden");
    }
}

template <typename Fault> void CheckHiddenGaps(PageRecord* page, Fault fault) {
    struct Placed {
        const ControlRecord* record;
        RECT place;
        bool shown;
    };
    std::vector<Placed> all;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr)
            continue;
        const RECT r = PlaceOnPage(page, c.hwnd);
        all.push_back({&c, r, IsWindowVisible(c.hwnd) != 0});
    }
    auto sideBySide = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right;
    };
    for (const Placed& hidden : all) {
        const RECT& h = hidden.place;
        if (hidden.shown || hidden.record->kind == 41 || h.bottom - h.top <= kTouch ||
            h.right - h.left <= kTouch)
            continue;
        bool shared = false; // something in sight on the hidden control's row
        bool below = false;  // something in sight under it, in its column
        for (const Placed& o : all) {
            if (!o.shown || &o == &hidden ||
                (!sideBySide(o.place, h) && ColumnOf(o.place) != ColumnOf(h)))
                continue;
            const bool frame = o.record->kind == 4;
            const bool holds = frame && Holds(o.place, h);
            if (!frame && o.place.top < h.bottom - kTouch && o.place.bottom > h.top + kTouch)
                shared = true;
            // (a frame holding it shows its lower edge under it; a row of
            // push buttons at the page's foot stands where it stands)
            if ((holds && o.place.bottom > h.bottom) ||
                (!holds && o.place.top >= h.bottom - kTouch && ColumnOf(o.place) == ColumnOf(h) &&
                 o.record->kind != 21 && o.record->kind != 24))
                below = true;
        }
        if (!shared && below)
            fault(hidden.record->controlId,
                  "a hole where it is hidden, with controls in sight under it");
    }
}

// Pixels at most between a group frame's lower edge and the foot of the
// lowest control in sight that it holds: its inner margin and less than a
// row (a hidden row left at its foot shows as more).
constexpr LONG kFrameFootGap = 20;

// A group frame ends under the last row in sight that it holds, whatever
// columns it spans: no empty band where hidden rows stood at its foot.
template <typename Fault> void CheckFrameFeet(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& frame : shown) {
        if (frame.record->kind != 4)
            continue;
        LONG lowest = 0;
        for (const InSight& c : shown)
            if (&c != &frame && Holds(frame.place, c.place))
                lowest = std::max(lowest, c.place.bottom);
        if (lowest > 0 && frame.place.bottom - lowest > kFrameFootGap)
            fault(frame.record->controlId, "a frame whose lower edge stands " +
                                               std::to_string(frame.place.bottom - lowest) +
                                               " px under the last row in sight it holds");
    }
}

// The edits of one column, one under the other and ending at the column's
// same edge, start at the same place, and those that start at the same
// place end at the same place: a box narrower than the box under it reads
// as something else.
template <typename Fault> void CheckAlignedEdits(PageRecord* page, Fault fault) {
    std::vector<std::pair<WORD, RECT>> edits;
    for (const InSight& c : ControlsInSight(page))
        if (c.record->kind >= kFirstEditKind && kLabelledKinds.contains(c.record->kind))
            edits.emplace_back(c.record->controlId, PlaceOnPage(page, c.record->hwnd));
    for (const auto& [id, a] : edits) {
        for (const auto& [other, b] : edits) {
            const LONG row = a.bottom - a.top;
            // (a text of several lines under its label is no row's edit)
            if (id == other || ColumnOf(a) != ColumnOf(b) || b.top < a.bottom ||
                b.top - a.bottom > row || std::abs(row - (b.bottom - b.top)) > kTouch)
                continue;
            if (std::abs(a.right - b.right) <= kTouch && std::abs(a.left - b.left) > kTouch)
                fault(a.left > b.left ? id : other,
                      "an edit of another width than edit " +
                          std::to_string(a.left > b.left ? other : id) + " under or over it");
            else if (std::abs(a.left - b.left) <= kTouch && std::abs(a.right - b.right) > kTouch)
                fault(a.right < b.right ? id : other,
                      "an edit shorter than edit " +
                          std::to_string(a.right < b.right ? other : id) + " under or over it");
        }
    }
}

// The boxes (edits and drop-down lists) that stand on the row under their
// check box, in one column, stand indented under it alike.
template <typename Fault> void CheckIndentsUnderChecks(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    std::map<LONG, std::map<LONG, WORD>> indents; // column -> indent -> a box of it
    for (const InSight& check : shown) {
        if (check.record->kind != 22)
            continue;
        const RECT k = PlaceOnPage(page, check.record->hwnd);
        const LONG row = k.bottom - k.top;
        for (const InSight& box : shown) {
            if (!kLabelledKinds.contains(box.record->kind) || box.record->kind == 47)
                continue;
            const RECT b = PlaceOnPage(page, box.record->hwnd);
            if (ColumnOf(b) != ColumnOf(k) || b.top < k.bottom || b.top - k.bottom > row ||
                b.left < k.left - kTouch || b.left >= k.right)
                continue;
            indents[ColumnOf(k)].try_emplace(b.left - k.left, box.record->controlId);
        }
    }
    for (const auto& [column, of] : indents)
        if (of.size() > 1)
            for (auto it = std::next(of.begin()); it != of.end(); ++it)
                fault(of.begin()->second, "indented " + std::to_string(of.begin()->first) +
                                              " px under its check box, box " +
                                              std::to_string(it->second) + " " +
                                              std::to_string(it->first) + " px");
}

// The columns of the form stand side by side from the first: no column
// with nothing in sight stands left of one in sight; and a dialog of its
// own is no wider than its columns by more than half a column (an empty
// strip at its right where no column stands).  Push buttons stand in rows
// across the columns and are left out.
template <typename Fault> void CheckEmptyColumns(PageRecord* page, Fault fault) {
    std::map<LONG, WORD> used; // column -> its first control in sight
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind == 21 || c.record->kind == 24)
            continue;
        const RECT r = PlaceOnPage(page, c.record->hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        for (LONG k = ColumnOf(r); k <= ColumnOf({r.right - kTouch, 0, 0, 0}); ++k)
            used.try_emplace(k, c.record->controlId);
    }
    if (used.empty())
        return;
    const LONG last = used.rbegin()->first;
    for (LONG k = 0; k < last; ++k)
        if (!used.contains(k))
            fault(used.upper_bound(k)->second,
                  "column " + std::to_string(k) + " stands empty left of the column it stands in");
    if ((GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) != 0)
        return;
    RECT client{};
    GetClientRect(page->hwnd, &client);
    const LONG edge = kColumnLeft + (last + 1) * kColumnPitch - kColumnGap;
    if (client.right - edge > kColumnPitch / 2)
        fault(0, "an empty strip of " + std::to_string(client.right - edge) +
                     " px right of its columns");
}

// The row of push buttons at the foot stands under the controls in sight
// above it, as the form puts it: no wider gap between them than a row.
template <typename Fault> void CheckFootGap(PageRecord* page, Fault fault) {
    LONG lowest = 0;
    std::vector<std::pair<WORD, RECT>> buttons;
    for (const InSight& c : ControlsInSight(page)) {
        const RECT r = PlaceOnPage(page, c.record->hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        if (c.record->kind == 21 || c.record->kind == 24)
            buttons.emplace_back(c.record->controlId, r);
        else
            lowest = std::max(lowest, r.bottom);
    }
    WORD first = 0;
    LONG top = INT_MAX;
    for (const auto& [id, r] : buttons)
        if (r.top >= lowest - kTouch && r.top < top) {
            top = r.top;
            first = id;
        }
    if (first != 0 && lowest > 0 && top - lowest > kFootGap)
        fault(first, "the buttons at the foot stand " + std::to_string(top - lowest) +
                         " px under the controls in sight above them");
}

// Pixels of a row of the form (15 dialog units).
constexpr LONG kFormRow = 25;

// The rows of a page that stay together (the stamp's box, its list and the
// buttons that act on it; the paper size, the scaling and the print size
// the arrow points to) stand in one column, no taller than their rows: a
// column that rose into a short one before it took them whole.
template <typename Fault> void CheckRowBlocks(PageRecord* page, Fault fault) {
    for (const RowBlock& block : kRowBlocks) {
        if (block.page != PageOf(*page))
            continue;
        HWND first = GetDlgItem(page->hwnd, ControlId(block.first));
        HWND last = GetDlgItem(page->hwnd, ControlId(block.last));
        if (first == nullptr || last == nullptr || IsWindowVisible(first) == 0 ||
            IsWindowVisible(last) == 0)
            continue;
        const RECT f = PlaceOnPage(page, first);
        const RECT l = PlaceOnPage(page, last);
        if (ColumnOf(f) != ColumnOf(l) || l.top < f.top || l.bottom - f.top > block.rows * kFormRow)
            fault(ControlId(block.last),
                  "stands apart from control " + std::to_string(ControlId(block.first)) +
                      " of its rows: column " + std::to_string(ColumnOf(l)) + " at " +
                      std::to_string(l.top) + " px against column " + std::to_string(ColumnOf(f)) +
                      " at " + std::to_string(f.top) + " px");
    }
}

// A label reads as the setting it names, not as a choice of another
// setting on the same page: its words (but its unit in brackets and its
// colon) are no radio button's caption in sight ("縦 (%):" beside the
// orientation's 縦).
template <typename Fault> void CheckLabelsNotChoices(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    std::set<std::u16string> choices;
    for (const InSight& c : shown)
        if (c.record->kind == 41 && !c.text.empty())
            choices.insert(c.text);
    for (const InSight& label : shown) {
        std::u16string t = label.text;
        if (label.record->kind != 1 || !EndsAsLabel(t))
            continue;
        t.pop_back();
        if (const auto open = t.find_first_of(u"(\uFF08"); open != std::u16string::npos)
            t.erase(open);
        while (!t.empty() && t.back() == u' ')
            t.pop_back();
        if (choices.contains(t))
            fault(label.record->controlId,
                  "the label \"" + Narrow(label.text) + "\" reads as a choice of another setting");
    }
}

// Pixels at most of a small picture beside a row (an icon).
constexpr LONG kIconRoom = 32;

// An icon in sight stands beside the row it pictures: something in sight
// other than an icon or a frame shares its row in its column.  The arrows
// that point from one row to the next stand alone.
const std::set<WORD> kRowArrows = {2426, 2068, 2967, 2018};
template <typename Fault> void CheckLooseIcons(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& icon : shown) {
        const RECT& r = icon.place;
        if (icon.record->kind != 2 || kRowArrows.contains(icon.record->controlId) ||
            r.right - r.left > kIconRoom || r.bottom - r.top > kIconRoom)
            continue;
        const RECT at = PlaceOnPage(page, icon.record->hwnd);
        const bool beside = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (o.record->kind == 2 || o.record->kind == 4 || &o == &icon)
                return false;
            const RECT p = PlaceOnPage(page, o.record->hwnd);
            return ColumnOf(p) == ColumnOf(at) && p.top < at.bottom - kTouch &&
                   p.bottom > at.top + kTouch;
        });
        if (!beside)
            fault(icon.record->controlId, "an icon beside nothing in its row");
    }
}

} // namespace zelp::ui_test::sheet_walk
