// The pen: GDI's line attributes realized as a width, a 32-bit dash mask
// with its unit and start offset, a cap and a join, and the pen records the
// device still lacks on this page.
#include "graphics/gr_path.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"

#include <cmath>
#include <cstdint>

namespace {

// Read as a LONG this is -1, which a mean of two magnitudes cannot give, so it stands apart from a
// computed 1.0, which is 256.
constexpr DWORD kIdentityScale = 0xFFFFFFFF;
// Miter limits are held in 256ths: 10.0 * 256 = 2560 = 0xA00.
constexpr DWORD kDefaultMiterLimit = 0xA00; // 10.0

// A float truncated toward zero, held inside the range of a LONG (NaN: 0).
LONG Truncate(float value) {
    // NaN is the one value unequal to itself. Both range tests below are false for it, so it has
    // to be caught before the cast, which is undefined for NaN.
    if (!(value == value)) {
        return 0;
    }
    // As a float this constant rounds up to 2147483648, so the test must include equality: that
    // value no longer fits a LONG.
    if (value >= 2147483647.0f) {
        return 0x7FFFFFFF;
    }
    if (value <= -2147483648.0f) {
        return static_cast<LONG>(-0x7FFFFFFF - 1);
    }
    return static_cast<LONG>(value);
}

// Lengths of the dash pattern in a pool array of n + 1 entries.
struct Lengths {
    Pdev* pdev;
    std::uint32_t* values = nullptr;
    // RealizeStyle has many early returns, and this destructor hands the array back to the pool on
    // each of them. Call Allocate once per object, because a second call would lose the first
    // address.
    ~Lengths() {
        if (values != nullptr) {
            GrPoolFree(pdev->pool, values);
        }
    }
    bool Allocate(ULONG count) {
        values = static_cast<std::uint32_t*>(
            GrPoolAlloc(pdev->pool, (static_cast<SIZE_T>(count) + 1) * sizeof(std::uint32_t)));
        return values != nullptr;
    }
};

// The dash mask of the style array: FALSE when the device cannot draw the
// pattern (a geometric pen then goes to the engine).
BOOL RealizeStyle(Pdev* pdev, const LINEATTRS* line, bool geometric, LONG scale, PenState* pen) {
    ULONG n = line->cstyle;
    // A mask bit stands for a length along a line one pixel wide. A wider pen with a style array
    // is refused here, before the array is read, whatever it holds.
    if (pen->width != 1) {
        return FALSE;
    }
    // One entry has no gap to alternate with, so the solid mask set by the caller stays.
    if (n < 2) {
        return TRUE;
    }
    const FLOAT_LONG* style = line->pstyle;
    const LONG unit = GrCosmeticStyleUnit(pdev->resolution);
    // A length below 0 draws nothing: it counts as 0.
    auto element = [&](ULONG i) -> std::int64_t {
        const LONG v = geometric ? Truncate(style[i].e) : style[i].l;
        return v < 0 ? 0 : v;
    };
    ULONG first = 0;
    std::int64_t startOffset = 0;
    // With a leading gap, the first entry becomes the start offset and leaves the pattern: {4, 8,
    // 4} gives offset 4 and the pattern {8, 4}, which again begins with a dash.
    if ((line->fl & LA_STARTGAP) != 0) {
        startOffset = geometric ? (Truncate(style[0].e) & 0xFF) : (style[0].l & 0xFF);
        first = 1;
        --n;
        if (n < 2) {
            return TRUE;
        }
    }
    Lengths lengths{pdev};
    if (!lengths.Allocate(n)) {
        return geometric ? FALSE : TRUE;
    }
    std::uint32_t* len = lengths.values;
    std::int64_t sum = 0;
    for (ULONG i = 0; i < n; ++i) {
        // Cosmetic lengths are multiplied by the style unit, geometric ones by the scale in
        // 256ths: 6 at scale 512 becomes 12. The 64-bit product cannot overflow, and the clamp
        // then makes it fit the array.
        std::int64_t v = element(first + i);
        v = geometric ? v : v * (unit < 0 ? 0 : unit);
        if (geometric && scale > 0) {
            v = (v * scale) >> 8;
        }
        v = v > 0x7FFFFFFF ? 0x7FFFFFFF : v;
        len[i] = static_cast<std::uint32_t>(v);
        sum += v;
    }
    // Nothing but zero lengths leaves the line solid, and returning here also keeps the divisions
    // by sum below from dividing by zero.
    if (sum == 0) {
        return TRUE;
    }
    pen->styleOffset = static_cast<WORD>(startOffset * 32 / sum);
    // A zero entry borrows the length of its successor, the last one that of its predecessor: {5,
    // 0} becomes {5, 5}. There are at least two entries here, so both neighbours exist. The sum
    // must then be taken again.
    for (ULONG i = 0; i < n; ++i) {
        if (len[i] == 0) {
            len[i] = i + 1 < n ? len[i + 1] : len[i - 1];
        }
    }
    sum = 0;
    for (ULONG i = 0; i < n; ++i) {
        sum += len[i];
    }
    if (sum <= 32) {
        pen->styleUnit = 1;
    } else {
        // A longer pattern is shrunk to 32 bits. Lengths {64, 32} sum to 96, so one bit stands for
        // 3 units and the shares are 21 and 10; the spare bit goes to the first, giving 22 and 10
        // and the mask 0xFFFFFC00.
        std::int64_t styleUnit = sum / 32;
        // The unit is sent as one byte. A geometric pattern that needs more is refused, while a
        // cosmetic one is held at 255 and prints shorter than asked.
        if (styleUnit > 255) {
            if (geometric) {
                return FALSE;
            }
            styleUnit = 255;
        }
        pen->styleUnit = static_cast<WORD>(styleUnit);
        std::int64_t total = 0;
        for (ULONG i = 0; i < n; ++i) {
            len[i] = static_cast<std::uint32_t>(len[i] * std::int64_t{32} / sum) & 0xFF;
            // A share rounded down to nothing would merge its neighbours, so it gets one bit. With
            // many short entries this can push the total past 32, which the next test refuses.
            if (len[i] == 0) {
                len[i] = 1;
            }
            total += len[i];
        }
        if (total > 32) {
            return geometric ? FALSE : TRUE;
        }
        for (ULONG i = 0; i < n && i < static_cast<ULONG>(32 - total); ++i) {
            ++len[i];
        }
        std::uint32_t others = 0;
        for (ULONG i = 0; i + 1 < n; ++i) {
            others += len[i];
        }
        // The last entry takes whatever the others leave, so the lengths add up to exactly 32.
        len[n - 1] = (32 - others) & 0xFF;
        sum = 32;
    }
    ULONG reps = static_cast<ULONG>(32 / sum);
    ULONG rem = static_cast<ULONG>(32 % sum);
    Lengths repeated{pdev};
    // A short pattern is written out several times to fill the mask: {8, 4} fits twice with 8 bits
    // over, which become 2 more per entry, {10, 6, 10, 6}, or 0xFFC0FFC0. With an odd number of
    // entries, dashes and gaps trade places on each pass. If the array cannot be had, take()
    // stretches a single pass instead.
    if (reps > 1 && std::uint64_t{n} * reps <= 0xFFFF && repeated.Allocate(n * reps)) {
        for (ULONG r = 0; r < reps; ++r) {
            for (ULONG i = 0; i < n; ++i) {
                repeated.values[r * n + i] = len[i];
            }
        }
        len = repeated.values;
        n *= reps;
        reps = 1;
        for (ULONG i = 0; i < n; ++i) {
            len[i] += rem / n + (i < rem % n ? 1 : 0);
        }
        rem = 0;
    }
    // Shift the dashes in from the right: the first ends in the top bits.
    DWORD mask = 0;
    unsigned shifted = 0;
    auto shiftIn = [&](std::uint32_t count, DWORD bit) {
        for (std::uint32_t k = 0; k < count && shifted < 32; ++k, ++shifted) {
            mask = mask << 1 | bit;
        }
    };
    auto take = [&](ULONG i) {
        std::uint32_t count = len[i] * reps;
        if (rem > 0) {
            ++count;
            --rem;
        }
        return count;
    };
    // Even entries are dashes (ones), odd entries gaps (zeros). take() uses up rem, so entries
    // must be taken in order.
    for (ULONG i = 0; i < n; i += 2) {
        shiftIn(take(i), 1);
        if (i + 1 == n) {
            break;
        }
        shiftIn(take(i + 1), 0);
    }
    // Bits still left over prolong the last run.
    while (rem > 0 && shifted < 32) {
        shiftIn(1, mask & 1);
        --rem;
    }
    pen->styleMask = mask;
    return TRUE;
}

} // namespace

