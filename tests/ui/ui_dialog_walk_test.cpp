// The buttons of the sheets' pages that name a dialog open it, and it reads
// as well as the pages: every button in sight opens a window, the Units...
// buttons open the display unit dialog, the user settings sheet is titled
// by the quality it edits, and the dialogs of greyed buttons read.
#include "tests/ui/ui_sheet_walk_fixture.h"

namespace zelp::ui_test {
namespace ui_dialog_walk_test {
namespace {

using namespace sheet_walk;

// Each button of the sheets' pages that names a dialog opens it, with its
// lists filled and its texts fitting, in both languages, on both samples;
// the colour sample's margin dialog keeps its duplex margins.
TEST_F(SheetWalkTest, EachDialogButtonOpensItsDialog) {
    std::set<std::size_t> known; // the rows of the known faults the walks saw
    std::set<WORD> pages;
    // the quality summary of each language: the same on both samples, whose
    // settings it shows are the same
    std::map<std::u16string, std::u16string> quality;
    OnEachSampleAndLanguage([&](bool colour, const char16_t* language) {
        DialogWalk walk;
        walk.checks.japanese = std::u16string(language) == u"jp";
        PlayDocumentSheet([&](HWND w) { PressDialogButtons(walk, w); });
        ExpectDialogsOpened(walk);
        ExpectDialogWords(walk);
        EXPECT_TRUE(walk.checks.faults.empty()) << Faults(walk.checks);
        known.insert(walk.checks.known.begin(), walk.checks.known.end());
        pages.insert(walk.checks.pagesSeen.begin(), walk.checks.pagesSeen.end());
        ExpectPagesInSight(walk.checks);
        EXPECT_EQ(walk.positions, 4); // the four edges
        EXPECT_FALSE(walk.quality.empty());
        if (!quality.try_emplace(language, walk.quality).second) {
            EXPECT_EQ(Narrow(walk.quality), Narrow(quality[language]));
        }
        EXPECT_EQ(walk.checks.functionShown[kDuplexUnit] > 0, colour);
        DialogWalk device;
        device.rows = kDeviceDialogButtons;
        device.checks.japanese = walk.checks.japanese;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressDialogButtons(device, w); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        ExpectDialogsOpened(device);
        EXPECT_TRUE(device.checks.faults.empty()) << Faults(device.checks);
        known.insert(device.checks.known.begin(), device.checks.known.end());
        pages.insert(device.checks.pagesSeen.begin(), device.checks.pagesSeen.end());
        ExpectPagesInSight(device.checks);
        // the dialogs the dialogs' buttons open are read too: the settings
        // summaries of the presets dialog and of the limitations show the
        // settings they sum up
        EXPECT_TRUE(walk.checks.pagesSeen.contains(kUnitPage));
        EXPECT_FALSE(walk.summaries[kPresetsDialog].empty());
        EXPECT_TRUE(device.checks.pagesSeen.contains(kLimitationSummary));
        EXPECT_FALSE(device.summaries[kLimitationSummary].empty());
    });
    ExpectKnownFaultsSeen(known, pages);
}

// Every push button in sight and enabled on both sheets of both samples,
// in both languages, opens a window: its dialog, or a message that says why
// not.  One that the printer offers nothing behind is hidden, or greyed with
// the reason its information icon tells.
TEST_F(SheetWalkTest, EveryButtonInSightOpensAWindow) {
    OnEachSampleAndLanguage([&](bool, const char16_t*) {
        ButtonWalk doc;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressEveryButton(doc, w); });
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr,
                             DM_PROMPT | DM_OUT_BUFFER);
        ButtonWalk dev;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressEveryButton(dev, w); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        EXPECT_GT(doc.pressed, 0);
        EXPECT_GT(dev.pressed, 0);
        std::string silent;
        for (const std::string& s : doc.silent)
            silent += "document sheet " + s + "\n";
        for (const std::string& s : dev.silent)
            silent += "device sheet " + s + "\n";
        EXPECT_TRUE(silent.empty()) << "buttons that open nothing:\n" << silent;
        std::string unexplained;
        for (const std::string& s : doc.unexplained)
            unexplained += "document sheet " + s + "\n";
        for (const std::string& s : dev.unexplained)
            unexplained += "device sheet " + s + "\n";
        EXPECT_TRUE(unexplained.empty()) << "greyed buttons with no reason:\n" << unexplained;
        // every dialog a press opens is one the dialog walk opens and reads
        std::set<WORD> read;
        for (const std::span<const DialogButton> rows :
             {std::span<const DialogButton>(kDialogButtons),
              std::span<const DialogButton>(kDeviceDialogButtons)})
            for (const DialogButton& row : rows)
                read.insert(row.dialog);
        std::string unread;
        for (const ButtonWalk* walk : {&doc, &dev})
            for (const auto& [dialog, button] : walk->dialogs)
                if (!read.contains(dialog))
                    unread += "dialog " + std::to_string(dialog) + " of " + button + "\n";
        EXPECT_TRUE(unread.empty()) << "dialogs the dialog walk does not read:\n" << unread;
    });
}

