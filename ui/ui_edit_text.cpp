// Text edits: a free text bound to a text item, limited to what the item
// holds in the system code page (a character typed that the code page
// cannot hold is not taken), trimmed when the edit loses the focus and
// written at every keystroke.  Multi-line edits store line breaks as a
// backslash and "n".

#include "settings/text_convert.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_numeric_option.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_kind_data.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr INT kCappedLimit = 260;
constexpr std::uint32_t kControlCapLimit = 0x00400000;
constexpr std::uint32_t kControlKeepBlanks = 0x00800000;
constexpr WORD kPasswordModifier = 0x100;

bool IsMultiLine(HWND window) {
    return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & ES_MULTILINE) != 0;
}

std::u16string WindowText(HWND window, INT capacity) {
    std::vector<WCHAR> buffer(static_cast<std::size_t>(std::max(capacity, 1)), 0);
    GetWindowTextW(window, buffer.data(), static_cast<INT>(buffer.size()));
    return std::u16string(buffer.data());
}

// Carriage return + line feed to backslash + "n", and back.
std::u16string BreaksToEscapes(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += u"\\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
std::u16string EscapesToBreaks(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u"\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::u16string ItemText(SettingContext* ctx, const ItemRecord* item) {
    // Room for the item's whole value, whatever its code.
    std::vector<WCHAR> buffer(std::max<std::size_t>(UiItemSize(item) + 2, kUiTextChars), 0);
    StgGetItemText(ctx, item, buffer.data());
    return std::u16string(buffer.data());
}

// The longest start of the text that fits in size - 1 bytes of the system
// code page (a character that does not fit is left out whole).
std::u16string CutToAnsiBytes(const std::u16string& text, INT size) {
    if (size <= 1)
        return {};
    std::vector<char> ansi(static_cast<std::size_t>(size), 0);
    StgWideToAnsi(ansi.data(), text.c_str(), size);
    std::vector<WCHAR> back(text.size() + 1, 0);
    StgAnsiToWide(back.data(), ansi.data(), static_cast<INT>(back.size()));
    std::size_t kept = std::u16string(back.data()).size();
    kept = std::min(kept, text.size());
    // The characters themselves stay: a character of the text that the code
    // page lacks is counted, not replaced.
    if (kept > 0 && kept < text.size() && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF)
        --kept;
    return text.substr(0, kept);
}

// What a text item holds: size - 1 bytes of the system code page, of
// characters that code page holds (another would be stored as a question
// mark, and two texts as one), and for a UTF-16 item no more than
// size / 2 - 1 characters.
struct ItemRoom {
    INT size;
    bool wide;
    bool Holds(const std::u16string& text) const {
        if (wide && size >= 2 && text.size() > static_cast<std::size_t>(size / 2 - 1))
            return false;
        if (!wide && StgMeasureAnsi(text.c_str()).lost != 0)
            return false;
        return CutToAnsiBytes(text, size) == text;
    }
    std::u16string Cut(const std::u16string& text) const {
        std::u16string cut = CutToAnsiBytes(text, size);
        if (wide && size >= 2 && cut.size() > static_cast<std::size_t>(size / 2 - 1))
            cut.resize(static_cast<std::size_t>(size / 2 - 1));
        return cut;
    }
};

struct EditRepair {
    std::u16string text;
    WPARAM caret;
};

// An edit that took more than its item holds (typed or pasted text): the
// text before and after the change stays, of the text put in only the
// start that fits is kept, and the caret stands right after it, where the
// user left it.  A full edit therefore takes nothing and keeps its caret.
EditRepair KeepWhatFits(const std::u16string& before, const std::u16string& after,
                        const ItemRoom& room) {
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::u16string start = after.substr(0, head);
    const std::u16string end = after.substr(after.size() - tail);
    std::u16string put = after.substr(head, after.size() - head - tail);
    while (!put.empty() && !room.Holds(start + put + end)) {
        put.pop_back();
        if (!put.empty() && put.back() >= 0xD800 && put.back() <= 0xDBFF)
            put.pop_back();
    }
    if (!room.Holds(start + put + end)) {
        std::u16string cut = room.Cut(after);
        return {cut, cut.size()};
    }
    return {start + put + end, head + put.size()};
}

// A text edit bound to a number that the description gives a numeric range
// (the page table gives a few numeric settings a text edit with an up-down
// beside it) shows and takes the number as a numeric edit does: a number
// has no text of its own.
bool BindsNumber(ControlRecord* control) {
    if (control->item == nullptr || !UiHasStorage(control->item))
        return false;
    const DWORD type = UiItemType(control->item);
    NumericRecord option{};
    return (StgIsIntegerType(type) || StgIsBitType(type)) && UiNumericOption(control, &option);
}

} // namespace

