// Shared state of the window layer: the handle table, the thread queues and
// the hooks between the table, the dialogs, the controls and the script.
#pragma once

#include "platform/user/window.h"
#include "platform/user/window_template.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelp::platform::win {

// Per-class state a standard control keeps beside its window record.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::u16string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first
    RECT rect{};                // in the parent's client coordinates (screen for top level)
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    HFONT font = nullptr;
    bool hasUpdate = false;
    bool erase = false;
    RECT update{};
    bool destroying = false;
    std::uint64_t thread = 0;
    std::map<std::u16string, HANDLE> props;
    std::unique_ptr<ControlState> control;
    // Dialogs.
    bool isDialog = false;
    bool ended = false;
    INT_PTR endResult = 0;
    HWND lastFocus = nullptr;
};

// The control state of a window, made on first use.
template <typename T> T* StateOf(HWND window);

// The table: records stay where they are until their window is destroyed.
std::recursive_mutex& TableLock();
WindowRecord* Find(HWND window);
// The record, or null with ERROR_INVALID_WINDOW_HANDLE.
WindowRecord* Checked(HWND window);
std::vector<HWND> ChildrenOf(HWND window);
std::vector<HWND> TopLevelWindows();
std::uint64_t CurrentThread();

// Calls a window's procedure as SendMessageW does (same thread).
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND to the parent with the control's id and a notification code.
void NotifyParent(HWND control, INT code);
LRESULT NotifyParentNm(HWND control, NMHDR* header);
RECT ScreenRect(HWND window);
// WM_CTLCOLOR* to the parent while a control paints, then the control's
// classic look drawn with the brush and colours the parent answered.
void AskParentColor(HWND control, UINT message, HDC dc);
// The default painting of a window (the common controls' classic look).
void PaintDefault(HWND window, HDC dc);
// A dialog's background: the brush of WM_CTLCOLORDLG or the face colour.
void EraseDialog(HWND dialog, HDC dc);
// Forgets the backing surface of a top-level window that goes away.
void DropSurface(HWND window);
// Hands a modal window the script left with nothing to play to the stall
// hook (window_picture.h) before it closes.
void RunStallHook(HWND dialog);
// Pixels of a control's sunken border on each side (WS_BORDER or
// WS_EX_CLIENTEDGE), 0 without one: its rows stand inside it.
constexpr LONG kSunkenBorder = 2;
LONG BorderInset(HWND control);
// WM_DRAWITEM to the parent of an owner-drawn control, drawn in the
// control's font and inside its border when the control's own DC is used.
void SendDrawItem(HWND control, UINT type, INT item, UINT action, UINT state, HDC dc,
                  const RECT& rect, ULONG_PTR data);
// The item a navigation key moves a list's current item to (-2: not one).
INT NavigationTarget(WPARAM key, INT current, INT count);

// Timers of this thread, and a wait for input posted from other threads.
bool HasTimers();
void WaitForInput(std::chrono::milliseconds limit);

// The thread's virtual clock in milliseconds; it starts at 0 and moves only
// forward: to a due timer when nothing else is queued, or by a script's wait.
std::uint64_t VirtualNow();
void AdvanceClock(std::uint64_t to);
// How far a look at an empty queue may move the clock: 0 while the script has
// input to play, the end of the script's wait during one, else no limit.
std::uint64_t ScriptClockLimit();
// True once nothing but timers has happened for kTimersAloneLimit virtual
// milliseconds: a modal loop with nothing left to play then stalls.
inline constexpr std::uint64_t kTimersAloneLimit = 10 * 60 * 1000;
bool TimersAloneTooLong();

// Window procedures of the built-in classes.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
void RegisterBuiltinClasses();

// Runs the modal loop of a dialog until EndDialog; the script plays at
// every idle point.
INT_PTR RunModalLoop(HWND dialog);
// The innermost modal dialog of this thread, or null.
HWND ActiveModal();

