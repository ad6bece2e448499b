// The bounded formatter of the interface's message texts: a string of the
// resource module is a format whose conversions take the message's inserts
// in order, and the result never runs past its buffer.
#include "uicommon/ui_strings.h"

#include <cstdio>
#include <string>

namespace {

class Output {
  public:
    Output(WCHAR* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    void Put(WCHAR c) {
        if (length_ + 1 < capacity_) {
            buffer_[length_++] = c;
        }
    }
    void Pad(std::size_t n, WCHAR c) {
        for (; n > 0; --n) {
            Put(c);
        }
    }
    std::size_t Finish() {
        buffer_[length_] = 0;
        return length_;
    }

  private:
    WCHAR* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace

std::size_t UiFormatText(WCHAR* buffer, std::size_t capacity, const WCHAR* format,
                         const UiFormatArg* args, std::size_t count) {
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    Output out(buffer, capacity);
    std::size_t next = 0;
    for (const WCHAR* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        const WCHAR* start = p++;
        if (*p == u'%') {
            out.Put(u'%');
            continue;
        }
        bool left = false;
        bool zero = false;
        for (; *p == u'-' || *p == u'0'; ++p) {
            (*p == u'-' ? left : zero) = true;
        }
        std::size_t width = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            width = width < 1000 ? width * 10 + static_cast<std::size_t>(*p - u'0') : width;
        }
        bool isShort = false;
        for (; *p == u'l' || *p == u'h'; ++p) {
            isShort = *p == u'h';
        }
        const WCHAR conversion = *p;
        if (conversion != u's' && conversion != u'S' && conversion != u'd' && conversion != u'i' &&
            conversion != u'u' && conversion != u'x' && conversion != u'X' && conversion != u'c') {
            // Not a conversion: shown as it stands.
            for (const WCHAR* q = start; q <= p && *q != 0; ++q) {
                out.Put(*q);
            }
            if (*p == 0) {
                break;
            }
            continue;
        }
        if (next >= count) {
            continue; // no insert left: nothing shown
        }
        const UiFormatArg& arg = args[next++];
        WCHAR digits[48];
        const WCHAR* text = arg.text;
        if (text == nullptr && conversion == u'c') {
            digits[0] = static_cast<WCHAR>(arg.number);
            digits[1] = 0;
            text = digits;
        } else if (text == nullptr) {
            char narrow[48];
            long long v = arg.number;
            if (isShort) {
                v = conversion == u'd' || conversion == u'i' ? static_cast<short>(v)
                                                             : static_cast<unsigned short>(v);
            }
            if (conversion == u'u') {
                std::snprintf(narrow, sizeof narrow, "%llu",
                              static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
            } else if (conversion == u'x' || conversion == u'X') {
                std::snprintf(narrow, sizeof narrow, conversion == u'x' ? "%llx" : "%llX",
                              static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
            } else {
                std::snprintf(narrow, sizeof narrow, "%lld", v);
            }
            std::size_t i = 0;
            for (; narrow[i] != 0; ++i) {
                digits[i] = static_cast<WCHAR>(narrow[i]);
            }
            digits[i] = 0;
            text = digits;
        }
        const std::size_t length = std::char_traits<WCHAR>::length(text);
        const std::size_t pad = width > length ? width - length : 0;
        if (!left) {
            const bool zeros = zero && text == digits && conversion != u'c';
            if (zeros && text[0] == u'-') {
                out.Put(u'-');
                ++text;
            }
            out.Pad(pad, zeros ? u'0' : u' ');
        }
        for (; *text != 0; ++text) {
            out.Put(*text);
        }
        if (left) {
            out.Pad(pad, u' ');
        }
    }
    return out.Finish();
}
