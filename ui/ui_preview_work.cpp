// The work bitmap of a preview, its font and mask colouring.
#include "ui/ui_preview_work.h"

#include "platform/gdi/gdi_charset.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/item_record.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_preview.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr DWORD kRopDestAndBrush = 0xA000C9;
constexpr DWORD kRopDestOrBrush = 0xFA0089;

void Release(HDC dc, HGDIOBJ old, HBITMAP bitmap) {
    if (dc != nullptr) {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
}

} // namespace

PreviewWork::~PreviewWork() {
    Release(mask, oldMask, maskBitmap);
    Release(dc, oldBitmap, bitmap);
}

bool UiPreviewBeginWork(SettingContext* ctx, LONG paperWidth, LONG paperHeight, const RECT* rect,
                        POINT offsetTall, POINT offsetWide, PreviewWork* work) {
    if (!UiPreviewScale(ctx, &work->s, &work->r)) {
        return false;
    }
    WorkArea* area = UiPictureWork(ctx);
    if (area == nullptr || area->composePending != 1 || area->composeDc == nullptr ||
        rect == nullptr) {
        return false;
    }
    const LONG w = paperWidth - 2;
    const LONG h = paperHeight - 2;
    if (w <= 0 || h <= 0 || w > kPreviewMaxPaper || h > kPreviewMaxPaper) {
        return false;
    }
    work->target = static_cast<HDC>(area->composeDc);
    work->dc = CreateCompatibleDC(work->target);
    if (work->dc == nullptr) {
        return false;
    }
    work->bitmap = CreateCompatibleBitmap(work->target, w, h);
    if (work->bitmap == nullptr) {
        return false;
    }
    work->oldBitmap = SelectObject(work->dc, work->bitmap);
    work->w = w;
    work->h = h;
    // Halves of a rectangle whose sides are far apart stay in range.
    const LONG cx = static_cast<LONG>((static_cast<long long>(rect->left) + rect->right) / 2);
    const LONG cy = static_cast<LONG>((static_cast<long long>(rect->top) + rect->bottom) / 2);
    const POINT off = w < h ? offsetTall : offsetWide;
    work->at = {cx - w / 2 + off.x, cy - h / 2 + off.y};
    return true;
}

std::vector<WCHAR> UiPreviewItemText(SettingContext* ctx, const ItemRecord* record) {
    const size_t size = record != nullptr ? StgDescriptorSize(StgItemDescriptor(record)) : 0;
    std::vector<WCHAR> text(size + 1, u'\0');
    if (record != nullptr) {
        StgGetItemText(ctx, record, text.data());
    }
    text.back() = 0;
    return text;
}

void UiPreviewUseMaskFor(PreviewWork* work, COLORREF colour) {
    if (GetNearestColor(work->dc, colour) == colour) {
        return;
    }
    work->mask = CreateCompatibleDC(work->dc);
    work->maskBitmap =
        work->mask != nullptr ? CreateCompatibleBitmap(work->dc, work->w, work->h) : nullptr;
    if (work->maskBitmap == nullptr) {
        if (work->mask != nullptr) {
            DeleteDC(work->mask);
        }
        work->mask = nullptr;
        return;
    }
    work->oldMask = SelectObject(work->mask, work->maskBitmap);
    PatBlt(work->mask, 0, 0, work->w, work->h, WHITENESS);
}

HFONT UiPreviewCreateFont(ControlRecord* control, LPCWSTR face, LONG height, LONG escapement,
                          LONG_PTR style) {
    LOGFONTW font{};
    HWND parent =
        control != nullptr && control->hwnd != nullptr ? GetParent(control->hwnd) : nullptr;
    auto* pageFont = parent != nullptr
                         ? reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0))
                         : nullptr;
    if (pageFont == nullptr || GetObjectW(pageFont, sizeof font, &font) == 0) {
        font = LOGFONTW{};
        font.lfWeight = FW_NORMAL;
    }
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = 0;
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    for (int i = 0; face != nullptr && face[i] != 0 && i < LF_FACESIZE - 1; ++i) {
        font.lfFaceName[i] = face[i];
    }
    font.lfHeight = height;
    font.lfWidth = 0;
    font.lfEscapement = escapement;
    font.lfOrientation = escapement;
    if ((style & 1) != 0) {
        font.lfWeight = FW_BOLD;
    }
    if ((style & 2) != 0) {
        font.lfItalic = 1;
    }
    return CreateFontIndirectW(&font);
}

void UiPreviewColourMask(PreviewWork* work, COLORREF colour, bool opaque) {
    if (work->mask == nullptr) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(work->mask, brush);
    if (opaque) {
        BitBlt(work->dc, 0, 0, work->w, work->h, work->mask, 0, 0, SRCAND);
        PatBlt(work->mask, 0, 0, work->w, work->h, DSTINVERT);
        PatBlt(work->mask, 0, 0, work->w, work->h, kRopDestAndBrush);
        BitBlt(work->dc, 0, 0, work->w, work->h, work->mask, 0, 0, SRCPAINT);
    } else {
        PatBlt(work->mask, 0, 0, work->w, work->h, kRopDestOrBrush);
        BitBlt(work->dc, 0, 0, work->w, work->h, work->mask, 0, 0, SRCAND);
    }
    SelectObject(work->mask, oldBrush);
    DeleteObject(brush);
}

PreviewInk::PreviewInk(HDC dc, COLORREF colour)
    : dc_(dc), oldColour_(SetTextColor(dc, colour)), oldMode_(SetBkMode(dc, TRANSPARENT)),
      pen_(CreatePen(PS_SOLID, 1, colour)), oldPen_(SelectObject(dc, pen_)) {}

PreviewInk::~PreviewInk() {
    SetTextColor(dc_, oldColour_);
    SetBkMode(dc_, oldMode_);
    SelectObject(dc_, oldPen_);
    DeleteObject(pen_);
}