LRESULT UiFillTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    if (BindsNumber(control))
        return UiFillNumericEdit(ctx, page, control);
    StringRecord option{};
    if (UiStringOption(control, &option)) {
        INT limit = option.maxLength;
        if (limit > kCappedLimit && (control->flags & kControlCapLimit) != 0)
            limit = kCappedLimit;
        SendMessageW(control->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        if (option.modifier == kPasswordModifier &&
            SendMessageW(control->hwnd, EM_GETPASSWORDCHAR, 0, 0) != u'*')
            SendMessageW(control->hwnd, EM_SETPASSWORDCHAR, u'*', 0);
        return 0;
    }
    const DWORD size = UiItemSize(control->item);
    const DWORD limit = StgIsWideType(UiItemType(control->item)) ? size / 2 - 1 : size - 1;
    SendMessageW(control->hwnd, EM_LIMITTEXT, limit, 0);
    return 0;
}

LRESULT UiRefreshTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->hwnd == nullptr || UiGetControlExtra(control, kKindDataList) != nullptr)
        return 0;
    if (BindsNumber(control))
        return UiRefreshNumericEdit(ctx, page, control);
    const std::u16string now = WindowText(control->hwnd, kUiTextChars);
    std::u16string next = UiHasStorage(control->item) ? ItemText(ctx, control->item) : now;
    if (IsMultiLine(control->hwnd))
        next = EscapesToBreaks(next);
    if (next.size() > kUiTextChars - 1)
        next.resize(kUiTextChars - 1);
    if (next != now)
        SetWindowTextW(control->hwnd, next.c_str());
    return 0;
}

LRESULT UiTextEditCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          WPARAM wParam, LPARAM lParam) {
    if (!UiHasStorage(control->item))
        return 0;
    if (BindsNumber(control))
        return UiNumericEditCommand(ctx, page, control, wParam, lParam);
    const WORD code = UiGetNotifyCode(wParam, lParam);
    const DWORD size = UiItemSize(control->item);
    const bool multiLine = IsMultiLine(control->hwnd);
    if (code == EN_KILLFOCUS) {
        std::u16string text =
            WindowText(control->hwnd, std::min<INT>(static_cast<INT>(size) + 1, kUiTextChars));
        if (multiLine)
            text = BreaksToEscapes(text);
        if ((control->flags & kControlKeepBlanks) == 0) {
            const std::size_t first = text.find_first_not_of(u' ');
            const std::size_t last = text.find_last_not_of(u' ');
            const std::u16string trimmed = first == std::u16string::npos
                                               ? std::u16string()
                                               : text.substr(first, last - first + 1);
            if (trimmed.size() != text.size()) {
                StgSetItemText(ctx, control->item, trimmed.c_str());
                SetWindowTextW(control->hwnd,
                               (multiLine ? EscapesToBreaks(trimmed) : trimmed).c_str());
            }
        }
        return 0;
    }
    if (code != EN_CHANGE && code != EN_UPDATE)
        return 0;
    std::u16string text = WindowText(control->hwnd, kUiTextChars);
    if (multiLine)
        text = BreaksToEscapes(text);
    const std::u16string stored = ItemText(ctx, control->item);
    const ItemRoom room{static_cast<INT>(size), StgIsWideType(UiItemType(control->item))};
    if (!room.Holds(text)) {
        const EditRepair repair = KeepWhatFits(stored, text, room);
        text = repair.text;
        SetWindowTextW(control->hwnd, (multiLine ? EscapesToBreaks(text) : text).c_str());
        SendMessageW(control->hwnd, EM_SETSEL, repair.caret, static_cast<LPARAM>(repair.caret));
    }
    if (text != stored)
        StgSetItemText(ctx, control->item, text.c_str());
    return 1;
}
