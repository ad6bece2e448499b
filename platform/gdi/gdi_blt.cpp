// The engine's bitmap operations: block transfers with ternary raster
// operations, colour translation, masks and brushes, stretching, and the
// painting of spans that paths and text come down to.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelp::platform::gdi {

BYTE Rop2ToRop3(ULONG rop2) {
    ULONG code = (rop2 - 1u) & 15u;
    BYTE rop = 0;
    for (int i = 0; i < 8; ++i) {
        int pBit = (i >> 2) & 1, dBit = i & 1;
        if ((code >> ((pBit << 1) | dBit)) & 1u)
            rop = static_cast<BYTE>(rop | (1u << i));
    }
    return rop;
}

BrushSampler::BrushSampler(BRUSHOBJ* pbo, const POINTL* origin) {
    if (pbo == nullptr) {
        ok_ = false;
        return;
    }
    if (origin != nullptr)
        ox_ = origin->x, oy_ = origin->y;
    if (pbo->iSolidColor != 0xFFFFFFFFu) {
        solid_ = pbo->iSolidColor;
        return;
    }
    brush_ = BrushOf(pbo);
    if (brush_ == nullptr || brush_->width <= 0 || brush_->height <= 0)
        ok_ = false, brush_ = nullptr;
}

namespace {

// Guards against a driver hook that hands a call on its own device surface
// back to the engine, which would hand it to the hook again.
thread_local int hookDepth = 0;

// Source pixels, read from a snapshot when source and target are one bitmap
// (unless the caller orders its rows so that none is read after it is drawn).
class SourceReader {
  public:
    SourceReader(const SURFOBJ* src, const SURFOBJ* dst, bool snapshot = true) : src_(src) {
        if (snapshot && src != nullptr && src == dst && src->cjBits != 0) {
            copy_ = *src;
            snapshot_.assign(static_cast<BYTE*>(src->pvBits),
                             static_cast<BYTE*>(src->pvBits) + src->cjBits);
            copy_.pvScan0 = snapshot_.data() +
                            (static_cast<BYTE*>(src->pvScan0) - static_cast<BYTE*>(src->pvBits));
            src_ = &copy_;
        }
    }
    ULONG At(LONG x, LONG y) const { return GetPixel(src_, x, y); }
    const SURFOBJ* surface() const { return src_; }

