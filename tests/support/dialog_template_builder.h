// Builds in-memory dialog templates as Windows lays them out, for the tests
// and benchmarks of the window layer.
#pragma once

#include "platform/user/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace zelp::test {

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

} // namespace zelp::test
