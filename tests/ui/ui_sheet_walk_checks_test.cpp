// The walk's checks seen at work on pages a person changes: a frame of two
// columns ends under the rows left in sight, the scale boxes that apply take
// a value, planted faults are seen, the stamp's rows rise as one and one
// list of each twin pair shows per orientation.
#include "tests/ui/ui_sheet_walk_fixture.h"

namespace zelp::ui_test {
namespace ui_sheet_walk_checks_test {
namespace {

using namespace sheet_walk;

// The scale boxes of the basic and preset pages: the one zoom, the vertical
// and the horizontal zoom; the basic page's scaling switch and the list of
// how it scales, whose options say which of the boxes apply.
constexpr WORD kBasicPage = 1002;
constexpr WORD kBasicScaleBoxes[] = {2049, 2419, 2421};
constexpr WORD kPresetScaleBoxes[] = {2020, 2415, 2417};
constexpr WORD kScaleSwitch = 2069;
constexpr WORD kScaleKind = 2070;
constexpr LRESULT kOneZoom = 62;
constexpr LRESULT kSeparateZooms = 63;

// Which of the scale boxes take a value (one zoom, vertical, horizontal):
// on the basic page before the scaling is switched on, once the one zoom and
// then the separate zooms are picked in the list with the arrow keys, and
// on the preset page after that; then on both pages once the scaling is
// switched off again with the separate zooms still picked.  And whether the
// list takes a choice while the scaling is off, first and again.
struct ScaleWalk {
    bool played = false;
    std::vector<bool> before, oneZoom, separate, presetSeparate, offAgain, presetOffAgain;
    bool listBefore = true, listOffAgain = true;
};

std::vector<bool> ScaleBoxesEnabled(HWND page, std::span<const WORD> boxes) {
    std::vector<bool> out;
    for (WORD id : boxes)
        out.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
    return out;
}

// The page of the sheet that a click on its tab shows.
void PickZooms(ScaleWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    PageRecord* page = ShowPage(window, tab, kBasicPage);
    if (page == nullptr)
        return;
    HWND list = GetDlgItem(page->hwnd, kScaleKind);
    w.before = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    w.listBefore = IsWindowEnabled(list) != 0;
    HWND check = GetDlgItem(page->hwnd, kScaleSwitch);
    if (SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
        ClickAt(check, 4, 4);
    Settle();
    PickWithKeys(list, kOneZoom);
    w.oneZoom = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    PickWithKeys(list, kSeparateZooms);
    w.separate = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    if (PageRecord* presets = ShowPage(window, tab, kPresetPage))
        w.presetSeparate = ScaleBoxesEnabled(presets->hwnd, kPresetScaleBoxes);
    page = ShowPage(window, tab, kBasicPage);
    if (page == nullptr)
        return;
    check = GetDlgItem(page->hwnd, kScaleSwitch);
    if (SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return;
    ClickAt(check, 4, 4);
    Settle();
    w.offAgain = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    w.listOffAgain = IsWindowEnabled(GetDlgItem(page->hwnd, kScaleKind)) != 0;
    if (PageRecord* presets = ShowPage(window, tab, kPresetPage))
        w.presetOffAgain = ScaleBoxesEnabled(presets->hwnd, kPresetScaleBoxes);
}

// The user settings' Settings frame spans two columns; the rows at the foot
// of both (grey mode on the left, image and dithering on the right) hide.
constexpr WORD kUserSettingsFrame = 2261;
constexpr WORD kUserSettingsFootRows[] = {2259, 2260, 2252, 2253, 2278, 2257, 2258, 2709};

struct WideFrameWalk {
    bool played = false;
    bool hidden = false;
    std::vector<std::string> before, after; // the frame checks' faults
    LONG rise = 0;                          // pixels the frame's lower edge moved up
};

std::vector<std::string> FrameFaults(PageRecord* page) {
    std::vector<std::string> out;
    CheckFrameFeet(page, [&](WORD id, const std::string& what) {
        out.push_back(std::to_string(id) + ": " + what);
    });
    return out;
}

void HideFootRowsOfAWideFrame(WideFrameWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.hidden)
        return;
    if (w.played) {
        // the user settings sheet: its first page
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, 0) || (Settle(), ShownPage(window, &ctx, &page)) == nullptr ||
            PageOf(*page) != kUserQualityPage)
            return;
        w.hidden = true;
        w.before = FrameFaults(page);
        HWND frame = GetDlgItem(page->hwnd, kUserSettingsFrame);
        const RECT was = PlaceOnPage(page, frame);
        for (WORD id : kUserSettingsFootRows)
            ShowWindow(GetDlgItem(page->hwnd, id), SW_HIDE);
        UiCloseHiddenRows(page);
        w.after = FrameFaults(page);
        w.rise = was.bottom - PlaceOnPage(page, frame).bottom;
        return;
    }
    w.played = true;
    if (PageRecord* page = ShowPage(window, tab, 1006)) {
        auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(page->hwnd, DWLP_USER));
        UiOpenSubDialogPage(ctx, kUserQualityPage, page->hwnd);
        Settle();
    }
}

// A frame that spans two columns ends under the rows left in sight when
// rows at the foot of both hide, as a frame of one column does.
TEST_F(SheetWalkTest, AFrameOfTwoColumnsEndsUnderTheRowsLeftInSight) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    WideFrameWalk w;
    PlayDocumentSheet([&](HWND window) { HideFootRowsOfAWideFrame(w, window); });
    ASSERT_TRUE(w.hidden);
    EXPECT_TRUE(w.before.empty()) << ::testing::PrintToString(w.before);
    EXPECT_TRUE(w.after.empty()) << ::testing::PrintToString(w.after);
    EXPECT_GT(w.rise, 0);
}

