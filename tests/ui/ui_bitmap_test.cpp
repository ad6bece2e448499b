// Bitmaps of the interface: the module of an id, bitmap files as the
// driver reads (and refuses) them, colours adjusted by the colour balance,
// the process palette and the common controls' version.
#include "build_paths.h"
#include "platform/user/window_paint.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_picture.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

using namespace zelp::ui_test;

namespace ui_bitmap_test {

namespace {

struct AdjustCase {
    INT balance[6];
    COLORREF colour;
    BOOL grey;
    COLORREF expected;
};

TEST(UiAdjustColor, FollowsTheColourBalance) {
    const AdjustCase cases[] = {
        // Neutral: every colour unchanged, grey requested or not.
        {{50, 50, 50, 50, 50, 50}, RGB(255, 0, 0), FALSE, RGB(255, 0, 0)},
        {{50, 50, 50, 50, 50, 50}, RGB(12, 200, 99), TRUE, RGB(12, 200, 99)},
        // Contrast 100 (slope 356/256 through 128): 128 stays, 0 and 255 clamp.
        {{50, 100, 50, 50, 50, 50}, RGB(128, 0, 255), FALSE, RGB(128, 0, 255)},
        // Contrast 51 with grey: red's luma 76 becomes 75.
        {{50, 51, 50, 50, 50, 50}, RGB(255, 0, 0), TRUE, RGB(75, 75, 75)},
        // Brightness 60 on grey 100: (143 x 100) / 128 = 111.
        {{60, 50, 50, 50, 50, 50}, RGB(100, 100, 100), FALSE, RGB(111, 111, 111)},
        // Channel offsets, clamped.
        {{50, 50, 50, 60, 40, 50}, RGB(250, 5, 7), FALSE, RGB(255, 0, 7)},
    };
    for (const AdjustCase& c : cases) {
        EXPECT_EQ(UiAdjustColorBy(c.balance, c.colour, c.grey), c.expected)
            << std::hex << c.colour << " contrast " << std::dec << c.balance[1];
    }
}

TEST_F(UiTest, AdjustPaletteColorReadsTheContextsBalanceNeutralAtFirst) {
    EXPECT_EQ(UiAdjustPaletteColor(ctx, RGB(255, 0, 0), TRUE), RGB(255, 0, 0));
    UiPictureWork(ctx)->colourBalance[1] = 51;
    EXPECT_EQ(UiAdjustPaletteColor(ctx, RGB(255, 0, 0), TRUE), RGB(75, 75, 75));
}

TEST_F(PictureTest, BitmapIdsComeFromTheModuleOfTheirRange) {
    UseBuiltModule(u"ZL186RUS.DLL");
    // No common module installed: its ranges give nothing.
    EXPECT_EQ(UiBitmapModule(ctx, 6230), nullptr);
    ctx->bitmapDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL"); // a second handle
    const std::string common = std::string(ZELP_BINARY_DIR) + "/lib/ZL18CRXX.DLL";
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\ZL18CRXX.DLL"),
                              zelp::test::ReadHostFile(common));
    FreeLibrary(ctx->bitmapDll);
    ctx->bitmapDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL18CRXX.DLL");
    ASSERT_NE(ctx->bitmapDll, nullptr);
    EXPECT_EQ(UiBitmapModule(ctx, 6300), ctx->resourceDll);
    EXPECT_EQ(UiBitmapModule(ctx, 6001), ctx->resourceDll);
    EXPECT_EQ(UiBitmapModule(ctx, 6230), ctx->bitmapDll);
    EXPECT_EQ(UiBitmapModule(ctx, 9000), ctx->bitmapDll);
    EXPECT_EQ(UiBitmapModule(ctx, 7413), ctx->bitmapDll);
    EXPECT_EQ(UiBitmapModule(ctx, 220), nullptr);
    EXPECT_EQ(UiBitmapModule(ctx, 10001), nullptr);
    // The build's pictures load from their modules.
    HBITMAP page = UiLoadBitmap(ctx, 6001);
    ASSERT_NE(page, nullptr);
    BITMAP bm{};
    GetObjectW(page, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 56);
    EXPECT_EQ(bm.bmHeight, 75);
    DeleteObject(page);
    DWORD size = 0;
    EXPECT_NE(UiLoadBitmapResource(ctx, 7413, &size), nullptr);
    EXPECT_GT(size, 40u);
    EXPECT_EQ(UiLoadBitmapResource(ctx, 7412, &size), nullptr);
    EXPECT_EQ(UiLoadCommonBitmapByName(ctx, u"#7413") != nullptr, true);
    EXPECT_EQ(UiLoadCommonBitmapByName(ctx, u"PRINTER"), nullptr);
}

// Every picture the build draws loads from the module its id is looked up
// in: a picture put into the other module would never show.
TEST_F(PictureTest, EveryBuiltPictureLoadsFromWhereItsIdIsLookedUp) {
    UseBuiltModule(u"ZL186RUS.DLL");
    ASSERT_NE(UseBuiltPictures(), nullptr);
    std::istringstream pictures(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                         "/ui/resources/pictures/pictures.txt"));
    std::string line;
    int seen = 0;
    while (std::getline(pictures, line)) {
        std::istringstream words(line);
        std::string verb, module;
        DWORD id = 0;
        if (!(words >> verb >> module >> id) || verb != "picture")
            continue;
        ++seen;
        HBITMAP bitmap = UiLoadBitmap(ctx, id);
        EXPECT_NE(bitmap, nullptr) << "picture " << id << " drawn into the " << module << " module";
        DeleteObject(bitmap);
    }
    EXPECT_GT(seen, 30);
}

