// Pictures drawn by layer flags: key colours, the background under
// transparent areas (plain or the visual style's tab pane), positions,
// stretched compositions put on the screen in one blit, placed parts.
#include "build_paths.h"
#include "platform/user/window_paint.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_picture.h"

#include <algorithm>
#include <cstdint>

using namespace zelp::ui_test;

namespace ui_picture_test {

namespace {

constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kTabPane = RGB(252, 252, 254); // the stand-in theme's pane

LPCWSTR Id(DWORD id) {
    return MAKEINTRESOURCEW(id);
}

TEST_F(PictureTest, NoImageLeavesTheTargetAsItWas) {
    UsePictures();
    Canvas c(8, 8);
    RECT r{0, 0, 8, 8};
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, nullptr, 0, TRUE);
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(220), 0, TRUE);  // in no range
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(6299), 0, TRUE); // not in the module
    UiDrawImage(ctx, nullptr, nullptr, nullptr, &r, 0, 0, Id(6300), 0, TRUE);
    for (INT y = 0; y < 8; ++y)
        for (INT x = 0; x < 8; ++x)
            ASSERT_EQ(c.At(x, y), kGreen) << x << "," << y;
}

TEST_F(PictureTest, AFourBitPictureKeysItsBottomLeftColour) {
    UsePictures();
    Canvas c(10, 10);
    RECT r{0, 0, 10, 10};
    // Rows "012" "100" "020" of white, red and blue: white is the key.
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 2, 2, Id(6300), kLayerTransparent, TRUE);
    const COLORREF expected[3][3] = {
        {kGreen, kRed, kBlue}, {kRed, kGreen, kGreen}, {kGreen, kBlue, kGreen}};
    for (INT y = 0; y < 3; ++y)
        for (INT x = 0; x < 3; ++x)
            EXPECT_EQ(c.At(2 + x, 2 + y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(c.At(0, 0), kGreen);
    EXPECT_EQ(c.At(9, 9), kGreen);
}

TEST_F(PictureTest, AnEightBitPictureKeysTheKeyColour) {
    UsePictures();
    Canvas c(20, 4);
    RECT r{0, 0, 20, 4};
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(6230), kLayerTransparent, TRUE);
    EXPECT_EQ(c.At(0, 0), RGB(1, 1, 1));
    EXPECT_EQ(c.At(16, 2), RGB(16, 16, 16));
    EXPECT_EQ(c.At(0, 1), kGreen);
    EXPECT_EQ(c.At(16, 1), kGreen);
}

TEST_F(PictureTest, TransparentAreasShowTheTabPaneOnlyOnAThemedPropertyPage) {
    UsePictures();
    std::string why;
    HWND pageWindow = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                      nullptr, nullptr, nullptr, nullptr);
    HWND controlWindow = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30,
                                         pageWindow, nullptr, nullptr, nullptr);
    PageRecord page{};
    page.hwnd = pageWindow;
    ControlRecord control{};
    control.hwnd = controlWindow;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        const char* what;
        bool styles;
        DWORD modal;
        COLORREF back;
        BOOL noTheme;
        COLORREF expected;
    } const cases[] = {
        {"unthemed machine", false, 0, face, FALSE, face},
        {"themed property page", true, 0, face, FALSE, kTabPane},
        {"themed modal dialog", true, 1, face, FALSE, face},
        {"back colour not the face", true, 0, RGB(1, 2, 3), FALSE, RGB(1, 2, 3)},
        {"theme refused by the caller", true, 0, face, TRUE, face},
    };
    for (const Case& c : cases) {
        if (c.styles && why.empty()) {
            ASSERT_TRUE(zelp::platform::InstallVisualStyleStandIns(machine.root(), &why)) << why;
            why = "installed";
        }
        page.modal = c.modal;
        UiPictureWork(ctx)->imageBackColour = c.back;
        Canvas canvas(30, 30);
        RECT r{0, 0, 30, 30};
        UiDrawImage(ctx, &page, &control, canvas.dc, &r, 2, 2, Id(6300), 0, c.noTheme);
        EXPECT_EQ(canvas.At(2, 2), c.expected) << c.what;   // a white (key) pixel
        EXPECT_EQ(canvas.At(20, 20), c.expected) << c.what; // beside the picture
        EXPECT_EQ(canvas.At(3, 2), kRed) << c.what;
    }
    DestroyWindow(pageWindow);
}

