// The interface's drawing tests: the test pictures module as both resource
// modules of the context (or the build's modules), and a canvas to draw on.
#pragma once

#include "build_paths.h"
#include "platform/gdi/gdi_user.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_bitmap.h"

namespace zelp::ui_test {

// A memory drawing context with a display-compatible bitmap.
struct Canvas {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(LONG width, LONG height, COLORREF fill = RGB(0, 128, 0))
        : bitmap(CreateCompatibleBitmap(screen, width, height)), old(SelectObject(dc, bitmap)) {
        Fill({0, 0, width, height}, fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteDC(screen);
    }
    void Fill(RECT r, COLORREF colour) {
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    COLORREF At(INT x, INT y) const { return GetPixel(dc, x, y); }
};

class PictureTest : public UiTest {
  protected:
    // The test pictures as the language module and, loaded again, as the
    // common-bitmap module.
    void UsePictures() {
        HMODULE m = UseModuleBytes(test::ReadHostFile(ZELP_UI_TEST_PICTURES));
        ASSERT_NE(m, nullptr);
        ctx->bitmapDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL");
        ASSERT_NE(ctx->bitmapDll, nullptr);
    }
};

} // namespace zelp::ui_test
