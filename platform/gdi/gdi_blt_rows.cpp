// Raster operations a row at a time: the pattern, source and mask of a row
// are laid out in the target's own pixel format, and the ternary operation
// runs over the row's bytes sixteen at a time (the operation is bitwise, so
// packed pixels of any format need no unpacking).
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace zelp::platform::gdi {
namespace {

using Word = std::uint64_t;
// Sixteen bytes at once; the compiler uses the target's vector registers.
using Vector = Word __attribute__((vector_size(16)));
constexpr size_t kVectorBytes = sizeof(Vector);

// d = op(p, s, d) over n bytes.  op takes vectors and bytes alike.
template <class Op> void RunBytes(const BYTE* p, const BYTE* s, BYTE* d, size_t n, Op op) {
    size_t i = 0;
    for (; i + kVectorBytes <= n; i += kVectorBytes) {
        Vector vp, vs, vd;
        std::memcpy(&vp, p + i, kVectorBytes);
        std::memcpy(&vs, s + i, kVectorBytes);
        std::memcpy(&vd, d + i, kVectorBytes);
        vd = op(vp, vs, vd);
        std::memcpy(d + i, &vd, kVectorBytes);
    }
    for (; i < n; ++i)
        d[i] = static_cast<BYTE>(op(Word{p[i]}, Word{s[i]}, Word{d[i]}));
}

// The 8 bits of a ternary code as all-zero or all-one words: the result for
// pattern, source and target bits (P << 2 | S << 1 | D).
struct Minterms {
    explicit Minterms(BYTE rop) {
        for (int i = 0; i < 8; ++i)
            m[i] = ((rop >> i) & 1u) != 0 ? ~Word{0} : Word{0};
    }
    Word m[8];
};

// A ternary code on whole words: the minterms chosen by the pattern, then
// the source, then the target.
template <class V> V Ternary(const Minterms& t, V p, V s, V d) {
    V high = (s & ((d & t.m[7]) | (~d & t.m[6]))) | (~s & ((d & t.m[5]) | (~d & t.m[4])));
    V low = (s & ((d & t.m[3]) | (~d & t.m[2]))) | (~s & ((d & t.m[1]) | (~d & t.m[0])));
    return (p & high) | (~p & low);
}

} // namespace

void RopBytes(BYTE rop, const BYTE* p, const BYTE* s, BYTE* d, size_t n) {
    // The operations drawing uses most get their own loops; every other
    // code is taken apart on the pattern, then the source, then the target.
    switch (rop) {
    case 0xAA:
        return;
    case 0x00:
        return std::memset(d, 0, n), void();
    case 0xFF:
        return std::memset(d, 0xFF, n), void();
    case 0xCC:
        return std::memmove(d, s, n), void();
    case 0xF0:
        return std::memmove(d, p, n), void();
    case 0x33:
        return RunBytes(p, s, d, n, [](auto, auto s, auto) { return ~s; });
    case 0x0F:
        return RunBytes(p, s, d, n, [](auto p, auto, auto) { return ~p; });
    case 0x55:
        return RunBytes(p, s, d, n, [](auto, auto, auto d) { return ~d; });
    case 0x66:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return s ^ d; });
    case 0x88:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return s & d; });
    case 0xEE:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return s | d; });
    case 0x22:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return ~s & d; });
    case 0x44:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return s & ~d; });
    case 0x11:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return ~(s | d); });
    case 0xBB:
        return RunBytes(p, s, d, n, [](auto, auto s, auto d) { return ~s | d; });
    case 0x5A:
        return RunBytes(p, s, d, n, [](auto p, auto, auto d) { return p ^ d; });
    case 0xA0:
        return RunBytes(p, s, d, n, [](auto p, auto, auto d) { return p & d; });
    case 0xFA:
        return RunBytes(p, s, d, n, [](auto p, auto, auto d) { return p | d; });
    case 0xC0:
        return RunBytes(p, s, d, n, [](auto p, auto s, auto) { return p & s; });
    case 0xB8:
        return RunBytes(p, s, d, n, [](auto p, auto s, auto d) { return (p & ~s) | (d & s); });
    case 0xE2:
        return RunBytes(p, s, d, n, [](auto p, auto s, auto d) { return (d & ~s) | (p & s); });
    case 0xCA:
        return RunBytes(p, s, d, n, [](auto p, auto s, auto d) { return (p & s) | (~p & d); });
    default:
        break;
    }
    const Minterms t(rop);
    RunBytes(p, s, d, n, [&t](auto p, auto s, auto d) { return Ternary(t, p, s, d); });
}