// The Units... buttons of the margins and the custom sizes dialogs, the
// page and the button that open each dialog, and an edit of a length in it.
struct UnitsButton {
    WORD page, check, button, dialog, units, length;
};
constexpr UnitsButton kUnitsButtons[] = {
    {1003, 2103, 2104, 1024, 2505, 2396}, // Margins...: the left/right margin
    {1010, 0, 2158, 1017, 2366, 2392},    // Custom Sizes...: the length in inches
};
// The display-unit dialog's millimetre button.
constexpr WORD kMillimetres = 2182;

// The walk of one Units... button: where it stands, the dialogs it opened
// and the length the dialog shows after millimetres are chosen.
struct UnitsWalk {
    UnitsButton row{};
    bool pressed = false;
    WORD unitsOpened = 0;
    std::u16string before, after;
};

void PressUnits(UnitsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    SettingContext* ctx = nullptr;
    if (tab != nullptr) {
        if (w.pressed)
            return;
        w.pressed = true;
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        PageRecord* page = nullptr;
        for (int i = 0; i < tabs && page == nullptr; ++i) {
            if (ClickTab(tab, i)) {
                Settle();
                if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != w.row.page)
                    page = nullptr;
            }
        }
        if (page == nullptr)
            return;
        if (HWND check = GetDlgItem(page->hwnd, w.row.check);
            check != nullptr && SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
            ClickAt(check, 4, 4);
        Settle();
        HWND button = GetDlgItem(page->hwnd, w.row.button);
        ASSERT_NE(button, nullptr);
        ClickAt(button, 4, 4);
        Settle();
        return;
    }
    PageRecord* page = DialogPage(window, &ctx);
    if (page == nullptr)
        return;
    if (page->pageId == kUnitPage) {
        w.unitsOpened = page->pageId;
        ClickAt(GetDlgItem(window, kMillimetres), 4, 4);
        Settle();
        ClickAt(GetDlgItem(window, IDOK), 4, 4);
        Settle();
        return;
    }
    if (page->pageId != w.row.dialog)
        return;
    w.before = TextOf(GetDlgItem(window, w.row.length));
    HWND units = GetDlgItem(window, w.row.units);
    ASSERT_NE(units, nullptr);
    EXPECT_NE(IsWindowVisible(units), 0);
    EXPECT_NE(IsWindowEnabled(units), 0);
    ClickAt(units, 4, 4);
    Settle();
    // the lengths now show in millimetres (the custom size's in the edit
    // of millimetres that takes the inch edit's place)
    HWND length = GetDlgItem(window, w.row.length);
    if (IsWindowVisible(length) == 0)
        length = GetDlgItem(window, 2220);
    w.after = TextOf(length);
}

// Each Units... button opens the display-unit dialog; millimetres chosen
// there, its dialog shows its lengths in millimetres.
TEST_F(SheetWalkTest, EachUnitsButtonOpensTheDisplayUnitDialog) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    for (const UnitsButton& row : kUnitsButtons) {
        SCOPED_TRACE(testing::Message() << "button " << row.units << " of dialog " << row.dialog);
        UnitsWalk w;
        w.row = row;
        PlayDocumentSheet([&](HWND window) { PressUnits(w, window); });
        EXPECT_EQ(w.unitsOpened, kUnitPage);
        EXPECT_NE(w.before.find(u"in"), std::u16string::npos) << Narrow(w.before);
        EXPECT_NE(w.after.find(u"mm"), std::u16string::npos) << Narrow(w.after);
    }
}

