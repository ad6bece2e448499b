// Brush objects: solid, pattern and hatch brushes, their engine realisation
// (the pattern in the target's format) and the driver's realisation.
#include "platform/gdi/gdi_internal.h"

namespace zelp::platform::gdi {
namespace {

// Brushes live on the heap in a registry, and callers hold only the address of the BRUSHOBJ
// embedded in each one; BrushOf turns that address back into the whole Brush. The three creators
// fill in a colour or a translated pattern before handing the object over. The driver's own form
// is made lazily: BRUSHOBJ_pvGetRbrush calls the driver's realize hook, the hook obtains memory
// through BRUSHOBJ_pvAllocRbrush, and the block travels back through the brush's pending field to
// be cached in pvRbrush.
Registry<Brush>& Brushes() {
    static Registry<Brush> registry;
    return registry;
}

// Tests one cell of the 8 by 8 hatch tile. For HS_BDIAGONAL the set cells run from (7, 0) to (0,
// 7), since x + y must be 7. The default draws both diagonals.
bool HatchBit(ULONG hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 3;
    case HS_VERTICAL:
        return x == 3;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 3 || y == 3;
    default:
        return x == y || x + y == 7;
    }
}

} // namespace

Brush* BrushOf(const BRUSHOBJ* pbo) {
    return Brushes().FindBy(pbo, &Brush::bo);
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

BRUSHOBJ* GdiCreateSolidBrush(ULONG color, ULONG rgb) {
    auto b = std::make_unique<Brush>();
    b->bo.iSolidColor = color;
    b->rgb = rgb;
    return &Brushes().Add(std::move(b))->bo;
}

BRUSHOBJ* GdiCreatePatternBrush(SURFOBJ* psoPattern, XLATEOBJ* pxlo, SURFOBJ* psoTarget) {
    if (!IsDrawable(psoPattern)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<Brush>();
    // 0xFFFFFFFF marks a brush that has no single colour; BRUSHOBJ_ulGetBrushColor tests for it.
    b->bo.iSolidColor = 0xFFFFFFFFu;
    b->target = psoTarget;
    // Only the pointers are kept, so the pattern surface, translation and target must outlive any
    // later realisation by the driver.
    b->patternSource = psoPattern;
    b->xlo = pxlo;
    b->width = psoPattern->sizlBitmap.cx;
    b->height = psoPattern->sizlBitmap.cy;
    b->pattern.resize(static_cast<size_t>(b->width) * b->height);
    // Without a target there is no format to cut the colours to, so all 32 bits stay.
    ULONG mask = psoTarget != nullptr ? FormatMask(psoTarget->iBitmapFormat) : 0xFFFFFFFFu;
    for (LONG y = 0; y < b->height; ++y) {
        for (LONG x = 0; x < b->width; ++x)
            b->pattern[static_cast<size_t>(y) * b->width + x] =
                XLATEOBJ_iXlate(pxlo, GetPixel(psoPattern, x, y)) & mask;
    }
    return &Brushes().Add(std::move(b))->bo;
}

BRUSHOBJ* GdiCreateHatchBrush(ULONG iHatch, ULONG colorFore, ULONG colorBack, SURFOBJ* psoTarget) {
    if (iHatch >= HS_DDI_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<Brush>();
    b->bo.iSolidColor = 0xFFFFFFFFu;
    b->target = psoTarget;
    b->hatch = iHatch;
    b->hatchBitmap = EngCreateBitmap({8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (b->hatchBitmap == nullptr)
        return nullptr;
    b->patternSource = EngLockSurface(reinterpret_cast<HSURF>(b->hatchBitmap));
    b->hatchColors[0] = colorBack;
    // The bitmap holds indices: 0 becomes the background and 1 the foreground through this table.
    b->hatchColors[1] = colorFore;
    b->hatchXlate.flXlate = XO_TABLE;
    b->hatchXlate.cEntries = 2;
    // Points into the Brush itself, so the object must keep its address; moving the unique_ptr
    // later does not move the Brush.
    b->hatchXlate.pulXlate = b->hatchColors;
    b->xlo = &b->hatchXlate;
    b->width = b->height = 8;
    b->pattern.resize(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = HatchBit(iHatch, x, y);
            PutPixel(b->patternSource, x, y, on ? 1u : 0u);
            b->pattern[static_cast<size_t>(y) * 8 + x] = on ? colorFore : colorBack;
        }
    }
    return &Brushes().Add(std::move(b))->bo;
}

void GdiDeleteBrush(BRUSHOBJ* pbo) {
    Brush* b = BrushOf(pbo);
    if (b == nullptr)
        return;
    // Only a hatch brush has a bitmap of its own to delete; the surface of a pattern brush stays
    // with the caller. This must precede the removal, while b can still be read.
    if (b->hatchBitmap != nullptr)
        EngDeleteSurface(reinterpret_cast<HSURF>(b->hatchBitmap));
    Brushes().Remove(pbo);
}

} // namespace zelp::platform

extern "C" {

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    Brush* b = BrushOf(pbo);
    if (b == nullptr || cj == 0)
        return nullptr;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cj]());
    if (!block)
        return nullptr;
    // Taken before the move below, which empties block. The brush owns the zero-filled memory from
    // then on.
    b->pending = block.get();
    b->realizations.push_back(std::move(block));
    return b->pending;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    if (pbo == nullptr)
        return nullptr;
    if (pbo->pvRbrush != nullptr)
        return pbo->pvRbrush;
    Brush* b = BrushOf(pbo);
    if (b == nullptr || b->target == nullptr)
        return nullptr;
    Surface* target = SurfaceOf(b->target);
    Device* device = target != nullptr ? DeviceOf(target->so.hdev) : nullptr;
    auto realize = device != nullptr
                       ? HookAs<PFN_DrvRealizeBrush>(device->hooks[INDEX_DrvRealizeBrush])
                       : nullptr;
    if (realize == nullptr)
        return nullptr;
    // Cleared so that a block left by an earlier failed attempt cannot pass for the result of this
    // call.
    b->pending = nullptr;
    SURFOBJ* pattern = b->patternSource;
    if (pattern == nullptr)
        return nullptr;
    // Success takes both a true return and an allocation made during the call; otherwise pvRbrush
    // stays null and the next request tries again.
    if (!realize(pbo, b->target, pattern, nullptr, b->xlo, b->hatch) || b->pending == nullptr)
        return nullptr;
    pbo->pvRbrush = b->pending;
    return pbo->pvRbrush;
}

ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
    if (pbo == nullptr)
        return 0xFFFFFFFFu;
    Brush* b = BrushOf(pbo);
    return b != nullptr && pbo->iSolidColor != 0xFFFFFFFFu ? b->rgb : 0xFFFFFFFFu;
}

} // extern "C"
