// Scripts of user actions for the window layer, and its log.
//
// A script is UTF-8 text, one step a line; blank lines and lines starting
// with '#' are skipped.  Words are separated by blanks; a word in double
// quotes may hold blanks, with \" \\ and \n (a line break) inside.  A TARGET is a control id
// (decimal, 0x hex, or one of IDOK IDCANCEL IDYES IDNO IDABORT IDRETRY
// IDIGNORE) of the active window (the innermost modal dialog, else the
// thread's last top-level window), a path of ids "ID/ID" down through
// child windows, or "self" for the active window itself.
//
//   click TARGET            left button down and up in the middle
//   rclick TARGET           right button down and up (WM_CONTEXTMENU follows)
//   move TARGET             the mouse moves over the middle
//   select TARGET DATA      the user picks the item whose item data (tab and
//                           tree: parameter) is DATA in a list, combo box,
//                           tab or tree control
//   type TARGET "TEXT"      focus moves to the control, then one key per character
//   key NAME                a key on the focus window: RETURN ESCAPE TAB SPACE
//                           BACK DELETE UP DOWN LEFT RIGHT HOME END PRIOR NEXT F1
//   focus TARGET            the focus moves to the control as with the Tab key
//   scroll TARGET CODE [POS]  a scroll bar or trackbar action: LINEUP LINEDOWN
//                           PAGEUP PAGEDOWN TOP BOTTOM THUMB (with POS)
//   f1 [TARGET]             F1 on the focus window (or TARGET after focusing it)
//   paste TARGET "TEXT"     TEXT on the clipboard, then WM_PASTE to the control
//   answer "FRAGMENT" BUTTON  the open message box, whose text must hold
//                           FRAGMENT, is answered: OK CANCEL YES NO ABORT RETRY IGNORE
//   answer #ID BUTTON       the same for a box composed from string ID (see
//                           NoteMessageBoxStringId)
//   end VALUE               EndDialog(VALUE) on the innermost modal dialog
//   expect TARGET PROPERTY [VALUE]  text, checked, enabled, visible, cursel,
//                           data, count, pos; or focus (no value)
//   dump                    the window tree into the log
//
// The common dialogs are played with the same steps: in a file dialog
// "type 1152 NAME" types a name, "select 1121 N" picks entry N of the folder
// list (0 is the drive root), "select 1136 N" picks file type N (from 1),
// "click IDOK" or "click IDCANCEL" closes it; in a property sheet
// "select 0x3020 N" shows page N (from 0).
//
// The script plays one step at each idle point of the thread: inside every
// modal loop when its queue is empty, and in PumpWindowScript.
#pragma once

#include "platform/user/window.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelp::platform {

struct WindowScriptStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

struct WindowScript {
    std::vector<WindowScriptStep> steps;
};

// The words of one script line as the scripts split them; false with the
// reason in `why` on a bad quote.
ZELP_PLATFORM_API bool SplitWindowScriptLine(std::string_view line, std::vector<std::string>& words,
                                             std::string* why);

// False with "line N: reason" in `why` on the first bad line.
ZELP_PLATFORM_API bool ParseWindowScript(std::string_view text, WindowScript& out,
                                         std::string* why);

// Attaches a script to the calling thread, replacing any other.
ZELP_PLATFORM_API void StartWindowScript(WindowScript script);
ZELP_PLATFORM_API void StopWindowScript();
// Dispatches this thread's messages and plays the script until both are
// exhausted; true when every step played and every expectation held.
ZELP_PLATFORM_API bool PumpWindowScript();
ZELP_PLATFORM_API bool WindowScriptFinished();
// The steps that failed, as "line N: reason".
ZELP_PLATFORM_API std::vector<std::string> WindowScriptFailures();

// The log of this process: message boxes with their answers, beeps, help
// calls, dumps and script failures, one line each.
ZELP_PLATFORM_API std::vector<std::string> WindowLog();
ZELP_PLATFORM_API void ClearWindowLog();
// The lines logged from line `from` on, taken out of the log: a step that
// reports them leaves none for the step it plays inside of.
ZELP_PLATFORM_API std::vector<std::string> TakeWindowLog(std::size_t from);

// The window tree under root (null: every top-level window), one window a
// line, indented two blanks a level.
ZELP_PLATFORM_API std::string DumpWindowTree(HWND root);

ZELP_PLATFORM_API void SetClipboardText(const std::u16string& text);

// The calling thread's virtual clock in milliseconds, on which its timers run.
ZELP_PLATFORM_API std::uint64_t WindowClock();

// The string id the next message box of this thread is composed from, as
// the interface's composer notes it just before MessageBoxW; scripts answer
// the box by it.
ZELP_PLATFORM_API void NoteMessageBoxStringId(DWORD id);

} // namespace zelp::platform