// The pictures the owner-drawn lists draw per entry: the check boxes of the
// installed options (16-pixel rows), the user quality slots enabled and
// disabled (42-pixel rows) and the masking patterns (77 x 45 entries).
TEST_F(PictureTest, ListEntryPicturesLoadAtTheirSize) {
    UseBuiltModule(u"ZL186RUS.DLL");
    ASSERT_NE(UseBuiltPictures(), nullptr);
    const struct {
        const char* what;
        DWORD first, last;
        LONG width, height;
    } cases[] = {
        {"check boxes", 7001, 7004, 16, 16},
        {"user quality slots", 6137, 6144, 40, 40},
        {"user quality slots disabled", 6152, 6159, 40, 40},
        {"masking patterns", 7416, 7425, 72, 40},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<COLORREF>> seen;
        for (DWORD id = c.first; id <= c.last; ++id) {
            SCOPED_TRACE(testing::Message() << c.what << " " << id);
            HBITMAP bitmap = UiLoadBitmap(ctx, id);
            ASSERT_NE(bitmap, nullptr);
            BITMAP bm{};
            GetObjectW(bitmap, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, c.width);
            EXPECT_EQ(bm.bmHeight, c.height);
            DeleteObject(bitmap);
            // Drawn transparent, each shows ink of its own on any background.
            const COLORREF back = RGB(0, 128, 0);
            Canvas canvas(c.width, c.height, back);
            const RECT r{0, 0, c.width, c.height};
            UiDrawImage(ctx, nullptr, nullptr, canvas.dc, &r, 0, 0,
                        reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)), kLayerTransparent,
                        TRUE);
            std::vector<COLORREF> pixels;
            for (INT y = 0; y < c.height; ++y)
                for (INT x = 0; x < c.width; ++x)
                    pixels.push_back(canvas.At(x, y));
            EXPECT_GT(
                std::count_if(pixels.begin(), pixels.end(), [&](COLORREF p) { return p != back; }),
                c.width * c.height / 4);
            EXPECT_EQ(canvas.At(0, c.height - 1), back);
            // Entries of one list tell apart at a glance.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), pixels), 0);
            seen.push_back(pixels);
        }
    }
}