namespace {

// d = op(m, p, s, d) over n bytes, like RunBytes.
template <class Op>
void RunBytes4(const BYTE* m, const BYTE* p, const BYTE* s, BYTE* d, size_t n, Op op) {
    size_t i = 0;
    for (; i + kVectorBytes <= n; i += kVectorBytes) {
        Vector vm, vp, vs, vd;
        std::memcpy(&vm, m + i, kVectorBytes);
        std::memcpy(&vp, p + i, kVectorBytes);
        std::memcpy(&vs, s + i, kVectorBytes);
        std::memcpy(&vd, d + i, kVectorBytes);
        vd = op(vm, vp, vs, vd);
        std::memcpy(d + i, &vd, kVectorBytes);
    }
    for (; i < n; ++i)
        d[i] = static_cast<BYTE>(op(Word{m[i]}, Word{p[i]}, Word{s[i]}, Word{d[i]}));
}

// Pixels of a format read from and written to packed rows.
template <int Bits> inline ULONG ReadPixel(const BYTE* in, size_t x) {
    if constexpr (Bits == 1) {
        return (in[x >> 3] >> (7 - (x & 7))) & 1u;
    } else if constexpr (Bits == 4) {
        return (x & 1) ? (in[x >> 1] & 0x0Fu) : (in[x >> 1] >> 4);
    } else if constexpr (Bits == 8) {
        return in[x];
    } else if constexpr (Bits == 16) {
        return in[2 * x] | (static_cast<ULONG>(in[2 * x + 1]) << 8);
    } else if constexpr (Bits == 24) {
        return in[3 * x] | (static_cast<ULONG>(in[3 * x + 1]) << 8) |
               (static_cast<ULONG>(in[3 * x + 2]) << 16);
    } else {
        ULONG v;
        std::memcpy(&v, in + 4 * x, 4);
        return v;
    }
}

template <int Bits> inline void WritePixel(BYTE* out, size_t x, ULONG v) {
    if constexpr (Bits == 1) {
        const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
        out[x >> 3] = static_cast<BYTE>((v & 1u) ? (out[x >> 3] | bit) : (out[x >> 3] & ~bit));
    } else if constexpr (Bits == 4) {
        BYTE& b = out[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0u) | (v & 0x0Fu))
                    : static_cast<BYTE>((b & 0x0Fu) | ((v & 0x0Fu) << 4));
    } else if constexpr (Bits == 8) {
        out[x] = static_cast<BYTE>(v);
    } else if constexpr (Bits == 16) {
        out[2 * x] = static_cast<BYTE>(v), out[2 * x + 1] = static_cast<BYTE>(v >> 8);
    } else if constexpr (Bits == 24) {
        out[3 * x] = static_cast<BYTE>(v);
        out[3 * x + 1] = static_cast<BYTE>(v >> 8);
        out[3 * x + 2] = static_cast<BYTE>(v >> 16);
    } else {
        std::memcpy(out + 4 * x, &v, 4);
    }
}

// Calls f with the bits of a pixel format as a constant.
template <class F> void WithBits(int bits, F f) {
    switch (bits) {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 4:
        return f(std::integral_constant<int, 4>{});
    case 8:
        return f(std::integral_constant<int, 8>{});
    case 16:
        return f(std::integral_constant<int, 16>{});
    case 24:
        return f(std::integral_constant<int, 24>{});
    default:
        return f(std::integral_constant<int, 32>{});
    }
}