TEST_F(PictureTest, AStretchedFirstLayerStretchesTheWholeCompositionOnce) {
    UsePictures();
    Canvas c(40, 20);
    ctx->work->keptDrawHandle = c.dc;
    RECT r{0, 0, 40, 20};
    UiBeginPictureComposition(ctx);
    // 4 x 2: "0011" over "0211" of red, blue and bright green.
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(6206), kLayerStretch, TRUE);
    UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(6300), kLayerTransparent, TRUE);
    // Nothing reaches the target before the end.
    EXPECT_EQ(c.At(5, 5), kGreen);
    EXPECT_EQ(c.At(35, 15), kGreen);
    UiEndPictureComposition(ctx, nullptr, &r);
    ctx->work->keptDrawHandle = nullptr;
    // Every layer at the first one's natural size, then ten times larger.
    EXPECT_EQ(c.At(5, 5), kRed);             // white key of 6300 over red
    EXPECT_EQ(c.At(15, 5), kRed);            // 6300's red
    EXPECT_EQ(c.At(25, 5), kBlue);           // 6300's blue
    EXPECT_EQ(c.At(35, 5), kBlue);           // 6206 beside 6300
    EXPECT_EQ(c.At(5, 15), kRed);            // 6300's red
    EXPECT_EQ(c.At(15, 15), RGB(0, 255, 0)); // white key of 6300 over 6206's green
    EXPECT_EQ(c.At(39, 19), kBlue);
    EXPECT_EQ(ctx->work->composePending, 0);
    EXPECT_EQ(ctx->work->composeStretched, 0);
    EXPECT_EQ(ctx->work->composeDc, nullptr);
    // An end without a composition does nothing.
    UiEndPictureComposition(ctx, nullptr, &r);
}

TEST_F(PictureTest, StretchedLayersTakeTheAdjustedPaletteGreyOnAMonochromeMachine) {
    UsePictures();
    constexpr SettingItem kMachineTypeColor = SettingItem::zdmMachineTypeColor;
    const INT balance[6] = {70, 50, 50, 50, 50, 50};
    for (const LONG_PTR colourMachine : {1, 0}) {
        StgSetItemOption(ctx, kMachineTypeColor, colourMachine);
        std::copy(std::begin(balance), std::end(balance), UiPictureWork(ctx)->colourBalance);
        Canvas c(8, 4);
        ctx->work->keptDrawHandle = c.dc;
        RECT r{0, 0, 8, 4};
        UiBeginPictureComposition(ctx);
        UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0, Id(6206), kLayerStretch, TRUE);
        UiEndPictureComposition(ctx, nullptr, &r);
        ctx->work->keptDrawHandle = nullptr;
        const BOOL grey = colourMachine == 0;
        EXPECT_EQ(c.At(0, 0), UiAdjustColorBy(balance, kRed, grey)) << colourMachine;
        EXPECT_EQ(c.At(7, 3), UiAdjustColorBy(balance, kBlue, grey)) << colourMachine;
        EXPECT_NE(c.At(0, 0), kRed);
    }
}

TEST_F(PictureTest, PositionAnchors) {
    UsePictures();
    struct Case {
        DWORD flags;
        INT x, y; // where the picture's top-left lands for position (20, 10)
    } const cases[] = {{0, 20, 10},           {kLayerCentreX, 12, 10},
                       {kLayerRight, 3, 10},  {kLayerCentreY, 20, 9},
                       {kLayerBottom, 20, 7}, {kLayerRight | kLayerBottom, 3, 7}};
    for (const Case& c : cases) {
        Canvas canvas(40, 30);
        RECT r{0, 0, 40, 30};
        UiDrawImage(ctx, nullptr, nullptr, canvas.dc, &r, 20, 10, Id(6230), kLayerOpaque | c.flags,
                    TRUE);
        EXPECT_EQ(canvas.At(c.x, c.y), RGB(1, 1, 1)) << std::hex << c.flags;
        EXPECT_EQ(canvas.At(c.x - 1, c.y), kGreen) << std::hex << c.flags;
        EXPECT_EQ(canvas.At(c.x, c.y - 1), kGreen) << std::hex << c.flags;
        EXPECT_EQ(canvas.At(c.x + 1, c.y + 1), RGB(0xCC, 0, 0x33)) << std::hex << c.flags;
    }
}

