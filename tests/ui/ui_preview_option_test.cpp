// The option-image stack: a single choice draws its current option, a rule
// that excludes an option removes exactly its layer, the first page
// picture raises the page-picture event once with its paper area, the
// modules' brightness and the colour balance are neutral afterwards.
#include "description/node_queries.h"
#include "modules/fm_table.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_picture.h"
#include "ui/ui_preview.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace zelp::ui_test;

namespace ui_preview_option_test {

namespace {

// Item 916 has no value map: options are the bitmap ids themselves.
constexpr SettingItem kPictureItem = SettingItem::wdmFreeSizeWidth;
// The tests rely on how these ids behave when painted. 6245 raises no page-picture event, 6001
// raises one with the portrait paper size, and 6002 raises one with the landscape size. 6003 gives
// a second landscape candidate that has to stay silent once 6002 has reported.
constexpr DWORD kOther = 6245, kPortrait = 6001, kLandscape = 6002, kLandscape2 = 6003;

// One event as the hook saw it. Fields that do not belong to the event stay 0: a page picture
// fills width and height, a brightness question fills option.
struct Seen {
    DWORD event;
    std::int64_t width, height;
    std::uint64_t option;
};
// Events in order of arrival. It is a global because the hook is a plain function with no place
// for a fixture pointer.
std::vector<Seen> gSeen;
// The option id whose brightness question Record answers with 10. The value 0 matches none of the
// options used here, so by default the brightness is left as the caller set it.
std::uint64_t gBrightnessFor = 0;

// Keeps the two preview events and ignores the rest, returning FALSE for all of them. The
// brightness answer goes back through the caller's own event structure, not through the return
// value.
BOOL Record(SettingContext*, DWORD event, void* argument) {
    if (event == kEventPagePicture) {
        const auto* e = static_cast<PagePictureEvent*>(argument);
        gSeen.push_back({event, e->paperWidth, e->paperHeight, 0});
    } else if (event == kEventPreviewBrightness) {
        auto* e = static_cast<PreviewBrightnessEvent*>(argument);
        gSeen.push_back({event, 0, 0, e->option});
        if (e->option == gBrightnessFor)
            e->brightness = 10;
    }
    return FALSE;
}

class OptionPreviewTest : public PictureTest {
  protected:
    // The globals outlive a test, so they are cleared before the hook is set; otherwise events of
    // an earlier test would be counted in this one. The vocabulary must be filled before Load,
    // which passes its table to the description loader.
    OptionPreviewTest() {
        gSeen.clear();
        gBrightnessFor = 0;
        FmSetModuleEventHook(Record);
        vocabulary.symbols = {{"ZPD_Picture", {ItemId(kPictureItem), 700}}};
        vocabulary.constants = {{"PIC_OTHER", kOther},
                                {"PIC_LAND", kLandscape},
                                {"PIC_PORT", kPortrait},
                                {"PIC_LAND2", kLandscape2}};
    }
    // The order matters: the hook goes first so that nothing more is recorded, then the context
    // lets go of the description before its memory is freed, because ctx->description points at
    // the same block as image. In a test that never calls Load, image is still null here.
    ~OptionPreviewTest() override {
        FmSetModuleEventHook(nullptr);
        ctx->description = nullptr;
        DscFreeMemory(image);
    }
    // Builds a one-item description and makes it the context's. The result is null when the text
    // does not load or the item has no node, so callers assert on it. Call it once per test, since
    // the fixture holds and frees a single image.
    const ItemNode* Load(const char* type) {
        // The type is "PickOne" or "PickMany". The order of the four option lines is part of the
        // test: a PickMany control is expected to list its layers in this order, 6245, 6002, 6001,
        // 6003, which puts a landscape page before the portrait one.
        const std::string text = std::string("*OpenUI *ZPD_Picture: ") + type +
                                 "\n*ZPD_Picture PIC_OTHER A: \"\"\n"
                                 "*ZPD_Picture PIC_LAND B: \"\"\n"
                                 "*ZPD_Picture PIC_PORT C: \"\"\n"
                                 "*ZPD_Picture PIC_LAND2 D: \"\"\n"
                                 "*DefaultZPD_Picture: PIC_OTHER\n*CloseUI\n";
        image = zelp::test::LoadDescriptionImage(text, &vocabulary.table);
        ctx->description = static_cast<const DescImage*>(image);
        return image != nullptr ? DscFindItemNode(ctx, ItemId(kPictureItem)) : nullptr;
    }
    // Paints on a throwaway canvas without a page record. The tests that use it look at the
    // recorded events and the work area afterwards, not at pixels.
    void Paint(ControlRecord& control) {
        Canvas c(80, 80);
        const RECT r{0, 0, 80, 80};
        UiPaintOptionPreview(ctx, nullptr, &control, c.dc, &r);
    }
    zelp::test::TestVocabulary vocabulary;
    // Owned by the fixture and released in the destructor; ctx->description is a borrowed pointer
    // to the same memory.
    void* image = nullptr;
};

TEST_F(OptionPreviewTest, ASingleChoiceDrawsOnlyItsCurrentOption) {
    ControlRecord control{};
    control.ruleNode = Load("PickOne");
    ASSERT_NE(control.ruleNode, nullptr);
    // The current option is read through the item, so it is set to something other than the
    // description's default. The default is 6245 and the setting is 6001, so a list of just 6001
    // proves that the setting decided, not the default or the first option.
    control.item = StgFindItem(ctx, kPictureItem);
    Set(kPictureItem, kPortrait);
    DWORD layers[8] = {};
    ASSERT_EQ(UiListOptionPreviewLayers(ctx, &control, layers, 8), 1);
    EXPECT_EQ(layers[0], kPortrait);
    Paint(control);
    // One brightness question, for the one candidate, and its page picture.
    ASSERT_EQ(gSeen.size(), 2u);
    // The fields also prove the order without comparing event numbers. A page-picture record has
    // option 0, so finding 6001 in the first entry means the brightness question came before the
    // page picture.
    EXPECT_EQ(gSeen[0].option, kPortrait);
    EXPECT_EQ(gSeen[1].width, kPortraitPaperWidth);
    EXPECT_EQ(gSeen[1].height, kPortraitPaperHeight);
}

TEST_F(OptionPreviewTest, TheFirstPagePictureRaisesTheEventOnceWithItsPaper) {
    ControlRecord control{};
    control.ruleNode = Load("PickMany");
    ASSERT_NE(control.ruleNode, nullptr);
    DWORD layers[8] = {};
    // No current value is set and no item is given: a PickMany control stacks its options, so all
    // four come back.
    ASSERT_EQ(UiListOptionPreviewLayers(ctx, &control, layers, 8), 4);
    EXPECT_EQ(std::vector<DWORD>(layers, layers + 4),
              (std::vector<DWORD>{kOther, kLandscape, kPortrait, kLandscape2}));
    Paint(control);
    // The brightness questions are recorded too, so page pictures are picked out by event. Of the
    // stack 6245, 6002, 6001, 6003, the first page picture is 6002. A second event, or portrait
    // sizes from 6001, would mean that a later layer had reported as well.
    int pictures = 0;
    for (const Seen& s : gSeen)
        if (s.event == kEventPagePicture) {
            ++pictures;
            EXPECT_EQ(s.width, kLandscapePaperWidth);
            EXPECT_EQ(s.height, kLandscapePaperHeight);
        }
    EXPECT_EQ(pictures, 1);
}

TEST_F(OptionPreviewTest, BrightnessAndColourBalanceAreNeutralAfterwards) {
    ControlRecord control{};
    control.ruleNode = Load("PickMany");
    ASSERT_NE(control.ruleNode, nullptr);
    // The first word marks the data as a colour balance. The last six words are as many as the six
    // entries of colourBalance checked after painting.
    const std::uint16_t balance[9] = {kKindDataColourBalance, 0, 0, 917, 917, 917, 917, 917, 917};
    control.kindData = balance;
    // The value 20 is well away from the neutral 50 expected below, so a balance taken from this
    // setting and left behind would be noticed.
    Set(SettingItem::wdmFreeSizeLength, 20);
    // One layer in the middle of the stack gets a brightness of its own. Layers follow it, so the
    // reset is tested after a change and not just on an untouched work area.
    gBrightnessFor = kPortrait;
    WorkArea* w = UiPictureWork(ctx);
    // Taken before painting because the rule is that the caller's colour comes back, whatever it
    // was.
    const DWORD back = w->imageBackColour;
    Paint(control);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->colourBalance[i], 50) << i;
    EXPECT_EQ(w->keyNextPreviewPart, 0);
    EXPECT_EQ(w->imageBackColour, back);
    EXPECT_EQ(w->composePending, 0);
    // Paint's canvas has already deleted its drawing context by now, so a handle still kept here
    // would name one that no longer exists.
    EXPECT_EQ(w->keptDrawHandle, nullptr);
}

// A control without a node lists nothing, even with a null buffer of size 0, and painting it
// raises no events. The paint call must also take null for the control, the drawing context and
// the rectangle together.
TEST_F(OptionPreviewTest, NothingWithoutNodeOrOptions) {
    ControlRecord control{};
    EXPECT_EQ(UiListOptionPreviewLayers(ctx, &control, nullptr, 0), 0);
    Paint(control);
    UiPaintOptionPreview(ctx, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(gSeen.empty());
    // The results 1 and 2 are the values dmOrientation uses for portrait and landscape. 0 is the
    // answer for an id that is not a page picture.
    EXPECT_EQ(UiPagePictureOrientation(7414), 1);
    EXPECT_EQ(UiPagePictureOrientation(7415), 2);
    EXPECT_EQ(UiPagePictureOrientation(6047), 0);
}

// The sample's n-up picture: a rule refuses 9-up on large paper.
class SampleOptionPreviewTest : public PictureTest {
  protected:
    // Two contexts are at work in these tests. The sample description and its settings live in
    // f->ctx, which lists the layers, while ctx from the base fixture holds the picture modules
    // and does the drawing. ASSERT macros cannot be used in a constructor, so the result is kept
    // in loaded and the tests check it first.
    SampleOptionPreviewTest() : f(std::make_unique<zelp::test::EvaluatorFixture>()) {
        loaded = f->Load(zelp::test::SampleDescriptionText());
    }
    std::unique_ptr<zelp::test::EvaluatorFixture> f;
    bool loaded = false;

    // The control a symbol of the description names shows one picture.
    void ExpectOnePicture(const char* name, DWORD picture) {
        SCOPED_TRACE(name);
        const SymbolRecord* symbol = StgFindSymbolByName(name);
        // A failed ASSERT leaves only this helper, so a caller looping over many symbols still
        // goes on to the next one. The trace above tells which symbol failed.
        ASSERT_NE(symbol, nullptr);
        ControlRecord control{};
        control.ruleNode = DscGetNodeBySeq(&f->ctx, SymbolNumber(symbol->number));
        ASSERT_NE(control.ruleNode, nullptr);
        // There is room for more than the one expected layer, so that a surplus picture shows in
        // the count.
        DWORD layers[4] = {};
        ASSERT_EQ(UiListOptionPreviewLayers(&f->ctx, &control, layers, 4), 1);
        EXPECT_EQ(layers[0], picture);
    }

    // A picture drawn with its key colour transparent on a green canvas of
    // the size: the pixels it inks, and the colour it leaves at the corner.
    struct Drawn {
        // Pixels of the whole canvas that differ from kBack. Parts of a picture that are exactly
        // this green are not counted, and neither is anything that falls outside the canvas.
        int ink = 0;
        COLORREF corner = 0;
        // Used both as the canvas fill and as the colour that counts as no ink, so the two cannot
        // drift apart.
        static constexpr COLORREF kBack = RGB(0, 128, 0);
    };
    Drawn DrawTransparent(DWORD picture, INT width, INT height, POINT corner) {
        Canvas c(width, height, Drawn::kBack);
        const RECT r{0, 0, width, height};
        // Draws through ctx, not the sample's context, so the caller must have put the built
        // pictures in place with UseBuiltPictures first.
        UiDrawImage(ctx, nullptr, nullptr, c.dc, &r, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(picture)), kLayerTransparent,
                    TRUE);
        Drawn drawn;
        for (INT y = 0; y < height; ++y)
            for (INT x = 0; x < width; ++x)
                drawn.ink += c.At(x, y) != Drawn::kBack ? 1 : 0;
        // The corner must lie inside the canvas, because GetPixel returns CLR_INVALID outside it.
        // For a canvas of 24 by 19, {0, 18} is the bottom-left pixel.
        drawn.corner = c.At(corner.x, corner.y);
        return drawn;
    }
};

TEST_F(SampleOptionPreviewTest, AnExcludedOptionRemovesExactlyItsLayer) {
    ASSERT_TRUE(loaded);
    SettingContext* sample = &f->ctx;
    ControlRecord nup{};
    nup.ruleNode = DscFindItemNode(sample, 92);
    ASSERT_NE(nup.ruleNode, nullptr);
    nup.item = StgFindItem(sample, SettingItem::zdmNUPType);
    nup.buddyId = 2084;                  // with a buddy every option is a layer
    f->Set(SettingItem::dmPaperSize, 9); // A4
    // The pages-per-sheet kind picks its layouts: 2-up three, 4-up and
    // 9-up four each (across or down first, left to right or right to left).
    const struct {
        LONG_PTR kind;
        std::vector<DWORD> layers;
    } kinds[] = {
        {1, {6245, 6246, 6291}}, {2, {6249, 6250, 6248, 6247}}, {3, {6257, 6258, 6256, 6255}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        f->Set(SettingItem::zdmNUPPOSTKind, k.kind);
        DWORD layers[8] = {};
        const INT count = UiListOptionPreviewLayers(sample, &nup, layers, 8);
        // Comparing vectors checks the order as well as the set. The expected ids are not
        // ascending (6249, 6250, 6248, 6247 for kind 2), so a sorted list would fail.
        EXPECT_EQ(std::vector<DWORD>(layers, layers + count), k.layers);
    }
    f->Set(SettingItem::dmPaperSize, 8); // A3: no 9-up
    DWORD large[8] = {};
    // The kind is still 3 from the last round of the loop, so this asks for 9-up on A3 and expects
    // all four layouts to go. The check depends on kind 3 staying last in the table.
    EXPECT_EQ(UiListOptionPreviewLayers(sample, &nup, large, 8), 0);
    f->Set(SettingItem::zdmNUPPOSTKind, 2);
    // Still on A3, the 4-up kind keeps its four layouts, which shows that the rule removes 9-up
    // and not every layout on large paper.
    EXPECT_EQ(UiListOptionPreviewLayers(sample, &nup, large, 8), 4);
}

// The sample's preview: the sheet of paper the orientation turns, drawn
// alone (the watermark goes onto it).
TEST_F(SampleOptionPreviewTest, ThePreviewShowsTheSheetOfTheOrientation) {
    ASSERT_TRUE(loaded);
    SettingContext* sample = &f->ctx;
    const SymbolRecord* preview = StgFindSymbolByName("ZPD_IDC_BASIC_STATIC_PREVIEW");
    ASSERT_NE(preview, nullptr);
    ControlRecord control{};
    control.ruleNode = DscGetNodeBySeq(sample, SymbolNumber(preview->number));
    ASSERT_NE(control.ruleNode, nullptr);
    // Going back to 1 after 2 catches a picture that changes once and then sticks.
    const struct {
        LONG_PTR orientation;
        DWORD picture;
    } cases[] = {{1, kPortrait}, {2, kLandscape}, {1, kPortrait}};
    for (const auto& c : cases) {
        f->Set(SettingItem::dmOrientation, c.orientation);
        DWORD layers[4] = {};
        ASSERT_EQ(UiListOptionPreviewLayers(sample, &control, layers, 4), 1) << c.orientation;
        EXPECT_EQ(layers[0], c.picture) << c.orientation;
        EXPECT_NE(UiPagePictureOrientation(layers[0]), 0);
    }
}

// The sample's picture buttons beside the preset list have no caption: their
// nodes list their pictures, and the orientation icons show the sheet the
// orientation turns; the build's common module draws each picture.
TEST_F(SampleOptionPreviewTest, PresetButtonsAndOrientationIconsShowTheirPictures) {
    ASSERT_TRUE(loaded);
    SettingContext* sample = &f->ctx;
    constexpr DWORD kPresets = 7950, kSave = 7951, kUpright = 7952, kTurned = 7953;
    // The picture depends on the button's job and not on its page: the six maintenance buttons
    // share 7950 and the five preset-save buttons share 7951.
    const struct {
        const char* symbol;
        DWORD picture;
    } buttons[] = {{"ZPD_IDC_PRESET_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_BASIC_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_EDIT_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_FINISH_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_OTHERS_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_CVRMARK_BUTTON_MAINTENANCE", kPresets},
                   {"ZPD_IDC_BASIC_BUTTON_PRESETSAVE", kSave},
                   {"ZPD_IDC_EDIT_BUTTON_PRESETSAVE", kSave},
                   {"ZPD_IDC_FINISH_BUTTON_PRESETSAVE", kSave},
                   {"ZPD_IDC_OTHERS_BUTTON_PRESETSAVE", kSave},
                   {"ZPD_IDC_CVRMARK_BUTTON_PRESETSAVE", kSave}};
    for (const auto& b : buttons) {
        ExpectOnePicture(b.symbol, b.picture);
    }
    for (const char* name : {"ZPD_IDC_PRESET_BMP_ORIENTATION", "ZPD_IDC_BASIC_BMP_ORIENTATION"}) {
        SCOPED_TRACE(name);
        const SymbolRecord* symbol = StgFindSymbolByName(name);
        ASSERT_NE(symbol, nullptr);
        ControlRecord control{};
        control.ruleNode = DscGetNodeBySeq(sample, SymbolNumber(symbol->number));
        ASSERT_NE(control.ruleNode, nullptr);
        // Only the first pair names its type. The loop deduces the list's element type from it,
        // and the other braces convert to the same pair.
        for (const auto& [orientation, picture] :
             {std::pair<LONG_PTR, DWORD>{1, kUpright}, {2, kTurned}, {1, kUpright}}) {
            f->Set(SettingItem::dmOrientation, orientation);
            DWORD layers[4] = {};
            ASSERT_EQ(UiListOptionPreviewLayers(sample, &control, layers, 4), 1) << orientation;
            EXPECT_EQ(layers[0], picture) << orientation;
        }
    }
    // Each picture draws ink of its own and keeps its key colour transparent.
    ASSERT_NE(UseBuiltPictures(), nullptr);
    for (DWORD picture : {kPresets, kSave, kUpright, kTurned}) {
        SCOPED_TRACE(picture);
        const Drawn drawn = DrawTransparent(picture, 24, 24, {0, 0});
        // An id the module does not hold leaves the canvas green, which would satisfy the corner
        // check alone. Asking for more than 60 inked pixels of the 576 shows that a picture was
        // really drawn.
        EXPECT_GT(drawn.ink, 60);
        EXPECT_EQ(drawn.corner, Drawn::kBack);
    }
}

// The printer picture is the body with the option units that are installed
// on it; the extension beside it shows the large-capacity tank when that is
// installed, and the colour icon the colour mode.
TEST_F(SampleOptionPreviewTest, PrinterPictureAndColourIconFollowTheSettings) {
    ASSERT_TRUE(loaded);
    SettingContext* sample = &f->ctx;
    constexpr DWORD kBody = 7413, kDuplex = 7465, kFinisher = 7466, kTank = 7930;
    constexpr DWORD kColour = 7931, kGreys = 7932;
    // Returns the layers of a named control under the current settings. It uses EXPECT because
    // ASSERT returns without a value and so does not fit a lambda that returns a vector. After a
    // failed lookup the list is simply empty.
    auto layers = [&](const char* name) {
        const SymbolRecord* symbol = StgFindSymbolByName(name);
        EXPECT_NE(symbol, nullptr) << name;
        ControlRecord control{};
        if (symbol != nullptr)
            control.ruleNode = DscGetNodeBySeq(sample, SymbolNumber(symbol->number));
        EXPECT_NE(control.ruleNode, nullptr) << name;
        DWORD out[8] = {};
        const INT n =
            control.ruleNode != nullptr ? UiListOptionPreviewLayers(sample, &control, out, 8) : 0;
        // A negative count would make an invalid range, so it is read as no layers.
        return std::vector<DWORD>(out, out + std::max<INT>(n, 0));
    };
    constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex,
                          kFinisher50 = SettingItem::zdmOutputOption2TypeFin50,
                          kTankUnit = SettingItem::zdmSourceOptionTypeLCT1;
    // The body comes first and installed units follow it, duplex before finisher. The row {0, 1,
    // 1} gives 7413 and 7466 for the printer and 7930 for the extension. The last row repeats the
    // first, so layers must also disappear when the units are removed.
    const struct {
        LONG_PTR duplex, finisher, tank;
        std::vector<DWORD> printer, extension;
    } cases[] = {
        {0, 0, 0, {kBody}, {}},
        {1, 0, 0, {kBody, kDuplex}, {}},
        {1, 1, 0, {kBody, kDuplex, kFinisher}, {}},
        {0, 1, 1, {kBody, kFinisher}, {kTank}},
        {0, 0, 0, {kBody}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duplex << c.finisher << c.tank);
        // All three units are written for every row, so no row depends on what the one before it
        // left installed.
        f->Set(kDuplexUnit, c.duplex);
        f->Set(kFinisher50, c.finisher);
        f->Set(kTankUnit, c.tank);
        // The same two controls exist on three pages and must agree, for example
        // ZPD_IDC_INIT_BMP_PRINTER and ZPD_IDC_OPTION_BMP_PRINTER.
        for (const char* page : {"BASIC", "INIT", "OPTION"}) {
            EXPECT_EQ(layers((std::string("ZPD_IDC_") + page + "_BMP_PRINTER").c_str()), c.printer);
            EXPECT_EQ(layers((std::string("ZPD_IDC_") + page + "_BMP_EXTENSIONS").c_str()),
                      c.extension);
        }
    }
    // The option values are looked up by name, so the test does not depend on the numbers the
    // vocabulary gives them.
    const ConstantRecord* grey = StgFindConstantByName("IDS_COLOR_1");
    const ConstantRecord* colour = StgFindConstantByName("IDS_COLOR_2");
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(colour, nullptr);
    for (const auto& [option, picture] : {std::pair<LONG_PTR, DWORD>{colour->value, kColour},
                                          {grey->value, kGreys},
                                          {colour->value, kColour}}) {
        f->SetOption(SettingItem::dmColor, option);
        EXPECT_EQ(layers("ZPD_IDC_PRESET_BMP_COLOR"), std::vector<DWORD>{picture}) << option;
        EXPECT_EQ(layers("ZPD_IDC_BASIC_BMP_COLOR"), std::vector<DWORD>{picture}) << option;
    }
}

// Every icon beside a row and every picture of the cover, mark and chapter
// dialogs has its one picture, and the common module draws each with ink of
// its own over a transparent ground.
TEST_F(SampleOptionPreviewTest, IconsAndDialogPicturesShowTheirPicture) {
    ASSERT_TRUE(loaded);
    constexpr DWORD kPaper = 7933, kPrint = 7934, kScale = 7935, kPrinter = 7936, kBlank = 7937,
                    kFront = 7938, kBoth = 7939, kCover = 7940, kInput = 7941, kMark = 7942,
                    kBack = 7943, kChapter = 7944, kTray = 7945, kCopier = 7946;
    // Several dialogs share a picture: the printer 7936 appears in the cover, mark, back cover and
    // reverse cover dialogs, and the back cover and reverse cover both use 7943. Changing one id
    // therefore affects several rows.
    const struct {
        const char* symbol;
        DWORD picture;
    } icons[] = {
        {"ZPD_IDC_PRESET_BMP_PAPERSIZE", kPaper},
        {"ZPD_IDC_BASIC_BMP_PAPERSIZE", kPaper},
        {"ZPD_IDC_PRESET_BMP_PRINTSIZE", kPrint},
        {"ZPD_IDC_BASIC_BMP_PRINTSIZE", kPrint},
        {"ZPD_IDC_PRESET_BMP_ARROW_SCALE", kScale},
        {"ZPD_IDC_BASIC_BMP_ARROW_SCALE", kScale},
        {"ZPD_IDC_EDIT_BMP_ARROW_SCALE", kScale},
        {"ZPD_IDC_COVER_BMP_PRINTER", kPrinter},
        {"ZPD_IDC_COVER_BMP_NOPRINT", kBlank},
        {"ZPD_IDC_COVER_BMP_SPRINT", kFront},
        {"ZPD_IDC_COVER_BMP_DPRINT", kBoth},
        {"ZPD_IDC_COVER_BMP_COVER", kCover},
        {"ZPD_IDC_COVER_BMP_INPUT", kInput},
        {"ZPD_IDC_MARK_BMP_PRINTER", kPrinter},
        {"ZPD_IDC_MARK_BMP_NOPRINT", kBlank},
        {"ZPD_IDC_MARK_BMP_PRINT", kFront},
        {"ZPD_IDC_MARK_BMP_MARK", kMark},
        {"ZPD_IDC_MARK_BMP_INPUT", kInput},
        {"ZPD_IDC_BACKCOVER_BMP_PRINTER", kPrinter},
        {"ZPD_IDC_BACKCOVER_BMP_NOPRINT", kBlank},
        {"ZPD_IDC_BACKCOVER_BMP_SPRINT", kFront},
        {"ZPD_IDC_BACKCOVER_BMP_DPRINT", kBoth},
        {"ZPD_IDC_BACKCOVER_BMP_COVER", kBack},
        {"ZPD_IDC_BACKCOVER_BMP_INPUT", kInput},
        {"ZPD_IDC_REVERSECOVER_BMP_PRINTER", kPrinter},
        {"ZPD_IDC_REVERSECOVER_BMP_NOPRINT", kBlank},
        {"ZPD_IDC_REVERSECOVER_BMP_PRINT", kFront},
        {"ZPD_IDC_REVERSECOVER_BMP_REVERSECOVER", kBack},
        {"ZPD_IDC_REVERSECOVER_BMP_INPUT", kInput},
        {"ZPD_IDC_CHAPTER_BMP_CHAPTER", kChapter},
        {"ZPD_IDC_CHAPTER_BMP_ILLUSTRATION", kChapter},
        {"ZPD_IDC_CHAPTER_BMP_INPUT", kInput},
        {"ZPD_IDC_CHAPTER_BMP_TRAY", kTray},
        {"ZPD_IDC_CVRMARK_BMP_TRAY", kTray},
        {"ZPD_IDC_ILLEGALCOPY_PROTECT_BMP_PRINDED", kPrinter},
        {"ZPD_IDC_ILLEGALCOPY_PROTECT_BMP_ARROW_PREVIEW", kScale},
        {"ZPD_IDC_ILLEGALCOPY_PROTECT_BMP_COPIED", kCopier},
    };
    // Listing needs only the description in f->ctx, so it runs before any picture module is
    // loaded.
    for (const auto& icon : icons) {
        ExpectOnePicture(icon.symbol, icon.picture);
    }
    ASSERT_NE(UseBuiltPictures(), nullptr);
    // Starts at 7930 to take in the tank and the two colour icons of the previous test, and so
    // draws 17 pictures up to 7946. The loop relies on the ids having no gap, and an id added
    // after kCopier needs the upper bound moved.
    for (DWORD picture = 7930; picture <= kCopier; ++picture) {
        SCOPED_TRACE(picture);
        const Drawn drawn = DrawTransparent(picture, 24, 19, {0, 18});
        EXPECT_GT(drawn.ink, 30);
        EXPECT_EQ(drawn.corner, Drawn::kBack);
    }
}

// Every picture control of the page table, an icon beside a row as much as
// a preview, has its description node in both samples, and each picture the
// node offers is one the build's modules hold: a control without them draws
// nothing where the page leaves it room.
TEST_F(SampleOptionPreviewTest, EveryPictureControlOfThePagesHasItsPictureInBothSamples) {
    // Both built modules are put in place because the layers found below are loaded through ctx,
    // whichever of the two holds them.
    UseBuiltModule(u"ZL186RUS.DLL");
    ASSERT_NE(UseBuiltPictures(), nullptr);
    constexpr SettingItem kTankUnit =
        SettingItem::zdmSourceOptionTypeLCT1; // the extensions show the tank while it is installed
    const auto& pages = StgGetPageTable();
    for (const char* sample : {"/data/sample/ZLP186.ZPD", "/data/sample-color/ZLP186C.ZPD"}) {
        SCOPED_TRACE(sample);
        // Replaces the description loaded by the constructor, which is why this test does not look
        // at loaded.
        ASSERT_TRUE(f->Load(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + sample)));
        // Without the tank the extension controls list no layers, as the printer picture test
        // expects, and the check for a count above 0 would fail for them.
        f->Set(kTankUnit, 1);
        // Guards against an empty pass: if no control matched the kind, none of the checks inside
        // the loops would run.
        int pictures = 0;
        for (WORD p = 0; p < pages.count; ++p) {
            const PageRecord& page = pages.first[p];
            for (std::int16_t i = 0; i < page.controlCount; ++i) {
                // A copy, because the page table is read through a const reference and the node
                // found below has to be stored in the record. The other fields keep the values the
                // table gives them.
                ControlRecord control = page.controls[i];
                if (control.kind != KindId(ControlKind::ValuePicture))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "page " << page.pageId << " control " << control.controlId);
                ++pictures;
                control.ruleNode = DscFindNodeBySeq(&f->ctx, control.symbol);
                if (control.ruleNode == nullptr) {
                    // Reports the control and moves on, so one run names all the controls that
                    // lack a node instead of stopping at the first.
                    ADD_FAILURE() << "no description node";
                    continue;
                }
                DWORD layers[8] = {};
                const INT count = UiListOptionPreviewLayers(&f->ctx, &control, layers, 8);
                EXPECT_GT(count, 0);
                for (INT k = 0; k < count; ++k) {
                    DWORD size = 0;
                    // Only the presence of the bitmap is checked. The size is filled because the
                    // call asks for it, and the failing id is printed since the trace names just
                    // the page and the control.
                    EXPECT_NE(UiLoadBitmapResource(ctx, layers[k], &size), nullptr) << layers[k];
                }
            }
        }
        EXPECT_GT(pictures, 0);
    }
}

} // namespace

} // namespace ui_preview_option_test