// n pixels of in from pixel sx on, each mapped, packed into out from pixel at on.
template <int From, int To, class Map>
void ConvertRow(const BYTE* in, size_t sx, BYTE* out, size_t at, size_t n, Map map) {
    for (size_t i = 0; i < n; ++i)
        WritePixel<To>(out, at + i, map(ReadPixel<From>(in, sx + i)));
}

// 4-bit indices to 32-bit pixels through a table, a byte (two pixels) at a time.
void IndicesToWords(const BYTE* in, size_t sx, BYTE* out, size_t n, const ULONG* table) {
    size_t i = 0;
    auto put = [out](size_t at, ULONG v) { std::memcpy(out + 4 * at, &v, 4); };
    if (n != 0 && (sx & 1) != 0)
        put(0, table[in[sx >> 1] & 0x0Fu]), i = 1;
    const BYTE* bytes = in + ((sx + i) >> 1);
    for (; i + 1 < n; i += 2, ++bytes)
        put(i, table[*bytes >> 4]), put(i + 1, table[*bytes & 0x0Fu]);
    if (i < n)
        put(i, table[*bytes >> 4]);
}

} // namespace

void RopBytesMasked(BYTE fore, BYTE back, const BYTE* m, const BYTE* p, const BYTE* s, BYTE* d,
                    size_t n) {
    if (fore == back)
        return RopBytes(fore, p, s, d, n);
    if (back == 0xAA && fore == 0xCC) // the source where the mask is set
        return RunBytes4(m, p, s, d, n,
                         [](auto m, auto, auto s, auto d) { return (m & s) | (~m & d); });
    const Minterms f(fore), b(back);
    RunBytes4(m, p, s, d, n, [&f, &b](auto m, auto p, auto s, auto d) {
        return (m & Ternary(f, p, s, d)) | (~m & Ternary(b, p, s, d));
    });
}

RopRow::RopRow(const SURFOBJ* target)
    : target_(target), bits_(GdiFormatBits(target->iBitmapFormat)) {
    for (SURFOBJ* view : {&sourceView_, &patternView_, &maskView_}) {
        *view = *target;
        view->lDelta = 0;
    }
}

void RopRow::Start(LONG y, LONG left, LONG right) {
    y_ = y;
    left_ = left;
    right_ = right;
    source_ = nullptr;
    mask_ = nullptr;
    const size_t firstBit = static_cast<size_t>(left) * static_cast<size_t>(bits_);
    const size_t endBit = static_cast<size_t>(right) * static_cast<size_t>(bits_);
    first_ = firstBit / 8;
    bytes_ = (endBit + 7) / 8 - first_;
    x0_ = static_cast<LONG>(first_ * 8 / static_cast<size_t>(bits_));
    // The bits of the first and last byte that belong to the row's pixels.
    head_ = static_cast<BYTE>(0xFFu >> (firstBit % 8));
    tail_ = endBit % 8 == 0 ? BYTE{0xFF} : static_cast<BYTE>(0xFFu << (8 - endBit % 8));
    if (buffer_.size() < 3 * bytes_)
        buffer_.resize(3 * bytes_);
    sourceView_.pvScan0 = Source();
    patternView_.pvScan0 = Pattern();
    maskView_.pvScan0 = Mask();
}

void RopRow::FillPattern(ULONG v) {
    BYTE* out = Pattern();
    switch (bits_) {
    case 1:
        std::memset(out, (v & 1u) ? 0xFF : 0x00, bytes_);
        return;
    case 4:
        std::memset(out, static_cast<int>((v & 0x0Fu) * 0x11u), bytes_);
        return;
    case 8:
        std::memset(out, static_cast<int>(v & 0xFFu), bytes_);
        return;
    default:
        break;
    }
    // Byte 0 starts a pixel: the pixel's bytes repeat over the row.
    const size_t size = static_cast<size_t>(bits_) / 8;
    BYTE pixel[4];
    std::memcpy(pixel, &v, 4);
    for (size_t i = 0; i < bytes_ && i < size; ++i)
        out[i] = pixel[i];
    for (size_t done = size; done < bytes_; done *= 2)
        std::memcpy(out + done, out, std::min(done, bytes_ - done));
}