// A bitmap file: file header, BITMAPINFOHEADER, colour table, rows.
struct BmpFile {
    std::string bytes;
    BmpFile(LONG width, LONG height, WORD bits, DWORD palette, const std::string& rows,
            DWORD headerSize = 40, DWORD compression = 0) {
        BITMAPFILEHEADER f{};
        f.bfType = 0x4D42;
        f.bfOffBits = 14 + headerSize + palette;
        BITMAPINFOHEADER h{};
        h.biSize = headerSize;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = bits;
        h.biCompression = compression;
        bytes.assign(reinterpret_cast<const char*>(&f), sizeof f);
        bytes.append(reinterpret_cast<const char*>(&h), std::min<DWORD>(headerSize, sizeof h));
        bytes.append(palette, '\0');
        bytes += rows;
    }
    BmpFile& Colour(int index, COLORREF c) {
        const std::size_t at = 54 + 4 * static_cast<std::size_t>(index);
        bytes[at] = static_cast<char>(GetBValue(c));
        bytes[at + 1] = static_cast<char>(GetGValue(c));
        bytes[at + 2] = static_cast<char>(GetRValue(c));
        return *this;
    }
};

class BitmapFileTest : public UiTest {
  protected:
    // Writes the file and loads it; the bitmap's pixels as a canvas reads them.
    HBITMAP Load(const std::string& bytes, const char16_t* name = u"C:\\Windows\\Temp\\p.bmp") {
        zelp::test::WriteHostFile(machine.Host(name), bytes);
        why = nullptr;
        width = height = -1;
        return UiLoadBitmapFile(name, &width, &height, &why);
    }
    COLORREF Pixel(HBITMAP b, INT x, INT y) {
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, b);
        const COLORREF c = GetPixel(mem, x, y);
        SelectObject(mem, old);
        DeleteDC(mem);
        return c;
    }
    LONG width = -1, height = -1;
    const char* why = nullptr;
};