  private:
    const SURFOBJ* src_;
    SURFOBJ copy_{};
    std::vector<BYTE> snapshot_;
};

bool InSurface(const SURFOBJ* pso, LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < pso->sizlBitmap.cx && y < pso->sizlBitmap.cy;
}

RECTL Ordered(const RECTL& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// Hands a block transfer on a device surface to the driver's DrvBitBlt.
BOOL BitBltToDevice(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    RECTL* prcl, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                    POINTL* pptlBrush, ROP4 rop4) {
    auto hook = HookAs<PFN_DrvBitBlt>(SurfaceHook(trg, HOOK_BITBLT, INDEX_DrvBitBlt));
    if (hook == nullptr || hookDepth > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ++hookDepth;
    BOOL ok = hook(trg, src, mask, pco, pxlo, prcl, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    --hookDepth;
    return ok;
}

// Hands finished pixels of a bitmap to a device surface: DrvCopyBits when
// the surface hooks it, else DrvBitBlt.
BOOL CopyToDevice(SURFOBJ* trg, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prcl,
                  POINTL* pptlSrc) {
    auto copy = HookAs<PFN_DrvCopyBits>(SurfaceHook(trg, HOOK_COPYBITS, INDEX_DrvCopyBits));
    if (copy == nullptr)
        return BitBltToDevice(trg, src, nullptr, pco, pxlo, prcl, pptlSrc, nullptr, nullptr,
                              nullptr, 0xCCCCu);
    if (hookDepth > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ++hookDepth;
    BOOL ok = copy(trg, src, pco, pxlo, prcl, pptlSrc);
    --hookDepth;
    return ok;
}

BOOL BltCore(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo,
             const RECTL& target, const POINTL* srcPt, const POINTL* maskPt, BRUSHOBJ* pbo,
             const POINTL* brushOrg, ROP4 rop4) {
    BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    if (mask == nullptr)
        back = fore;
    bool needSource = RopUsesSource(fore) || RopUsesSource(back);
    bool needPattern = RopUsesPattern(fore) || RopUsesPattern(back);
    if (!IsDrawable(dst) || (needSource && (!IsDrawable(src) || srcPt == nullptr)) ||
        (mask != nullptr && (!IsDrawable(mask) || mask->iBitmapFormat != BMF_1BPP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BrushSampler brush(pbo, brushOrg);
    if (needPattern && !brush.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL rect = Ordered(target);
    RECTL area{0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy};
    if (!Intersect(rect, area, rect))
        return TRUE;
    LONG sdx = 0, sdy = 0;
    if (needSource) {
        sdx = srcPt->x - target.left, sdy = srcPt->y - target.top;
        RECTL fromSource{-sdx, -sdy, src->sizlBitmap.cx - sdx, src->sizlBitmap.cy - sdy};
        if (!Intersect(rect, fromSource, rect))
            return TRUE;
    }
    LONG mdx = 0, mdy = 0;
    if (mask != nullptr) {
        POINTL m = maskPt != nullptr ? *maskPt : POINTL{0, 0};
        mdx = m.x - target.left, mdy = m.y - target.top;
    }
    // A plain copy between bitmaps of one whole-byte format moves rows.
    int bytes = GdiFormatBits(dst->iBitmapFormat) / 8;
    std::vector<RECTL> clipped = ClipRects(pco, rect);
    if (fore == 0xCC && back == 0xCC && bytes != 0 && src->iBitmapFormat == dst->iBitmapFormat &&
        (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL)) && (src != dst || clipped.size() <= 1)) {
        for (const RECTL& r : clipped) {
            bool upward = src == dst && sdy < 0; // rows move down: start at the bottom
            for (LONG k = 0; k < r.bottom - r.top; ++k) {
                LONG y = upward ? r.bottom - 1 - k : r.top + k;
                std::memmove(RowOf(dst, y) + r.left * bytes,
                             RowOf(src, y + sdy) + (r.left + sdx) * bytes,
                             static_cast<size_t>(r.right - r.left) * bytes);
            }
        }
        return TRUE;
    }
    if (fore == 0xAA && back == 0xAA)
        return TRUE;
    // Rows are drawn in the order that reads every row of a bitmap that is
    // its own source before it is drawn over; with several clip rectangles
    // a snapshot of the source stands in.
    const bool same = needSource && src == dst;
    SourceReader reader(needSource ? src : nullptr, dst, clipped.size() > 1);
    const SURFOBJ* from = reader.surface();
    const bool upward = same && sdy < 0;
    const ULONG fmtMask = FormatMask(dst->iBitmapFormat);
    const size_t bits = static_cast<size_t>(GdiFormatBits(dst->iBitmapFormat));
    const bool rawSource = needSource && src->iBitmapFormat == dst->iBitmapFormat &&
                           (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL));
    const bool rawMask = mask != nullptr && bits == 1;
    ULONG solid = 0;
    const bool solidPattern = needPattern && brush.Solid(solid);
    RopRow row(dst);
    for (const RECTL& r : clipped) {
        for (LONG k = 0; k < r.bottom - r.top; ++k) {
            const LONG y = upward ? r.bottom - 1 - k : r.top + k;
            row.Start(y, r.left, r.right);
            if (needSource) {
                const LONG sy = y + sdy;
                const size_t sourceBit = static_cast<size_t>(r.left + sdx) * bits;
                if (rawSource && sourceBit % 8 == row.Phase()) {
                    // Read where it lies unless it is the row being drawn.
                    const BYTE* in = RowOf(from, sy) + sourceBit / 8;
                    if (from != dst || sy != y)
                        row.UseSourceRow(in);
                    else
                        std::memcpy(row.Source(), in, row.Bytes());
                } else {
                    row.PutSourceRow(from, r.left + sdx, sy, pxlo);
                }
            }
            // A solid pattern is the same on every row of a rectangle.
            if (needPattern && solidPattern && k == 0) {
                row.FillPattern(solid & fmtMask);
            } else if (needPattern && !solidPattern) {
                for (LONG x = r.left; x < r.right; ++x)
                    row.PutPattern(x, brush.At(x, y) & fmtMask);
            }
            if (mask != nullptr) {
                const LONG my = y + mdy, mx = r.left + mdx;
                const size_t maskBit = static_cast<size_t>(mx);
                if (rawMask && my >= 0 && my < mask->sizlBitmap.cy && mx >= 0 &&
                    r.right + mdx <= mask->sizlBitmap.cx && maskBit % 8 == row.Phase()) {
                    const BYTE* in = RowOf(mask, my) + maskBit / 8;
                    if (mask != dst)
                        row.UseMaskRow(in);
                    else
                        std::memcpy(row.Mask(), in, row.Bytes());
                } else {
                    for (LONG x = r.left; x < r.right; ++x)
                        row.PutMask(x, InSurface(mask, x + mdx, my) && GetPixel(mask, x + mdx, my));
                }
            }
            row.Finish(fore, back, mask != nullptr);
        }
    }
    return TRUE;
}

struct SourceSpan {
    LONG lo, hi, centre;
};

const BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The colour adjustment of a halftoned stretch, on one colour.  Applied in
// this order: reference black and white, the channels' gammas, red-green
// tint, brightness, contrast, colourfulness, the logarithmic filter, the
// negative.  The illuminant is not modelled: without a measured profile of
// the source there is no light source to correct from, so it changes nothing.
class ColorAdjuster {
  public:
    explicit ColorAdjuster(const COLORADJUSTMENT* pca) {
        if (pca == nullptr || pca->caSize != sizeof(COLORADJUSTMENT))
            return;
        ca_ = *pca;
        auto unit = [](double v, double lo, double hi) { return std::clamp(v, lo, hi); };
        black_ = unit(ca_.caReferenceBlack, 0, 4000) / 10000.0;
        white_ = unit(ca_.caReferenceWhite, 6000, 10000) / 10000.0;
        gamma_[0] = unit(ca_.caRedGamma, 2500, 65000) / 10000.0;
        gamma_[1] = unit(ca_.caGreenGamma, 2500, 65000) / 10000.0;
        gamma_[2] = unit(ca_.caBlueGamma, 2500, 65000) / 10000.0;
        contrast_ = unit(ca_.caContrast, -100, 100) / 100.0;
        brightness_ = unit(ca_.caBrightness, -100, 100) / 100.0;
        colorfulness_ = unit(ca_.caColorfulness, -100, 100) / 100.0;
        tint_ = unit(ca_.caRedGreenTint, -100, 100) / 100.0;
        active_ = black_ != 0 || white_ != 1 || gamma_[0] != 1 || gamma_[1] != 1 ||
                  gamma_[2] != 1 || contrast_ != 0 || brightness_ != 0 || colorfulness_ != 0 ||
                  tint_ != 0 || (ca_.caFlags & (CA_NEGATIVE | CA_LOG_FILTER)) != 0;
    }
    bool active() const { return active_; }
    Rgb operator()(Rgb in) const {
        double v[3] = {in.r / 255.0, in.g / 255.0, in.b / 255.0};
        for (int i = 0; i < 3; ++i) {
            v[i] = std::clamp((v[i] - black_) / (white_ - black_), 0.0, 1.0);
            v[i] = std::pow(v[i], 1.0 / gamma_[i]);
        }
        v[0] *= 1.0 + tint_ / 2, v[1] *= 1.0 - tint_ / 2;
        for (double& c : v) {
            c += brightness_ / 2;
            c = (c - 0.5) * (1.0 + contrast_) + 0.5;
        }
        double lum = 0.30 * v[0] + 0.59 * v[1] + 0.11 * v[2];
        for (double& c : v) {
            c = std::clamp(lum + (c - lum) * (1.0 + colorfulness_), 0.0, 1.0);
            if (ca_.caFlags & CA_LOG_FILTER)
                c = std::log10(1.0 + 9.0 * c);
            if (ca_.caFlags & CA_NEGATIVE)
                c = 1.0 - c;
        }
        auto byte = [](double c) { return static_cast<BYTE>(std::lround(c * 255.0)); };
        return {byte(v[0]), byte(v[1]), byte(v[2])};
    }

  private:
    COLORADJUSTMENT ca_{};
    double black_ = 0, white_ = 1, gamma_[3] = {1, 1, 1};
    double contrast_ = 0, brightness_ = 0, colorfulness_ = 0, tint_ = 0;
    bool active_ = false;
};

BOOL StretchCore(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                 const POINTL* htOrg, const RECTL& dstRect, const RECTL& srcRect,
                 const POINTL* maskPt, ULONG mode, BRUSHOBJ* pbo, ROP4 rop4,
                 const COLORADJUSTMENT* pca = nullptr) {
    // Colour adjustment belongs to halftoning, as in GDI.
    ColorAdjuster adjust(mode == HALFTONE ? pca : nullptr);
    BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
    if (mask == nullptr)
        back = fore;
    bool needPattern = RopUsesPattern(fore) || RopUsesPattern(back);
    if (!IsDrawable(dst) || !IsDrawable(src) ||
        (mask != nullptr && (!IsDrawable(mask) || mask->iBitmapFormat != BMF_1BPP)) ||
        mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BrushSampler brush(pbo, nullptr);
    if (needPattern && !brush.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t dw = static_cast<std::int64_t>(dstRect.right) - dstRect.left;
    std::int64_t dh = static_cast<std::int64_t>(dstRect.bottom) - dstRect.top;
    std::int64_t sw = static_cast<std::int64_t>(srcRect.right) - srcRect.left;
    std::int64_t sh = static_cast<std::int64_t>(srcRect.bottom) - srcRect.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return TRUE;
    // Coordinates beyond the 28.4 range of the engine are refused, which also
    // keeps the products below in range.
    const std::int64_t limit = std::int64_t{1} << 27;
    if (std::llabs(dw) > limit || std::llabs(dh) > limit || std::llabs(sw) > limit ||
        std::llabs(sh) > limit) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    RECTL d = Ordered(dstRect), s = Ordered(srcRect);
    std::int64_t adw = std::llabs(dw), adh = std::llabs(dh), asw = std::llabs(sw),
                 ash = std::llabs(sh);
    RECTL area{0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy}, rect;
    if (!Intersect(d, area, rect))
        return TRUE;
    POINTL m = maskPt != nullptr ? *maskPt : POINTL{0, 0};
    POINTL ht = htOrg != nullptr ? *htOrg : POINTL{0, 0};
    SourceReader reader(src, dst);
    ULONG fmtMask = FormatMask(dst->iBitmapFormat);
    bool shrinkCombines = mode != COLORONCOLOR && (asw > adw || ash > adh);
    // Source span of every target column and row: [lo, hi) and the centre.
    auto mapAxis = [](LONG first, LONG last, LONG dstStart, bool mirror, std::int64_t dstLen,
                      LONG srcStart, std::int64_t srcLen) {
        std::vector<SourceSpan> spans;
        for (LONG p = first; p < last; ++p) {
            std::int64_t k = p - dstStart;
            if (mirror)
                k = dstLen - 1 - k;
            SourceSpan a{static_cast<LONG>(srcStart + k * srcLen / dstLen),
                         static_cast<LONG>(srcStart + (k + 1) * srcLen / dstLen),
                         static_cast<LONG>(srcStart + (2 * k + 1) * srcLen / (2 * dstLen))};
            if (a.hi <= a.lo)
                a.hi = a.lo + 1;
            spans.push_back(a);
        }
        return spans;
    };
    std::vector<SourceSpan> columns =
        mapAxis(rect.left, rect.right, d.left, mirrorX, adw, s.left, asw);
    std::vector<SourceSpan> rows = mapAxis(rect.top, rect.bottom, d.top, mirrorY, adh, s.top, ash);
    RopRow out(dst);
    // A point-sampled stretch between bitmaps of one whole-byte pixel layout,
    // untranslated and unmasked, picks each row's source bytes straight from
    // the source row; target rows that sample the same source row over the
    // same run share the picked row.
    const int pixelBytes = GdiFormatBits(dst->iBitmapFormat) / 8;
    const bool pickBytes = mode != HALFTONE && !shrinkCombines && mask == nullptr && !needPattern &&
                           src->iBitmapFormat == dst->iBitmapFormat &&
                           (pixelBytes == 3 || pixelBytes == 4) &&
                           (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL) != 0);
    std::vector<BYTE> picked;
    LONG pickedY = -1, pickedX0 = 0, pickedX1 = 0;
    for (const RECTL& r : ClipRects(pco, rect)) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            const SourceSpan& row = rows[static_cast<size_t>(y - rect.top)];
            LONG sy0 = row.lo, sy1 = row.hi, syc = row.centre;
            auto inSource = [&](LONG x) {
                return InSurface(src, columns[static_cast<size_t>(x - rect.left)].centre, syc);
            };
            // Target pixels whose source centre lies outside the source stay
            // as they are: each run of the others is one row operation.
            for (LONG x0 = r.left; x0 < r.right;) {
                while (x0 < r.right && !inSource(x0))
                    ++x0;
                LONG x1 = x0;
                while (x1 < r.right && inSource(x1))
                    ++x1;
                if (x0 == x1)
                    break;
                out.Start(y, x0, x1);
                if (pickBytes) {
                    if (syc != pickedY || x0 != pickedX0 || x1 != pickedX1) {
                        picked.resize(static_cast<size_t>(x1 - x0) * pixelBytes);
                        const BYTE* from = RowOf(reader.surface(), syc);
                        BYTE* to = picked.data();
                        for (LONG x = x0; x < x1; ++x, to += pixelBytes) {
                            const size_t sx = static_cast<size_t>(
                                columns[static_cast<size_t>(x - rect.left)].centre);
                            std::memcpy(to, from + sx * pixelBytes, pixelBytes);
                        }
                        pickedY = syc, pickedX0 = x0, pickedX1 = x1;
                    }
                    out.UseSourceRow(picked.data());
                    out.Finish(fore, back, false);
                    x0 = x1;
                    continue;
                }
                for (LONG x = x0; x < x1; ++x) {
                    const SourceSpan& column = columns[static_cast<size_t>(x - rect.left)];
                    LONG sx0 = column.lo, sx1 = column.hi, sxc = column.centre;
                    ULONG sv;
                    if (mode == HALFTONE) {
                        unsigned long tr = 0, tg = 0, tb = 0, n = 0;
                        LONG bx0 = shrinkCombines ? sx0 : sxc, bx1 = shrinkCombines ? sx1 : sxc + 1;
                        LONG by0 = shrinkCombines ? sy0 : syc, by1 = shrinkCombines ? sy1 : syc + 1;
                        for (LONG yy = by0; yy < by1; ++yy) {
                            for (LONG xx = bx0; xx < bx1; ++xx) {
                                if (!InSurface(src, xx, yy))
                                    continue;
                                Rgb c = SourceRgb(pxlo, src->iBitmapFormat, reader.At(xx, yy));
                                tr += c.r, tg += c.g, tb += c.b, ++n;
                            }
                        }
                        Rgb avg{static_cast<BYTE>(tr / n), static_cast<BYTE>(tg / n),
                                static_cast<BYTE>(tb / n)};
                        if (adjust.active())
                            avg = adjust(avg);
                        if (dst->iBitmapFormat == BMF_1BPP) {
                            int lum = (avg.r * 30 + avg.g * 59 + avg.b * 11) / 100;
                            int threshold =
                                kBayer[((y - ht.y) % 8 + 8) % 8][((x - ht.x) % 8 + 8) % 8] * 4 + 2;
                            Rgb bw = lum > threshold ? Rgb{255, 255, 255} : Rgb{};
                            sv = TargetValue(pxlo, BMF_1BPP, bw);
                        } else {
                            sv = TargetValue(pxlo, dst->iBitmapFormat, avg);
                        }
                    } else if (shrinkCombines) {
                        bool andMode = mode == BLACKONWHITE;
                        sv = andMode ? ~0u : 0u;
                        for (LONG yy = sy0; yy < sy1; ++yy) {
                            for (LONG xx = sx0; xx < sx1; ++xx) {
                                if (!InSurface(src, xx, yy))
                                    continue;
                                ULONG v = XLATEOBJ_iXlate(pxlo, reader.At(xx, yy));
                                sv = andMode ? (sv & v) : (sv | v);
                            }
                        }
                    } else {
                        sv = XLATEOBJ_iXlate(pxlo, reader.At(sxc, syc));
                    }
                    out.PutSource(x, sv & fmtMask);
                    if (mask != nullptr) {
                        LONG mx = m.x + (sxc - s.left), my = m.y + (syc - s.top);
                        out.PutMask(x, InSurface(mask, mx, my) && GetPixel(mask, mx, my));
                    }
                    if (needPattern)
                        out.PutPattern(x, brush.At(x, y) & fmtMask);
                }
                out.Finish(fore, back, mask != nullptr);
                x0 = x1;
            }
        }
    }
    return TRUE;
}

// A stretch onto a device surface: the engine draws it into a bitmap of
// the device's format (white where the operation reads the target) and hands
// that to the driver, with the stretched mask when there is one.
BOOL StretchToDevice(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                     const POINTL* htOrg, const RECTL& dstRect, const RECTL& srcRect,
                     const POINTL* maskPt, ULONG mode, BRUSHOBJ* pbo, ROP4 rop4,
                     const COLORADJUSTMENT* pca) {
    RECTL area{0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy}, bounds;
    if (!Intersect(Ordered(dstRect), area, bounds))
        return TRUE;
    SIZEL size{bounds.right - bounds.left, bounds.bottom - bounds.top};
    struct Temp {
        HBITMAP hbm = nullptr;
        SURFOBJ* so = nullptr;
        ~Temp() {
            if (hbm != nullptr)
                EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
        }
    } image, stretchedMask;
    image.hbm = EngCreateBitmap(size, 0, dst->iBitmapFormat, BMF_TOPDOWN, nullptr);
    if (image.hbm == nullptr)
        return FALSE;
    image.so = EngLockSurface(reinterpret_cast<HSURF>(image.hbm));
    RECTL all{0, 0, size.cx, size.cy};
    EngEraseSurface(image.so, &all, 0xFFFFFFFFu);
    RECTL shifted{dstRect.left - bounds.left, dstRect.top - bounds.top, dstRect.right - bounds.left,
                  dstRect.bottom - bounds.top};
    POINTL ht = htOrg != nullptr ? *htOrg : POINTL{0, 0};
    ht.x -= bounds.left, ht.y -= bounds.top;
    BYTE fore = static_cast<BYTE>(rop4);
    if (!StretchCore(image.so, src, nullptr, nullptr, pxlo, &ht, shifted, srcRect, nullptr, mode,
                     pbo, static_cast<ROP4>(fore) | (static_cast<ROP4>(fore) << 8), pca))
        return FALSE;
    POINTL origin{0, 0};
    if (mask == nullptr)
        return CopyToDevice(dst, image.so, pco, nullptr, &bounds, &origin);
    stretchedMask.hbm = EngCreateBitmap(size, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (stretchedMask.hbm == nullptr)
        return FALSE;
    stretchedMask.so = EngLockSurface(reinterpret_cast<HSURF>(stretchedMask.hbm));
    POINTL m = maskPt != nullptr ? *maskPt : POINTL{0, 0};
    RECTL maskRect{m.x, m.y, m.x + (srcRect.right - srcRect.left),
                   m.y + (srcRect.bottom - srcRect.top)};
    if (!StretchCore(stretchedMask.so, mask, nullptr, nullptr, nullptr, nullptr, shifted, maskRect,
                     nullptr, COLORONCOLOR, nullptr, 0xCCCCu))
        return FALSE;
    return BitBltToDevice(dst, image.so, stretchedMask.so, pco, nullptr, &bounds, &origin, &origin,
                          pbo, nullptr, (rop4 & 0xFF00u) | 0xCCu);
}

} // namespace

bool PaintSpans(SURFOBJ* pso, const std::vector<Span>& spans, CLIPOBJ* pco, BRUSHOBJ* pbo,
                POINTL* pptlBrushOrg, MIX mix) {
    BYTE rop = Rop2ToRop3(mix & 0xFFu);
    ULONG back2 = (mix >> 8) & 0xFFu;
    BYTE backRop = back2 == 0 ? rop : Rop2ToRop3(back2);
    if (spans.empty())
        return true;
    if (!IsDrawable(pso)) {
        // A device surface: the spans become a one-bit mask for DrvBitBlt.
        RECTL box{spans[0].x0, spans[0].y, spans[0].x1, spans[0].y + 1};
        for (const Span& s : spans) {
            box.left = std::min(box.left, s.x0), box.right = std::max(box.right, s.x1);
            box.top = std::min(box.top, s.y), box.bottom = std::max(box.bottom, s.y + 1);
        }
        RECTL area{0, 0, pso != nullptr ? pso->sizlBitmap.cx : 0,
                   pso != nullptr ? pso->sizlBitmap.cy : 0};
        if (!Intersect(box, area, box))
            return true;
        HBITMAP hbm = EngCreateBitmap({box.right - box.left, box.bottom - box.top}, 0, BMF_1BPP,
                                      BMF_TOPDOWN, nullptr);
        if (hbm == nullptr)
            return false;
        SURFOBJ* mask = EngLockSurface(reinterpret_cast<HSURF>(hbm));
        for (const Span& s : spans) {
            if (s.y < box.top || s.y >= box.bottom)
                continue;
            for (LONG x = std::max(s.x0, box.left); x < std::min(s.x1, box.right); ++x)
                PutPixel(mask, x - box.left, s.y - box.top, 1);
        }
        POINTL maskOrg{0, 0};
        BOOL ok = BitBltToDevice(pso, nullptr, mask, pco, nullptr, &box, nullptr, &maskOrg, pbo,
                                 pptlBrushOrg, 0xAA00u | rop);
        EngUnlockSurface(mask);
        EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
        return ok != FALSE;
    }
    BrushSampler brush(pbo, pptlBrushOrg);
    if (RopUsesPattern(rop) && !brush.ok())
        return false;
    if (rop == 0xAA && backRop == 0xAA)
        return true;
    ULONG fmtMask = FormatMask(pso->iBitmapFormat);
    RECTL area{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
    // One colour copied onto 8-, 24- or 32-bit pixels: whole runs are
    // written at once.
    ULONG solid = 0;
    const ULONG format = pso->iBitmapFormat;
    const bool fill = rop == 0xF0 && backRop == 0xF0 && brush.Solid(solid) &&
                      (format == BMF_32BPP || format == BMF_24BPP || format == BMF_8BPP);
    // The background operation applies only where a hatch brush shows its
    // background.
    const bool hatched = backRop != rop;
    const bool solidBrush = !hatched && brush.Solid(solid);
    // Sixteen pixels of the colour in the surface's layout.
    constexpr std::ptrdiff_t kFillBlock = 16;
    const std::ptrdiff_t pixelBytes = fill ? GdiFormatBits(format) / 8 : 0;
    const ULONG colour = solid & FormatMask(format);
    BYTE fillBlock[kFillBlock * 4];
    for (std::ptrdiff_t i = 0; fill && i < kFillBlock; ++i)
        std::memcpy(fillBlock + i * pixelBytes, &colour, static_cast<size_t>(pixelBytes));
    RopRow row(pso);
    auto paint = [&](LONG y, const RECTL& r) {
        if (fill) {
            // Sixteen pixels a store, the rest one by one.
            BYTE* p = RowOf(pso, y) + pixelBytes * static_cast<std::ptrdiff_t>(r.left);
            const std::ptrdiff_t n = r.right - r.left;
            const std::ptrdiff_t block = kFillBlock * pixelBytes;
            std::ptrdiff_t i = 0;
            for (; i + kFillBlock <= n; i += kFillBlock)
                std::memcpy(p + pixelBytes * i, fillBlock, static_cast<size_t>(block));
            for (; i < n; ++i)
                std::memcpy(p + pixelBytes * i, &colour, static_cast<size_t>(pixelBytes));
            return;
        }
        row.Start(y, r.left, r.right);
        if (solidBrush) {
            row.FillPattern(solid & fmtMask);
        } else {
            for (LONG x = r.left; x < r.right; ++x) {
                row.PutPattern(x, brush.At(x, y) & fmtMask);
                if (hatched)
                    row.PutMask(x, !brush.Background(x, y));
            }
        }
        row.Finish(rop, backRop, hatched);
    };
    // The clip's rectangles on the surface, taken once for every span.
    const bool clipped = pco != nullptr && pco->iDComplexity != DC_TRIVIAL;
    const std::vector<RECTL> clipRects = clipped ? ClipRects(pco, area) : std::vector<RECTL>{};
    RECTL r;
    for (const Span& s : spans) {
        RECTL line{s.x0, s.y, s.x1, s.y + 1};
        if (!Intersect(line, area, line))
            continue;
        if (!clipped) {
            paint(s.y, line);
            continue;
        }
        for (const RECTL& c : clipRects)
            if (Intersect(c, line, r))
                paint(s.y, r);
    }
    return true;
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

extern "C" {

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
               ROP4 rop4) {
    if (psoTrg == nullptr || prclTrg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DecodedSource decoded(psoSrc);
    if (psoSrc != nullptr && decoded.get() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    psoSrc = decoded.get();
    if (!IsDrawable(psoTrg))
        return BitBltToDevice(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                              pptlBrush, rop4);
    return BltCore(psoTrg, psoSrc, psoMask, pco, pxlo, *prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
                   rop4);
}

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
    if (psoDest == nullptr || prclDest == nullptr || pptlSrc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DecodedSource decoded(psoSrc);
    if (psoSrc != nullptr && decoded.get() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    psoSrc = decoded.get();
    if (!IsDrawable(psoDest))
        return CopyToDevice(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    return BltCore(psoDest, psoSrc, nullptr, pco, pxlo, *prclDest, pptlSrc, nullptr, nullptr,
                   nullptr, 0xCCCCu);
}

BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    if (psoDest == nullptr || prclDest == nullptr || prclSrc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DecodedSource decoded(psoSrc);
    if (psoSrc != nullptr && decoded.get() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    psoSrc = decoded.get();
    if (!IsDrawable(psoDest) && IsDrawable(psoSrc))
        return StretchToDevice(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, *prclDest, *prclSrc,
                               pptlMask, iMode, pbo, rop4, pca);
    return StretchCore(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, *prclDest, *prclSrc,
                       pptlMask, iMode, pbo, rop4, pca);
}

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                            pptlMask, iMode, nullptr, psoMask != nullptr ? 0xAACCu : 0xCCCCu);
}

} // extern "C"