// The script's idle hook: plays its next step when one is pending; false
// when it had nothing to play.
bool ScriptIdle();
// Called when a modal loop is idle and nothing can wake it: the script is
// done or absent.  Closes the dialog with its cancel answer.
void ScriptStalled(HWND dialog);
void LogLine(const std::string& line);
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);
// The words of a script's steps (window_script_reader.cpp): a number, in
// decimal or 0x hex, or a name from one of the tables, in any case.
enum class ScriptWords { Ids, Keys, Scrolls, Answers };
bool ScriptNumber(const std::string& word, long long& value);
bool ScriptLookup(ScriptWords words, const std::string& word, long long& value);
std::string ScriptUpper(std::string s);

// Text stored in list-like controls.
struct ListItem {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

template <typename T> T* StateOf(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return nullptr;
    if (!rec->control)
        rec->control = std::make_unique<T>();
    return dynamic_cast<T*>(rec->control.get());
}

// Selections and scrolling a user makes in the common controls.
bool TreeSelect(HWND tree, HTREEITEM item, UINT action);
bool TabSelect(HWND tab, INT index);
void UserScroll(HWND control, INT code, INT pos);
// The ESB_ bits of a scroll bar's arrows that are off.
UINT ScrollArrowsOff(HWND scrollBar);

// The parts of a scroll bar drawn in a rectangle: its two arrow buttons,
// the track between them and the thumb on it (when the track has room).
struct ScrollBarParts {
    RECT first{}, last{}, track{}, thumb{};
    bool hasThumb = false;
};
ScrollBarParts ScrollBarLayout(const RECT& r, bool vertical, const SCROLLINFO& si);
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled,
                   UINT arrowsOff);
// The scroll bar a list box with WS_VSCROLL draws inside its border when
// it has more rows than show; false when it shows none.
bool ListBarRect(HWND listBox, RECT* bar);

// How a multi-line edit scrolls its text: its lines wrapped in its width,
// how many show, the first shown and a line's height; with WS_VSCROLL and
// more lines than show, the scroll bar inside its border at the right.
struct EditScroll {
    INT lines = 0;
    INT shown = 1;
    INT first = 0;
    LONG lineHeight = 1;
    bool hasBar = false;
    RECT bar{};
    SCROLLINFO info{};
};
EditScroll EditScrollOf(HWND edit);

// A visible child control of a dialog built in code (dialog units).
DialogItemSpec ControlItem(WORD id, const char16_t* className, DWORD style, const char16_t* text,
                           SHORT x, SHORT y, SHORT cx, SHORT cy);
// Makes a (modeless or child) dialog from a read template; null when it
// cannot be made.
HWND CreateDialogFromSpec(HINSTANCE instance, const DialogSpec& spec, HWND owner, DLGPROC proc,
                          LPARAM param);
// Reads the dialog template `name` of a module's resources; false with the
// last error set.
bool ReadModuleDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogSpec& spec);
// Runs a modal dialog from a read template; -1 when it cannot be made.
INT_PTR RunModal(HINSTANCE instance, const DialogSpec& spec, HWND owner, DLGPROC proc,
                 LPARAM param);

// The message box open on this thread, innermost first, or null.
struct MessageBoxInfo {
    HWND dialog = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    DWORD stringId = 0; // the string the interface composed it from (0: none noted)
};
const MessageBoxInfo* OpenMessageBox();

// A user's pick of an item in a combo box's list.
void ComboUserPick(HWND combo, INT index);

// The text the clipboard holds for pasting.
std::u16string& ClipboardText();

// The window state of a thread: focus, capture, the active window, the
// cursor, and the records of windows destroyed while a message to them
// is being delivered.
struct ThreadWindows {
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    POINT cursor{};
    int depth = 0;
    std::vector<std::unique_ptr<WindowRecord>> graveyard;
};

ThreadWindows& Mine();

// The table's key of a class name or atom (folded; the atoms of the dialog
// template classes by their names).
std::u16string ClassKey(LPCWSTR name);
// Whether window is root or lies below it.
bool InSubtree(HWND root, HWND window);

} // namespace zelp::platform::win
