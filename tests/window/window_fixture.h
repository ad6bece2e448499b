// Helpers of the window tests: in-memory dialog templates laid out as
// Windows lays them out, and a recorder of the messages windows see.
#pragma once

#include "platform/machine.h"
#include "platform/window.h"
#include "platform/window_script.h"
#include "platform/window_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::window_test {

using namespace zelp::platform;

// Builds a classic DLGTEMPLATE: header, menu, class, title, font, then
// DWORD-aligned items with an ordinal class, a text title and no data.
class TemplateBuilder {
  public:
    TemplateBuilder(DWORD style, std::u16string title, SHORT cx = 200, SHORT cy = 120) {
        Put<DWORD>(style | DS_SETFONT);
        Put<DWORD>(0);
        countAt_ = bytes_.size();
        Put<WORD>(0);
        Put<SHORT>(0);
        Put<SHORT>(0);
        Put<SHORT>(cx);
        Put<SHORT>(cy);
        Put<WORD>(0); // no menu
        Put<WORD>(0); // the dialog class
        Text(title);
        Put<WORD>(8);
        Text(u"MS Shell Dlg");
    }

    TemplateBuilder& Item(WORD atom, WORD id, DWORD style, std::u16string title, SHORT x, SHORT y,
                          SHORT cx = 50, SHORT cy = 14) {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        Put<DWORD>(style | WS_CHILD | WS_VISIBLE);
        Put<DWORD>(0);
        Put<SHORT>(x);
        Put<SHORT>(y);
        Put<SHORT>(cx);
        Put<SHORT>(cy);
        Put<WORD>(id);
        Put<WORD>(0xFFFF);
        Put<WORD>(atom);
        Text(title);
        Put<WORD>(0);
        WORD count = 0;
        std::memcpy(&count, bytes_.data() + countAt_, 2);
        ++count;
        std::memcpy(bytes_.data() + countAt_, &count, 2);
        return *this;
    }

    const std::vector<BYTE>& Bytes() const { return bytes_; }
    LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

  private:
    template <typename T> void Put(T v) {
        size_t at = bytes_.size();
        bytes_.resize(at + sizeof v);
        std::memcpy(bytes_.data() + at, &v, sizeof v);
    }
    void Text(const std::u16string& s) {
        for (char16_t c : s)
            Put<WORD>(c);
        Put<WORD>(0);
    }
    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
};

constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;
constexpr WORD kListBox = 0x83;
constexpr WORD kScrollBar = 0x84;
constexpr WORD kComboBox = 0x85;

inline std::string Name(UINT message) {
    switch (message) {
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
        return "0x" + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%X", message);
            return std::string(b);
        }();
    }
}

// Messages that only drawing brings; left out of recorded sequences.
inline bool Drawing(UINT message) {
    return message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == WM_GETDLGCODE || message == 0x0121 /* WM_ENTERIDLE */;
}

} // namespace zelp::window_test