TEST_F(PictureTest, PreviewPartsFollowThePlacementTable) {
    UseBuiltModule(u"ZL186RUS.DLL");
    ASSERT_NE(UseBuiltPictures(), nullptr);
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 70, nullptr,
                                  nullptr, nullptr, nullptr);
    Canvas c(120, 70);
    ctx->work->keptDrawHandle = c.dc;
    // The printer body (96 x 64) is centred horizontally by its row: x 12.
    UiDrawPreviewPart(ctx, nullptr, nullptr, window, nullptr, 7413, kLayerTransparent, TRUE);
    EXPECT_EQ(c.At(12 + 8, 6), RGB(0x50, 0x50, 0x50));
    EXPECT_EQ(c.At(12 + 7, 6), kGreen);
    EXPECT_EQ(c.At(12 + 30, 20), RGB(0xE0, 0xE0, 0xE0));
    // A keyed part: drawn once through the keyed road, the request cleared.
    ctx->work->keyNextPreviewPart = 1;
    UiBeginPictureComposition(ctx);
    UiDrawPreviewPart(ctx, nullptr, nullptr, window, nullptr, 7466, kLayerTransparent, TRUE);
    EXPECT_EQ(ctx->work->keyNextPreviewPart, 0);
    EXPECT_EQ(ctx->work->composeStretched, 1);
    EXPECT_EQ(ctx->work->composeWidth, 20);
    UiEndPictureComposition(ctx, window, nullptr);
    ctx->work->keptDrawHandle = nullptr;
    // The back colour is the caller's again after every part.
    EXPECT_EQ(ctx->work->imageBackColour, GetSysColor(COLOR_BTNFACE));
    DestroyWindow(window);
}

TEST_F(PictureTest, KeyedDrawingShowsTheTargetUnderTheKeyColour) {
    UsePictures();
    Canvas c(10, 10);
    RECT r{0, 0, 10, 10};
    UiDrawKeyedImage(ctx, c.dc, &r, 0, 0, 6300, 0); // flags 0: nothing
    EXPECT_EQ(c.At(1, 0), kGreen);
    UiDrawKeyedImage(ctx, c.dc, &r, 0, 0, 6300, kLayerTransparent);
    EXPECT_EQ(c.At(0, 0), kGreen); // white key
    EXPECT_EQ(c.At(1, 0), kRed);
    EXPECT_EQ(c.At(2, 0), kBlue);
    EXPECT_EQ(c.At(1, 1), kGreen);
    EXPECT_EQ(ctx->work->composeStretched, 1);
    EXPECT_EQ(ctx->work->composeWidth, 3);
}