// The mean of the absolute diagonal terms in 256ths: 2.0 and 3.0 give 512 and 768, hence 640. A
// null transform and a failed query count as the identity.
DWORD GrTransformScale(XFORMOBJ* xform) {
    XFORML m{};
    const ULONG kind = xform != nullptr ? XFORMOBJ_iGetXform(xform, &m) : GX_IDENTITY;
    if (kind == GX_IDENTITY || kind == DDI_ERROR) {
        return kIdentityScale;
    }
    const std::int64_t a = Truncate(m.eM11 * 256.0f);
    const std::int64_t b = Truncate(m.eM22 * 256.0f);
    return static_cast<DWORD>(static_cast<LONG>(((a < 0 ? -a : a) + (b < 0 ? -b : b)) / 2));
}

// Fills pen for GrUpdatePenState. FALSE means the line cannot be expressed as a pen record;
// geometric tells the caller which kind of line it was.
BOOL GrRealizeLineAttrs(Pdev* pdev, const LINEATTRS* line, DWORD colour, XFORMOBJ* xform,
                        PenState* pen, BOOL* geometric) {
    *pen = PenState{};
    pen->styleUnit = 1;
    pen->styleMask = 0xFFFFFFFF;
    pen->colour = colour;
    *geometric = FALSE;
    if (line == nullptr) {
        pen->width = 1;
        pen->miterLimit = kDefaultMiterLimit;
        return TRUE;
    }
    const bool isGeometric = (line->fl & LA_GEOMETRIC) != 0;
    const bool styled = (line->fl & LA_STYLED) != 0;
    LONG scale = -1; // the identity
    if (isGeometric) {
        // A width below one pixel draws one pixel wide.
        const LONG w = Truncate(line->elWidth.e);
        if (w < 1) {
            pen->width = 1;
        } else {
            scale = static_cast<LONG>(GrTransformScale(xform));
            // Zero diagonal terms, as in a quarter turn, give no usable width, so the pen is
            // refused as geometric.
            if (scale == 0) {
                *geometric = TRUE;
                return FALSE;
            }
            // A width of 3 at scale 640 is 1920 >> 8 = 7; the fraction is dropped.
            const std::int64_t width = scale == -1 ? w : (std::int64_t{w} * scale) >> 8;
            pen->width = static_cast<WORD>(width);
            if (pen->width == 0) {
                pen->width = 1;
            }
        }
        *geometric = TRUE;
        pen->join = line->iJoin == JOIN_BEVEL ? 1 : line->iJoin == JOIN_MITER ? 2 : 0;
        pen->cap = line->iEndCap == ENDCAP_SQUARE ? 2 : line->iEndCap == ENDCAP_BUTT ? 1 : 0;
    } else {
        pen->width = 1;
    }
    if (isGeometric || styled) {
        float limit = line->eMiterLimit;
        // The negated comparison also turns NaN into 1.0. The upper bound keeps the product with
        // 256 within a DWORD.
        limit = !(limit >= 1.0f) ? 1.0f : limit > 32767.0f ? 32767.0f : limit;
        pen->miterLimit = static_cast<DWORD>(limit * 256.0f);
        if (line->pstyle != nullptr && line->cstyle != 0) {
            return RealizeStyle(pdev, line, isGeometric, scale, pen);
        }
    } else {
        pen->miterLimit = kDefaultMiterLimit;
    }
    return TRUE;
}