TEST_F(BitmapFileTest, TwentyFourBitRowsFollowTheHeaderWithoutPalette) {
    // 2 x 2, bottom-up: bottom row red, blue; top row white, black.
    const std::string rows =
        std::string("\0\0\xFF\xFF\0\0\0\0", 8) + std::string("\xFF\xFF\xFF\0\0\0\0\0", 8);
    HBITMAP b = Load(BmpFile(2, 2, 24, 0, rows).bytes);
    ASSERT_NE(b, nullptr) << why;
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(Pixel(b, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(b, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(b, 1, 0), RGB(0, 0, 0));
    DeleteObject(b);
}

TEST_F(BitmapFileTest, FourBitRowsFollowASixtyFourBytePaletteWhateverTheOffsetSays) {
    BmpFile f(3, 1, 4, 64, std::string("\x12\x30\0\0", 4));
    f.Colour(1, RGB(255, 0, 0)).Colour(2, RGB(0, 255, 0)).Colour(3, RGB(0, 0, 255));
    // An offset that lies is not used.
    const DWORD lie = 4000;
    std::memcpy(f.bytes.data() + 10, &lie, 4);
    HBITMAP b = Load(f.bytes);
    ASSERT_NE(b, nullptr) << why;
    EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(b, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(b, 2, 0), RGB(0, 0, 255));
    DeleteObject(b);
}

TEST_F(BitmapFileTest, AShortFileLeavesItsMissingRowsZero) {
    // Three rows announced, one given (the bottom one, white).
    HBITMAP b = Load(BmpFile(1, 3, 24, 0, std::string("\xFF\xFF\xFF\0", 4)).bytes);
    ASSERT_NE(b, nullptr) << why;
    EXPECT_EQ(Pixel(b, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(b, 0, 0), RGB(0, 0, 0));
    DeleteObject(b);
}

TEST_F(BitmapFileTest, NamesOutsideTheSystemCodePageOpen) {
    HBITMAP b = Load(BmpFile(1, 1, 24, 0, std::string("\0\0\xFF\0", 4)).bytes,
                     u"C:\\Windows\\Temp\\\u30D4\u30AF\u0416.bmp");
    ASSERT_NE(b, nullptr) << why;
    EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 0, 0));
    DeleteObject(b);
}

TEST_F(BitmapFileTest, FilesThatLieAboutTheirPicturesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    auto with = [](std::string bytes, std::size_t at, DWORD value, std::size_t n = 4) {
        std::memcpy(bytes.data() + at, &value, n);
        return bytes;
    };
    const std::string good = BmpFile(2, 2, 24, 0, std::string(16, '\0')).bytes;
    const Case cases[] = {
        {"12-byte core header", BmpFile(2, 2, 24, 0, std::string(16, '\0'), 12).bytes,
         "cannot be opened or its header"},
        {"width 0", with(good, 18, 0), "width"},
        {"negative width", with(good, 18, static_cast<DWORD>(-2)), "width"},
        {"huge width", with(good, 18, 0x7FFFFFFF), "width"},
        {"height 0", with(good, 22, 0), "height"},
        {"height beyond the limit", with(good, 22, static_cast<DWORD>(-20000)), "height"},
        {"lowest height", with(good, 22, 0x80000000u), "height"},
        {"bit count 3", with(good, 28, 3, 2), "bit count"},
        {"bit count 0", with(good, 28, 0, 2), "bit count"},
        {"run-length rows", with(BmpFile(2, 2, 8, 1024, std::string(8, '\0')).bytes, 30, 1),
         "compressed"},
        {"bit-field rows", with(good, 30, 3), "compressed"},
        {"colour table cut", BmpFile(2, 2, 8, 1024, "").bytes.substr(0, 600), "colour table"},
        {"header cut", good.substr(0, 30), "header"},
        {"too large", with(with(good, 18, 16384), 22, 16384), "64 MiB"},
    };
    for (const Case& c : cases) {
        HBITMAP b = Load(c.bytes);
        EXPECT_EQ(b, nullptr) << c.what;
        EXPECT_EQ(width, 0) << c.what;
        EXPECT_EQ(height, 0) << c.what;
        ASSERT_NE(why, nullptr) << c.what;
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    EXPECT_EQ(UiLoadBitmapFile(u"C:\\Windows\\Temp\\missing.bmp", &width, &height), nullptr);
    HANDLE file = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(UiOpenBitmapFile(u"C:\\Windows\\Temp\\missing.bmp", &file), 0);
    EXPECT_EQ(file, nullptr);
}

TEST_F(UiTest, ThePaletteFlagIsDecidedOncePerProcess) {
    const int status = zelp::test::RunInChild([this] {
        zelp::platform::MachineFacts facts;
        facts.paletteDisplay = true;
        machine.SetFacts(facts);
        if (UiSetPaletteEntry(nullptr, 0, 0) != reinterpret_cast<HPALETTE>(1))
            return 1;
        facts.paletteDisplay = false;
        machine.SetFacts(facts);
        if (UiIsPaletteDisplay() != TRUE)
            return 2;
        Canvas canvas(2, 2);
        if (UiSetPaletteEntry(canvas.dc, 5, RGB(1, 2, 3)) != nullptr)
            return 3;
        HPALETTE old = UiSetPaletteEntry(canvas.dc, -1, 0);
        if (old == nullptr)
            return 4;
        DeleteObject(SelectPalette(canvas.dc, old, FALSE));
        return 0;
    });
    EXPECT_EQ(status, 0);
    // This process decided on the true-colour display: no palette work.
    Canvas canvas(2, 2);
    EXPECT_EQ(UiSetPaletteEntry(nullptr, 0, 0), nullptr);
    EXPECT_EQ(UiSetPaletteEntry(canvas.dc, -1, 0), nullptr);
}

TEST_F(UiTest, CommonControlsVersionOnlyWithTheLibrary) {
    EXPECT_EQ(UiGetCommonControlsVersion(), 0u);
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallVisualStyleStandIns(machine.root(), &why)) << why;
    EXPECT_EQ(UiGetCommonControlsVersion(), 600u);
}

} // namespace

} // namespace ui_bitmap_test
