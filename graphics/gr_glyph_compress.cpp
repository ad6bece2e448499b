// Run-length compression of glyph bitmaps.  A run is a control byte (bit 7:
// a repeat run; bits 6-3: zero bytes before the run, 15 and more with an
// extension; bits 2-0: the length code, 7 and more with an extension), the
// extensions (bytes of 255 ended by one below 255, added up), and the data:
// one byte repeated code + 2 times, or code + 1 literal bytes.  Zero bytes
// live only in the zero counts; trailing zeros are not written.
#include "graphics/gr_glyph.h"

#include <cstdint>

namespace {

constexpr ULONG kFieldMax = 15; // zero count held in the control byte
constexpr ULONG kCodeMax = 7;   // length code held in the control byte

class Writer {
  public:
    Writer(BYTE* d, ULONG capacity) : d_(d), capacity_(capacity) {}
    bool Put(BYTE b) {
        if (used_ >= capacity_) {
            return false;
        }
        d_[used_++] = b;
        return true;
    }
    bool Extension(ULONG v) {
        for (; v >= 255; v -= 255) {
            if (!Put(255)) {
                return false;
            }
        }
        return Put(static_cast<BYTE>(v));
    }
    bool Room(ULONG n) const { return capacity_ - used_ >= n; }
    BYTE* At() { return d_ + used_; }
    void Skip(ULONG n) { used_ += n; }
    ULONG Used() const { return used_; }

  private:
    BYTE* d_;
    ULONG capacity_;
    ULONG used_ = 0;
};

// The end of a literal run that starts at start (a non-zero byte).
ULONG LiteralEnd(const BYTE* s, ULONG n, ULONG start) {
    ULONG q = start; // where the candidate byte's run begins
    ULONG j = 0;     // its repeats so far
    ULONG e = start + 1;
    for (; e < n; ++e) {
        const BYTE c = s[e];
        if (c == 0) {
            return j == 2 ? q : e;
        }
        if (c == s[q]) {
            if (++j == 3) {
                return q;
            }
        } else {
            q = e;
            j = 0;
        }
    }
    return e;
}

} // namespace

LONG GrPackGlyph(const BYTE* s, ULONG n, BYTE* d, ULONG capacity) {
    Writer out(d, capacity);
    ULONG i = 0;
    for (;;) {
        ULONG zeros = 0;
        while (i < n && s[i] == 0) {
            ++zeros;
            ++i;
        }
        if (i >= n) {
            return static_cast<LONG>(out.Used());
        }
        const BYTE b = s[i];
        ULONG k = 0;
        while (i + 1 + k < n && s[i + 1 + k] == b) {
            ++k;
        }
        const bool repeat = k >= 2;
        const ULONG length = repeat ? k + 1 : LiteralEnd(s, n, i) - i;
        const ULONG code = repeat ? length - 2 : length - 1;
        BYTE control = repeat ? 0x80 : 0;
        control |= static_cast<BYTE>((zeros < kFieldMax ? zeros : kFieldMax) << 3);
        control |= static_cast<BYTE>(code < kCodeMax ? code : kCodeMax);
        if (!out.Put(control) || (zeros >= kFieldMax && !out.Extension(zeros - kFieldMax)) ||
            (code >= kCodeMax && !out.Extension(code - kCodeMax))) {
            return -1;
        }
        if (repeat) {
            if (!out.Put(b)) {
                return -1;
            }
        } else {
            if (!out.Room(length)) {
                return -1;
            }
            for (ULONG t = 0; t < length; ++t) {
                out.At()[t] = s[i + t];
            }
            out.Skip(length);
        }
        i += length;
    }
}

ULONG GrPackGlyphChecked(Pdev*, const BYTE* bits, BYTE* destination, ULONG capacity, ULONG rows,
                         ULONG bytesPerRow) {
    const std::uint64_t length = std::uint64_t{rows} * bytesPerRow;
    if (length > 0xFFFFFFFFu) {
        return 0;
    }
    const LONG packed = GrPackGlyph(bits, static_cast<ULONG>(length), destination, capacity);
    return packed < 0 ? 0 : static_cast<ULONG>(packed);
}
