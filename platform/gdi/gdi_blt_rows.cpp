// Raster operations a row at a time: the pattern, source and mask of a row
// are laid out in the target's own pixel format, and the ternary operation
// runs over the row's bytes sixteen at a time (the operation is bitwise, so
// packed pixels of any format need no unpacking).
#include "platform/gdi/gdi_internal.h"

#include <cstring>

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
    RunBytes(p, s, d, n, [&t](auto p, auto s, auto d) {
        auto high = (s & ((d & t.m[7]) | (~d & t.m[6]))) | (~s & ((d & t.m[5]) | (~d & t.m[4])));
        auto low = (s & ((d & t.m[3]) | (~d & t.m[2]))) | (~s & ((d & t.m[1]) | (~d & t.m[0])));
        return (p & high) | (~p & low);
    });
}

RopRow::RopRow(const SURFOBJ* target)
    : target_(target), bits_(BitsPerPixel(target->iBitmapFormat)) {
    for (SURFOBJ* view : {&sourceView_, &patternView_, &maskView_}) {
        *view = *target;
        view->lDelta = 0;
    }
}

void RopRow::Start(LONG y, LONG left, LONG right) {
    y_ = y;
    left_ = left;
    right_ = right;
    const size_t firstBit = static_cast<size_t>(left) * static_cast<size_t>(bits_);
    const size_t endBit = static_cast<size_t>(right) * static_cast<size_t>(bits_);
    first_ = firstBit / 8;
    bytes_ = (endBit + 7) / 8 - first_;
    x0_ = static_cast<LONG>(first_ * 8 / static_cast<size_t>(bits_));
    // The bits of the first and last byte that belong to the row's pixels.
    head_ = static_cast<BYTE>(0xFFu >> (firstBit % 8));
    tail_ = endBit % 8 == 0 ? BYTE{0xFF} : static_cast<BYTE>(0xFFu << (8 - endBit % 8));
    if (buffer_.size() < 5 * bytes_)
        buffer_.resize(5 * bytes_);
    sourceView_.pvScan0 = Source();
    patternView_.pvScan0 = Pattern();
    maskView_.pvScan0 = Mask();
}

void RopRow::PutSourceRow(const SURFOBJ* src, LONG sx, LONG sy, XLATEOBJ* pxlo) {
    // The format is chosen once a row: the row is read into values, each
    // value translated (once a run of one value), and packed.
    const size_t n = static_cast<size_t>(right_ - left_);
    values_.resize(n);
    ULONG* v = values_.data();
    const BYTE* in = RowOf(src, sy);
    switch (src->iBitmapFormat) {
    case BMF_1BPP:
        for (size_t i = 0; i < n; ++i) {
            const size_t x = static_cast<size_t>(sx) + i;
            v[i] = (in[x >> 3] >> (7 - (x & 7))) & 1u;
        }
        break;
    case BMF_4BPP:
        for (size_t i = 0; i < n; ++i) {
            const size_t x = static_cast<size_t>(sx) + i;
            v[i] = (x & 1) ? (in[x >> 1] & 0x0Fu) : (in[x >> 1] >> 4);
        }
        break;
    case BMF_8BPP:
        for (size_t i = 0; i < n; ++i)
            v[i] = in[static_cast<size_t>(sx) + i];
        break;
    case BMF_16BPP:
        for (size_t i = 0; i < n; ++i) {
            const BYTE* at = in + 2 * (static_cast<size_t>(sx) + i);
            v[i] = at[0] | (static_cast<ULONG>(at[1]) << 8);
        }
        break;
    case BMF_24BPP:
        for (size_t i = 0; i < n; ++i) {
            const BYTE* at = in + 3 * (static_cast<size_t>(sx) + i);
            v[i] = at[0] | (static_cast<ULONG>(at[1]) << 8) | (static_cast<ULONG>(at[2]) << 16);
        }
        break;
    default:
        std::memcpy(v, in + 4 * static_cast<size_t>(sx), 4 * n);
        break;
    }
    if (pxlo != nullptr && (pxlo->flXlate & XO_TRIVIAL) == 0) {
        ULONG raw = v[0], translated = XLATEOBJ_iXlate(pxlo, raw);
        for (size_t i = 0; i < n; ++i) {
            if (v[i] != raw)
                raw = v[i], translated = XLATEOBJ_iXlate(pxlo, raw);
            v[i] = translated;
        }
    }
    BYTE* out = Source();
    const size_t at = static_cast<size_t>(left_ - x0_);
    switch (bits_) {
    case 1:
        for (size_t i = 0; i < n; ++i) {
            const size_t x = at + i;
            const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
            out[x >> 3] =
                static_cast<BYTE>((v[i] & 1u) ? (out[x >> 3] | bit) : (out[x >> 3] & ~bit));
        }
        break;
    case 4:
        for (size_t i = 0; i < n; ++i) {
            const size_t x = at + i;
            BYTE& b = out[x >> 1];
            b = (x & 1) ? static_cast<BYTE>((b & 0xF0u) | (v[i] & 0x0Fu))
                        : static_cast<BYTE>((b & 0x0Fu) | ((v[i] & 0x0Fu) << 4));
        }
        break;
    case 8:
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<BYTE>(v[i]);
        break;
    case 16:
        for (size_t i = 0; i < n; ++i)
            out[2 * i] = static_cast<BYTE>(v[i]), out[2 * i + 1] = static_cast<BYTE>(v[i] >> 8);
        break;
    case 24:
        for (size_t i = 0; i < n; ++i) {
            out[3 * i] = static_cast<BYTE>(v[i]);
            out[3 * i + 1] = static_cast<BYTE>(v[i] >> 8);
            out[3 * i + 2] = static_cast<BYTE>(v[i] >> 16);
        }
        break;
    default:
        std::memcpy(out, v, 4 * n);
        break;
    }
}

void RopRow::Finish(BYTE fore, BYTE back, bool masked) {
    BYTE* row = RowOf(target_, y_) + first_;
    BYTE* out = Out();
    std::memcpy(out, row, bytes_);
    RopBytes(fore, Pattern(), Source(), out, bytes_);
    if (masked && back != fore) {
        BYTE* other = Other();
        std::memcpy(other, row, bytes_);
        RopBytes(back, Pattern(), Source(), other, bytes_);
        RopBytes(0xCA, Mask(), out, other, bytes_); // the mask picks fore's result
        out = other;
    }
    if (bytes_ == 1) {
        const BYTE keep = static_cast<BYTE>(head_ & tail_);
        row[0] = static_cast<BYTE>((row[0] & ~keep) | (out[0] & keep));
        return;
    }
    row[0] = static_cast<BYTE>((row[0] & ~head_) | (out[0] & head_));
    std::memcpy(row + 1, out + 1, bytes_ - 2);
    row[bytes_ - 1] = static_cast<BYTE>((row[bytes_ - 1] & ~tail_) | (out[bytes_ - 1] & tail_));
}

} // namespace zelp::platform::gdi