// The other fields may stay stale, since GrUpdatePenState tests valid before it trusts them.
void GrInvalidatePenCache(Pdev* pdev) {
    pdev->penCache.valid = 0;
}

// Writes the records whose values differ from the cache, and stores each value after its record
// has gone out. If a first update breaks off halfway, valid is still 0 and the next call sends
// everything again.
BOOL GrUpdatePenState(Pdev* pdev, const PenState* pen) {
    PenCache& cache = pdev->penCache;
    OutputChannel* channel = &pdev->channel;
    // Codes outside 1 and 2 become 0 before the comparison, so the cache holds what was really
    // sent.
    const BYTE cap = pen->cap == 1 || pen->cap == 2 ? static_cast<BYTE>(pen->cap) : 0;
    const BYTE join = pen->join == 1 || pen->join == 2 ? static_cast<BYTE>(pen->join) : 0;
    const BYTE unit = static_cast<BYTE>(pen->styleUnit);
    const BYTE offset = static_cast<BYTE>(pen->styleOffset);
    const bool valid = cache.valid != 0;
    if (!valid || cache.width != static_cast<SHORT>(pen->width) ||
        cache.styleMask != pen->styleMask || cache.styleUnit != unit) {
        if (GrWritePenRecord(channel, pen->width, pen->styleMask, unit) == nullptr) {
            return FALSE;
        }
        cache.width = static_cast<SHORT>(pen->width);
        cache.styleMask = pen->styleMask;
        cache.styleUnit = unit;
    }
    if (!valid || cache.styleOffset != offset) {
        if (GrWriteLineStyleRecord(channel, offset) == nullptr) {
            return FALSE;
        }
        cache.styleOffset = offset;
    }
    if (!valid || cache.cap != cap) {
        if (GrWriteLineCapRecord(channel, cap) == nullptr) {
            return FALSE;
        }
        cache.cap = cap;
    }
    if (!valid || cache.join != join || cache.miterLimit != pen->miterLimit) {
        if (GrWriteLineJoinRecord(channel, join, pen->miterLimit) == nullptr) {
            return FALSE;
        }
        cache.join = join;
        cache.miterLimit = pen->miterLimit;
    }
    cache.valid = 1;
    return TRUE;
}