// A digest of every pixel of a canvas (FNV-1a over the colours, row by row).
std::uint64_t Digest(const Canvas& c, INT width, INT height) {
    std::uint64_t h = 14695981039346656037ull;
    for (INT y = 0; y < height; ++y)
        for (INT x = 0; x < width; ++x) {
            const COLORREF p = c.At(x, y);
            for (int i = 0; i < 4; ++i)
                h = (h ^ ((p >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    return h;
}

// A canvas whose every pixel differs from its neighbours, so that a layer
// that took the wrong pixels of the target shows.
void Stripe(Canvas& c, INT width, INT height) {
    for (INT y = 0; y < height; ++y)
        for (INT x = 0; x < width; ++x)
            SetPixel(c.dc, x, y, RGB(x * 13 + 7, y * 29 + 3, (x ^ y) * 5));
}

// Every layer road gives its pixels, drawn once or again: digests of every
// pixel of pictures drawn over a striped target in a rectangle that cuts
// some of them off (keyed over the back colour or over the target, opaque,
// combined by AND or merge-paint).
TEST_F(PictureTest, LayersGiveTheSamePixelsOnEveryDraw) {
    UsePictures();
    constexpr INT kSide = 14;
    struct Case {
        DWORD id;
        INT x, y;
        DWORD flags;
        std::uint64_t digest[2]; // over the button face, over another back colour
    } const cases[] = {
        {6300, 2, 2, 0, {0xe0e8c68fe350219dull, 0xc916a88f8097801dull}},
        {6300, 2, 2, kLayerTransparent, {0x50cbab1d0bd0209ull, 0x50cbab1d0bd0209ull}},
        {6300, -1, 0, kLayerTransparent, {0x33642098fa6a2370ull, 0x33642098fa6a2370ull}},
        {6300, 10, 11, kLayerTransparent, {0xa65419229bf5607dull, 0xa65419229bf5607dull}},
        {6300, 10, 11, 0, {0x6150d435dee6e71dull, 0xe37f1c029f4c5f7dull}},
        {6300, 3, 4, kLayerOpaque, {0x5acea1f85e35847cull, 0x5acea1f85e35847cull}},
        {6300, 3, 4, kLayerAnd, {0xff85635dc64e222full, 0xff85635dc64e222full}},
        {6300, 3, 4, kLayerMergePaint, {0x51dee8563fc3f3bfull, 0x51dee8563fc3f3bfull}},
        {6300,
         11,
         1,
         kLayerAnd | kLayerTransparent,
         {0x18ad78ad6704bdccull, 0x18ad78ad6704bdccull}},
        {6230, 0, 5, kLayerTransparent, {0x6307fa6f75934e15ull, 0x6307fa6f75934e15ull}},
        {6230, -4, 5, 0, {0xe67c3d6729cd84adull, 0x83c189ed0c9f878dull}},
        {6230,
         2,
         9,
         kLayerOpaque | kLayerTransparent,
         {0x397d6c19d2513132ull, 0x397d6c19d2513132ull}},
        {6206,
         5,
         5,
         kLayerTransparent | kLayerCentreX | kLayerBottom,
         {0x25f48e0162b7628cull, 0x25f48e0162b7628cull}},
        {6206, 12, 0, kLayerRight, {0x2da752d41dd066a8ull, 0xdc9aa9fb9d52f2e0ull}},
    };
    for (const Case& c : cases) {
        const COLORREF backs[2] = {GetSysColor(COLOR_BTNFACE), RGB(9, 200, 77)};
        for (int b = 0; b < 2; ++b) {
            UiPictureWork(ctx)->imageBackColour = backs[b];
            Canvas canvas(kSide, kSide);
            Stripe(canvas, kSide, kSide);
            RECT r{1, 2, kSide - 1, kSide - 2};
            UiDrawImage(ctx, nullptr, nullptr, canvas.dc, &r, c.x, c.y, Id(c.id), c.flags, TRUE);
            // Drawn again: nothing the first draw leaves behind changes the second.
            Canvas again(kSide, kSide);
            Stripe(again, kSide, kSide);
            UiDrawImage(ctx, nullptr, nullptr, again.dc, &r, c.x, c.y, Id(c.id), c.flags, TRUE);
            EXPECT_EQ(Digest(canvas, kSide, kSide), c.digest[b])
                << c.id << " at " << c.x << "," << c.y << " flags " << std::hex << c.flags;
            EXPECT_EQ(Digest(again, kSide, kSide), c.digest[b])
                << c.id << " at " << c.x << "," << c.y << " flags " << std::hex << c.flags;
        }
    }
}

// The printer picture of the build's pictures (the body and four option
// layers placed by the placement table) composed off-screen and put on the
// target in one blit, in a rectangle that holds it and in one that cuts it.
TEST_F(PictureTest, AComposedPrinterPictureKeepsItsPixels) {
    UseBuiltModule(u"ZL186RUS.DLL");
    ASSERT_NE(UseBuiltPictures(), nullptr);
    constexpr DWORD kLayers[] = {7413, 6495, 6499, 7465, 7466};
    struct Case {
        RECT r;
        bool composed;
        std::uint64_t digest;
    } const cases[] = {
        {{0, 0, 120, 80}, true, 0xa071a37734ff34e9ull},
        {{7, 5, 67, 45}, true, 0x40fe72733cf56125ull},
        {{0, 0, 120, 80}, false, 0xa071a37734ff34e9ull},
        {{7, 5, 67, 45}, false, 0x40fe72733cf56125ull},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            Canvas canvas(128, 88);
            Stripe(canvas, 128, 88);
            ctx->work->keptDrawHandle = canvas.dc;
            if (c.composed)
                UiBeginPictureComposition(ctx);
            DWORD flags = 0;
            for (DWORD id : kLayers) {
                UiDrawPreviewPart(ctx, nullptr, nullptr, nullptr, &c.r, id, flags, TRUE);
                flags = kLayerTransparent;
            }
            if (c.composed)
                UiEndPictureComposition(ctx, nullptr, &c.r);
            ctx->work->keptDrawHandle = nullptr;
            EXPECT_EQ(Digest(canvas, 128, 88), c.digest)
                << c.r.left << "," << c.r.top << " composed " << c.composed << " round " << round;
        }
    }
}

TEST_F(PictureTest, ResourceIconsDrawFromTheLanguageModule) {
    Canvas c(4, 4);
    UiDrawResourceIcon(ctx, c.dc, 1, 1, 400); // no module yet: nothing
    EXPECT_EQ(c.At(1, 1), kGreen);
    UsePictures();
    UiDrawResourceIcon(ctx, c.dc, 1, 1, 400); // "0." over ".1"
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(2, 1), kGreen);
    EXPECT_EQ(c.At(2, 2), RGB(0, 255, 0));
    UiDrawResourceIcon(ctx, nullptr, 1, 1, 400);
    UiDrawControlIcon(ctx, nullptr, 400);
}

} // namespace

} // namespace ui_picture_test
