// Helpers of the window tests: in-memory dialog templates laid out as
// Windows lays them out, and a recorder of the messages windows see.
#pragma once

#include "platform/kernel/machine.h"
#include "platform/user/window.h"
#include "platform/user/window_script.h"
#include "platform/user/window_template.h"
#include "tests/support/dialog_template_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::window_test {

using namespace zelp::platform;

using test::TemplateBuilder;

// Gives the window tests class ordinals for dialog template items and two helpers for recorded
// messages. A test hands an ordinal to TemplateBuilder in place of a class name; Name turns a
// message number into readable text, and Drawing tells which messages to leave out of a sequence.
constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;
constexpr WORD kListBox = 0x83;
constexpr WORD kScrollBar = 0x84;
constexpr WORD kComboBox = 0x85;

// Messages outside the list still get a distinct text, so a recorded sequence can show them
// without a new entry here.
inline std::string Name(UINT message) {
    switch (message) {
// The # operator takes the argument before it is expanded, so the text is "WM_PAINT" and not its
// number. Listing a message twice would not compile, since the case label would be repeated.
#define ZELP_NAME(m)                                                                               \
    case m:                                                                                        \
        return #m;
        ZELP_NAME(WM_SETFOCUS)
        ZELP_NAME(WM_KILLFOCUS)
        ZELP_NAME(WM_SETTEXT)
        ZELP_NAME(WM_SETCURSOR)
        ZELP_NAME(WM_NCHITTEST)
        ZELP_NAME(WM_MOUSEMOVE)
        ZELP_NAME(WM_LBUTTONDOWN)
        ZELP_NAME(WM_LBUTTONUP)
        ZELP_NAME(WM_RBUTTONDOWN)
        ZELP_NAME(WM_RBUTTONUP)
        ZELP_NAME(WM_CONTEXTMENU)
        ZELP_NAME(WM_CAPTURECHANGED)
        ZELP_NAME(WM_KEYDOWN)
        ZELP_NAME(WM_KEYUP)
        ZELP_NAME(WM_CHAR)
        ZELP_NAME(WM_HELP)
        ZELP_NAME(WM_COMMAND)
        ZELP_NAME(WM_NOTIFY)
        ZELP_NAME(WM_HSCROLL)
        ZELP_NAME(WM_VSCROLL)
        ZELP_NAME(WM_DRAWITEM)
        ZELP_NAME(WM_MEASUREITEM)
        ZELP_NAME(WM_PASTE)
        ZELP_NAME(BM_SETCHECK)
        ZELP_NAME(BM_SETSTATE)
        ZELP_NAME(BM_GETCHECK)
        ZELP_NAME(WM_DESTROY)
        ZELP_NAME(WM_NCDESTROY)
        ZELP_NAME(WM_PAINT)
        ZELP_NAME(WM_INITDIALOG)
        ZELP_NAME(WM_GETDLGCODE)
        ZELP_NAME(EM_SETSEL)
#undef ZELP_NAME
    default:
        // The lambda is called on the spot to format the number: WM_APP + 1 gives "0x8001". Eight
        // hex digits and the terminator fit well within the buffer.
        return "0x" + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%X", message);
            return std::string(b);
        }();
    }
}

// Messages that only drawing brings; left out of recorded sequences.
inline bool Drawing(UINT message) {
    // The range takes in all the WM_CTLCOLOR messages, which have consecutive numbers.
    // WM_GETDLGCODE and WM_ENTERIDLE paint nothing but count as drawing here too, so sequences
    // filtered with this will not show them.
    return message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == WM_GETDLGCODE || message == 0x0121 /* WM_ENTERIDLE */;
}

} // namespace zelp::window_test