const ULONG* RopRow::IndexTable(XLATEOBJ* pxlo, int bits) {
    const size_t count = size_t{1} << bits;
    if ((pxlo->flXlate & XO_TABLE) != 0 && pxlo->pulXlate != nullptr && pxlo->cEntries >= count)
        return pxlo->pulXlate;
    if (tableXlate_ != pxlo || tableBits_ != bits) {
        table_.resize(count);
        for (size_t i = 0; i < count; ++i)
            table_[i] = XLATEOBJ_iXlate(pxlo, static_cast<ULONG>(i));
        tableXlate_ = pxlo;
        tableBits_ = bits;
    }
    return table_.data();
}

void RopRow::PutSourceRow(const SURFOBJ* src, LONG sx, LONG sy, XLATEOBJ* pxlo) {
    // Each pixel is read, translated (an indexed source through a table of
    // all its values, a direct one once a run of one value) and packed.
    const size_t n = static_cast<size_t>(right_ - left_);
    if (n == 0)
        return;
    const BYTE* in = RowOf(src, sy);
    BYTE* out = Source();
    const size_t at = static_cast<size_t>(left_ - x0_);
    const size_t from = static_cast<size_t>(sx);
    const int sourceBits = GdiFormatBits(src->iBitmapFormat);
    const bool translate = pxlo != nullptr && (pxlo->flXlate & XO_TRIVIAL) == 0;
    const ULONG* table = translate && sourceBits <= 8 ? IndexTable(pxlo, sourceBits) : nullptr;
    WithBits(sourceBits, [&](auto fromBits) {
        WithBits(bits_, [&](auto toBits) {
            constexpr int kFrom = decltype(fromBits)::value, kTo = decltype(toBits)::value;
            if (!translate) {
                ConvertRow<kFrom, kTo>(in, from, out, at, n, [](ULONG v) { return v; });
            } else if (table != nullptr) {
                if constexpr (kFrom == 4 && kTo == 32)
                    IndicesToWords(in, from, out + 4 * at, n, table);
                else
                    ConvertRow<kFrom, kTo>(in, from, out, at, n,
                                           [table](ULONG v) { return table[v]; });
            } else {
                ULONG raw = ReadPixel<kFrom>(in, from);
                ULONG translated = XLATEOBJ_iXlate(pxlo, raw);
                ConvertRow<kFrom, kTo>(in, from, out, at, n, [&](ULONG v) {
                    if (v != raw)
                        raw = v, translated = XLATEOBJ_iXlate(pxlo, v);
                    return translated;
                });
            }
        });
    });
}

void RopRow::Finish(BYTE fore, BYTE back, bool masked) {
    BYTE* row = RowOf(target_, y_) + first_;
    const BYTE* source = source_ != nullptr ? source_ : Source();
    const BYTE* mask = mask_ != nullptr ? mask_ : Mask();
    // The pixels of other rows' operations in the first and last byte.
    const BYTE first = row[0], last = row[bytes_ - 1];
    if (masked)
        RopBytesMasked(fore, back, mask, Pattern(), source, row, bytes_);
    else
        RopBytes(fore, Pattern(), source, row, bytes_);
    if (bytes_ == 1) {
        const BYTE keep = static_cast<BYTE>(head_ & tail_);
        row[0] = static_cast<BYTE>((first & ~keep) | (row[0] & keep));
        return;
    }
    row[0] = static_cast<BYTE>((first & ~head_) | (row[0] & head_));
    row[bytes_ - 1] = static_cast<BYTE>((last & ~tail_) | (row[bytes_ - 1] & tail_));
}

} // namespace zelp::platform::gdi
