// The generator's pictures as LoadBitmapW, LoadIconW and LoadCursorW give
// them: colours in their places, transparent icon pixels showing what lies
// beneath, the cursor's hot spot.
#include "build_paths.h"
#include "platform/gdi/gdi_user.h"
#include "tests/ui/ui_fixture.h"

using namespace zelp::ui_test;

TEST_F(UiTest, PicturesLoadAsBitmapsIconsAndCursors) {
    HMODULE m = UseModuleBytes(zelp::test::ReadHostFile(ZELP_UI_TEST_PICTURES));
    ASSERT_NE(m, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);

    HBITMAP bitmap = LoadBitmapW(m, MAKEINTRESOURCEW(300));
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Rows "012" over "210" of black, white and blue.
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(bitmap);

    // The icon "0." over ".1", dots transparent: its mask alone is white
    // there and black elsewhere, its image alone the colours.
    HICON icon = LoadIconW(m, MAKEINTRESOURCEW(400));
    ASSERT_NE(icon, nullptr);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 2, 2);
    old = SelectObject(mem, canvas);
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all{0, 0, 2, 2};
    FillRect(mem, &all, grey);
    ASSERT_TRUE(DrawIconEx(mem, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 0, 1), RGB(255, 255, 255));
    ASSERT_TRUE(DrawIconEx(mem, 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 255, 0));
    DestroyIcon(icon);

    HCURSOR cursor = LoadCursorW(m, MAKEINTRESOURCEW(500));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyCursor(cursor);

    SelectObject(mem, old);
    DeleteObject(canvas);
    DeleteObject(grey);
    DeleteDC(mem);
    DeleteDC(screen);
}