// The title of the user settings sheet and the names of its tabs.
struct UserSettingsWalk {
    bool played = false;
    std::u16string title;
    std::vector<std::u16string> tabs;
};

// On the document sheet: shows the quality page and opens the user settings
// from it (its Edit... is greyed on the samples, which offer no user quality
// to edit); on the user settings sheet: notes its title and tabs.
void OpenUserSettings(UserSettingsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    if (w.played) {
        w.title = TextOf(window);
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < tabs; ++i) {
            char16_t text[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 127;
            SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
            w.tabs.emplace_back(text);
        }
        return;
    }
    w.played = true;
    if (PageRecord* quality = ShowPage(window, tab, kQualityPage)) {
        auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(quality->hwnd, DWLP_USER));
        UiOpenSubDialogPage(ctx, kUserQualityPage, quality->hwnd);
    }
}

// The user settings open as one sheet of their three pages, titled with
// what it edits: the user quality its first tab names, in both languages.
TEST_F(SheetWalkTest, TheUserSettingsSheetIsTitledByTheQualityItEdits) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        RepairListsIn(language);
        UserSettingsWalk w;
        PlayDocumentSheet([&](HWND window) { OpenUserSettings(w, window); });
        ASSERT_EQ(w.tabs.size(), 3u);
        EXPECT_EQ(w.title, w.tabs[0]) << Narrow(w.title) << " / " << Narrow(w.tabs[0]);
    }
}

// A greyed button's dialog, which its description names: the page of the
// button and the dialog's page.
struct GreyedButtonDialog {
    WORD page;
    UiPage dialog;
};
constexpr GreyedButtonDialog kGreyedButtonDialogs[] = {
    {1002, UiPage::ZPD_IDD_DIALOG_EXTENSIONS}, // Options...: the extension unit
    {1004, UiPage::ZPD_IDD_DIALOG_FOLDING},    // Settings...: the folding unit
    {1006, UiPage::ZPD_IDD_DIALOG_USER_PQC},   // Edit...: the user settings, a sheet of three pages
};

// The walk of the greyed buttons' dialogs: each one's controls checked as a
// dialog's, those of the user settings sheet's pages as a sheet's.
struct GreyedDialogsWalk {
    bool played = false;
    Walk dialogs;
    Walk sheet;
};

void OpenGreyedButtonsDialogs(GreyedDialogsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr) {
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx)) {
            Settle();
            CheckPage(w.dialogs, ctx, page);
        }
        return;
    }
    if (w.played) {
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < tabs; ++i) {
            SettingContext* ctx = nullptr;
            PageRecord* page = nullptr;
            if (ClickTab(tab, i) && (Settle(), ShownPage(window, &ctx, &page)) != nullptr)
                CheckPage(w.sheet, ctx, page);
        }
        return;
    }
    w.played = true;
    for (const GreyedButtonDialog& row : kGreyedButtonDialogs) {
        if (PageRecord* page = ShowPage(window, tab, row.page)) {
            auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(page->hwnd, DWLP_USER));
            UiOpenSubDialogPage(ctx, row.dialog, page->hwnd);
            Settle();
        }
    }
}

// The dialogs the samples' greyed buttons would open read as every other
// dialog does, on both samples, in both languages.
TEST_F(SheetWalkTest, TheDialogsOfTheGreyedButtonsRead) {
    std::set<std::size_t> known;
    std::set<WORD> pages;
    OnEachSampleAndLanguage([&](bool, const char16_t* language) {
        GreyedDialogsWalk w;
        w.dialogs.japanese = w.sheet.japanese = std::u16string(language) == u"jp";
        w.sheet.sheet = true;
        PlayDocumentSheet([&](HWND window) { OpenGreyedButtonsDialogs(w, window); });
        for (const Walk* walk : {&w.dialogs, &w.sheet}) {
            EXPECT_TRUE(walk->faults.empty()) << Faults(*walk);
            known.insert(walk->known.begin(), walk->known.end());
            pages.insert(walk->pagesSeen.begin(), walk->pagesSeen.end());
        }
        EXPECT_EQ(w.dialogs.pagesSeen, (std::set<WORD>{4033, 4034}));
        EXPECT_EQ(w.sheet.pagesSeen, (std::set<WORD>{1021, 1038, 1029}));
    });
    ExpectKnownFaultsSeen(known, pages);
}

} // namespace
} // namespace ui_dialog_walk_test
} // namespace zelp::ui_test