// The boxes that apply take a value and the others stand greyed: under the
// one zoom the vertical and horizontal boxes, under separate zooms the one
// zoom's box, on both pages that show them, although the one zoom and the
// horizontal zoom are one setting.  While the scaling is off its list is
// greyed and the boxes stand as under the one zoom (a zoom typed turns the
// scaling on), whatever the list held when it was switched off; on both
// samples.
TEST_F(SheetWalkTest, TheScaleBoxesThatApplyTakeAValue) {
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour sample" : "sample");
        if (colour)
            UseColourPrinter();
        else
            UseSamplePrinter();
        if (HasFatalFailure())
            return;
        ScaleWalk w;
        PlayDocumentSheet([&](HWND window) { PickZooms(w, window); });
        EXPECT_EQ(w.before, (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(w.listBefore) << "the scaling list takes a choice while the scaling is off";
        EXPECT_EQ(w.oneZoom, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(w.separate, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(w.presetSeparate, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(w.offAgain, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(w.presetOffAgain, (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(w.listOffAgain)
            << "the scaling list takes a choice once the scaling is switched off";
    }
}

// Faults planted on the pages as a layout gone wrong would leave them: the
// walk's picture checks see each, and nothing of them before.
struct Plant {
    WORD page;
    WORD control;
    const char* what; // the start of what the walk says of it
};
constexpr WORD kStandardIcon = 2121, kPhotoIcon = 2123, kSpeedIcon = 2564, kNupOrder = 2085;
constexpr WORD kCoversPage = 1042, kKindHeading = 2736;
constexpr Plant kPlants[] = {
    // the standard and photo icons trade places: each stands beside the
    // other's mode
    {1006, kStandardIcon, "an icon"},
    {1006, kPhotoIcon, "an icon"},
    // the speed icon squeezed to half its width
    {1006, kSpeedIcon, "a picture drawn"},
    // the page order list of the layout page, narrowed to a third
    {1003, kNupOrder, "the picture name"},
    // the chapter sheets' "Kind" heading running into the next column
    {kCoversPage, kKindHeading, "the heading"},
};

struct PlantWalk {
    bool played = false;
    std::map<WORD, std::vector<std::string>> before, after; // by page
};

std::vector<std::string> PictureFaults(SettingContext* ctx, PageRecord* page) {
    std::vector<std::string> out;
    auto fault = [&](WORD id, const std::string& what) {
        out.push_back(std::to_string(id) + ": " + what);
    };
    // (the icons' places first: taking the picture lays the page out anew)
    CheckIconRows(ctx, page, fault);
    const PagePicture picture(page);
    CheckPictureShapes(ctx, page, picture, fault);
    CheckPictureNames(ctx, page, fault);
    CheckColumnHeadings(page, picture, fault);
    return out;
}

void Replace(HWND window, LONG dx, LONG width) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, r.left + dx, r.top, width, r.bottom - r.top, TRUE);
}

void PlantFaults(PlantWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, i) || (Settle(), ShownPage(window, &ctx, &page)) == nullptr ||
            (page->pageId != 1006 && page->pageId != 1003 && page->pageId != kCoversPage))
            continue;
        w.before[page->pageId] = PictureFaults(ctx, page);
        HWND at = page->hwnd;
        if (page->pageId == 1006) {
            RECT standard{}, photo{};
            GetWindowRect(GetDlgItem(at, kStandardIcon), &standard);
            GetWindowRect(GetDlgItem(at, kPhotoIcon), &photo);
            const LONG down = photo.top - standard.top;
            for (const auto& [id, dy] : {std::pair{kStandardIcon, down}, {kPhotoIcon, -down}}) {
                RECT r{};
                HWND icon = GetDlgItem(at, id);
                GetWindowRect(icon, &r);
                MapWindowPoints(nullptr, at, reinterpret_cast<POINT*>(&r), 2);
                MoveWindow(icon, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
            }
            RECT speed{};
            GetWindowRect(GetDlgItem(at, kSpeedIcon), &speed);
            Replace(GetDlgItem(at, kSpeedIcon), 0, (speed.right - speed.left) / 2);
        } else if (page->pageId == kCoversPage) {
            // a heading longer than its column
            SetWindowTextW(GetDlgItem(at, kKindHeading), u"Kind of the sheet put in before it");
        } else {
            RECT list{};
            GetWindowRect(GetDlgItem(at, kNupOrder), &list);
            Replace(GetDlgItem(at, kNupOrder), 0, (list.right - list.left) / 3);
        }
        Settle();
        w.after[page->pageId] = PictureFaults(ctx, page);
    }
}

TEST_F(SheetWalkTest, ThePictureChecksSeePlantedFaults) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    PlantWalk w;
    PlayDocumentSheet([&](HWND window) { PlantFaults(w, window); });
    ASSERT_EQ(w.after.size(), 3u);
    auto said = [](const std::vector<std::string>& faults, const Plant& p) {
        const std::string start = std::to_string(p.control) + ": " + p.what;
        return std::any_of(faults.begin(), faults.end(),
                           [&](const std::string& f) { return f.starts_with(start); });
    };
    for (const Plant& p : kPlants) {
        SCOPED_TRACE(std::to_string(p.page) + " " + std::to_string(p.control));
        EXPECT_FALSE(said(w.before[p.page], p));
        EXPECT_TRUE(said(w.after[p.page], p)) << ::testing::PrintToString(w.after[p.page]);
    }
}

// The layout page with rows of its middle column hidden (its two-sided
// rows, then its border lines, then its N-up orders): the stamp's box, its
// list and the buttons that act on it rise into the middle column as one
// where they fit under it, and stay in their column where only a part of
// them would.
constexpr WORD kLayoutPage = 1003;
constexpr WORD kStampBox = 2088;
struct StampCase {
    std::vector<WORD> hidden;
    LONG column; // the column the stamp's rows stand in
};
const StampCase kStampCases[] = {
    {{2086, 2404, 2087, 2467}, 2},
    {{2086, 2404, 2087, 2467, 2084}, 2}, // room for the box and its list only
    {{2086, 2404, 2087, 2467, 2084, 2085, 2466}, 1},
};

struct StampWalk {
    bool played = false;
    std::vector<std::vector<std::string>> faults; // the row blocks' faults of each case
    std::vector<LONG> columns;                    // the stamp's column in each case
};

void HideRowsBesideTheStamp(StampWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    PageRecord* page = ShowPage(window, tab, kLayoutPage);
    if (page == nullptr)
        return;
    for (const StampCase& c : kStampCases) {
        for (WORD id : c.hidden)
            ShowWindow(GetDlgItem(page->hwnd, id), SW_HIDE);
        UiCloseHiddenRows(page);
        std::vector<std::string> faults;
        CheckRowBlocks(page, [&](WORD id, const std::string& what) {
            faults.push_back(std::to_string(id) + ": " + what);
        });
        w.faults.push_back(faults);
        w.columns.push_back(ColumnOf(PlaceOnPage(page, GetDlgItem(page->hwnd, kStampBox))));
    }
}

TEST_F(SheetWalkTest, TheStampsRowsRiseAsOne) {
    OnEachSampleAndLanguage([&](bool, const char16_t*) {
        StampWalk w;
        PlayDocumentSheet([&](HWND window) { HideRowsBesideTheStamp(w, window); });
        ASSERT_EQ(w.columns.size(), std::size(kStampCases));
        for (std::size_t i = 0; i < w.columns.size(); ++i) {
            SCOPED_TRACE("case " + std::to_string(i));
            EXPECT_TRUE(w.faults[i].empty()) << ::testing::PrintToString(w.faults[i]);
            EXPECT_EQ(w.columns[i], kStampCases[i].column);
        }
    });
}

// Each picture list of the N-up, binding, staple and punch settings has a
// landscape twin: in either orientation exactly one of the two is shown,
// the one of that orientation, and both stand in the same place and show
// their options as pictures.
TEST_F(SheetWalkTest, OneListOfEachTwinPairShowsPerOrientation) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    constexpr SHORT kPortrait = 1;
    constexpr SHORT kLandscape = 2;
    for (const SHORT orientation : {kPortrait, kLandscape}) {
        SCOPED_TRACE(orientation == kPortrait ? "portrait" : "landscape");
        Walk doc = Document(u"us", orientation);
        for (const TwinPair& pair : kTwins) {
            SCOPED_TRACE(testing::Message() << "page " << pair.page << " list " << pair.portrait);
            ASSERT_TRUE(doc.twins.contains(pair.portrait));
            ASSERT_TRUE(doc.twins.contains(pair.landscape));
            const Seen& upright = doc.twins[pair.portrait];
            const Seen& turned = doc.twins[pair.landscape];
            EXPECT_EQ(upright.visible, orientation == kPortrait);
            EXPECT_EQ(turned.visible, orientation == kLandscape);
            EXPECT_TRUE(upright.pictures);
            EXPECT_TRUE(turned.pictures);
            EXPECT_EQ(upright.place.left, turned.place.left);
            EXPECT_EQ(upright.place.top, turned.place.top);
            EXPECT_EQ(upright.place.right, turned.place.right);
            EXPECT_EQ(upright.place.bottom, turned.place.bottom);
        }
    }
}

// The mouse comes to rest over the middle of a window, as a person moves it
// there: the cursor moves and the window under it is asked what it is.

} // namespace
} // namespace ui_sheet_walk_checks_test
} // namespace zelp::ui_test
