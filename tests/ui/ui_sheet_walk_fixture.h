// The sheet walks' machine (the sample printers, a user's sheets in both
// languages), what every walk expects of what it saw, and the steps the
// walks share (a page shown by its tab, a list entry picked with keys).
#pragma once

#include "tests/ui/ui_sheet_walk_page.h"

namespace zelp::ui_test::sheet_walk {

class SheetWalkTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        for (const char* module : {"ZL186RUS.DLL", "ZL186RJP.DLL", "ZL18CRXX.DLL"}) {
            const std::string bytes =
                test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/" + module);
            for (const char* dir : {"C:\\Windows\\System32\\spool\\drivers\\x64\\",
                                    "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"}) {
                std::u16string path;
                for (const char* p : {dir, module})
                    for (const char* c = p; *c != 0; ++c)
                        path.push_back(static_cast<char16_t>(*c));
                test::WriteHostFile(machine.Host(path.c_str()), bytes);
            }
        }
    }
    void TearDown() override {
        zelp::platform::SetWindowStallHook({});
        CfgSetLanguageCodeForTest(nullptr);
        EntryTest::TearDown();
    }

    // Installs a sample driver folder as a user does (zelphost printer add:
    // its presets, stamps and custom sizes with it) and makes that printer
    // the one the walk opens.
    void UseSample(const char* folder, const char16_t* printerName) {
        const std::string narrow(printerName,
                                 printerName + std::char_traits<char16_t>::length(printerName));
        const test::HostResult added = test::RunHost(
            {"printer", "add", narrow, "--driver-dir",
             std::string(ZELP_SOURCE_DIR "/data/") + folder, "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(added.status, 0) << added.both();
        name = printerName;
        ClosePrinter(printer);
        printer = Open(name.c_str());
        ASSERT_NE(printer, nullptr);
    }
    void UseSamplePrinter() { UseSample("sample", u"ZELP Sample 186"); }
    // Makes the colour sample's printer the one the walk opens.
    void UseColourPrinter() { UseSample("sample-color", u"ZELP Sample 186 C"); }

    // Plays a step on each sample's printer in each interface language, the
    // printer's stored lists repaired in that language first.
    void OnEachSampleAndLanguage(
        const std::function<void(bool colour, const char16_t* language)>& step) {
        for (const bool colour : {false, true}) {
            SCOPED_TRACE(colour ? "colour sample" : "sample");
            if (colour)
                UseColourPrinter();
            else
                UseSamplePrinter();
            if (HasFatalFailure())
                return;
            for (const char16_t* language : {u"us", u"jp"}) {
                SCOPED_TRACE(Narrow(language));
                RepairListsIn(language);
                step(colour, language);
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // The presets stored for the printer.
    int StoredPresets() {
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        const int count = ctx != nullptr ? CfgGetPresetCount(ctx) : -1;
        StgCloseContext(ctx);
        StgFlushContextCaches(TRUE);
        return count;
    }

    // The stamp and custom-size lists are kept per interface language; the
    // printer was set up in English.  A printer set up in the walk's
    // language has its default lists in that language as well.
    void RepairListsIn(const char16_t* language) {
        CfgSetLanguageCodeForTest(language);
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        CfgRepairStoredLists(ctx);
        StgCloseContext(ctx);
        StgFlushContextCaches(TRUE);
    }

    Walk Document(const char16_t* language, SHORT orientation = 0) {
        RepairListsIn(language);
        Walk walk;
        walk.sheet = true;
        walk.japanese = std::u16string(language) == u"jp";
        // The application's device mode, turned when an orientation is given.
        std::vector<BYTE> in(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(in), nullptr, DM_OUT_BUFFER);
        if (orientation != 0) {
            Dm(in)->dmOrientation = orientation;
            Dm(in)->dmFields |= DM_ORIENTATION;
        }
        zelp::platform::SetWindowStallHook([&](HWND sheet) { WalkSheet(walk, sheet); });
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out),
                             orientation != 0 ? Dm(in) : nullptr,
                             DM_PROMPT | DM_OUT_BUFFER | (orientation != 0 ? DM_IN_BUFFER : 0));
        zelp::platform::SetWindowStallHook({});
        return walk;
    }
    Walk Device(const char16_t* language) {
        CfgSetLanguageCodeForTest(language);
        Walk walk;
        walk.sheet = true;
        walk.japanese = std::u16string(language) == u"jp";
        zelp::platform::SetWindowStallHook([&](HWND sheet) { WalkSheet(walk, sheet); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        return walk;
    }
    // Opens the document sheet as an application does, the hook called
    // with each window that waits for the user.
    template <typename Hook> void PlayDocumentSheet(Hook hook) {
        zelp::platform::SetWindowStallHook(hook);
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr,
                             DM_PROMPT | DM_OUT_BUFFER);
        zelp::platform::SetWindowStallHook({});
    }
    std::u16string name = kPrinter;
};

// Every preset drop-down the walk saw lists the stored presets.
inline void ExpectPresetChoices(const Walk& walk, int presets) {
    EXPECT_FALSE(walk.presetChoices.empty());
    for (const auto& [id, entries] : walk.presetChoices)
        EXPECT_EQ(entries, presets) << "preset drop-down " << id;
}

// The walk checked each page it reached with its controls in sight.
inline void ExpectPagesInSight(const Walk& walk) {
    for (WORD page : walk.pagesSeen)
        EXPECT_GT(walk.shown.contains(page) ? walk.shown.at(page) : 0, 0) << "page " << page;
}

// Each known fault of a page the walks checked is still there in one of
// them: a mended one leaves the table.
inline void ExpectKnownFaultsSeen(const std::set<std::size_t>& known, const std::set<WORD>& pages) {
    for (std::size_t r = 0; r < std::size(kKnownFaults); ++r) {
        const KnownFault& k = kKnownFaults[r];
        if (!pages.contains(k.page))
            continue;
        EXPECT_TRUE(known.contains(r)) << "page " << k.page << " control " << k.control << " \""
                                       << k.what << "\" is mended: its row leaves the known faults";
    }
}

inline std::string Faults(const Walk& walk) {
    std::string out;
    for (const std::string& f : walk.faults)
        out += f + "\n";
    return out;
}

constexpr WORD kPresetPage = 1001;
constexpr WORD kPresetChange = 2003;

// The quality page and the sheet of the user settings its Edit... opens.
constexpr WORD kQualityPage = 1006;
constexpr UiPage kUserQualityPage = UiPage::ZPD_IDD_DIALOG_USER_PQC;

inline PageRecord* ShowPage(HWND window, HWND tab, WORD pageId) {
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i)
        if (ClickTab(tab, i) && (Settle(), ShownPage(window, &ctx, &page)) != nullptr &&
            page->pageId == pageId)
            return page;
    return nullptr;
}

// Moves the list's choice with the arrow keys until it holds the option.
inline void PickWithKeys(HWND list, LRESULT option) {
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    SetFocus(list);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    Settle();
    for (LRESULT k = 0; k < count; ++k) {
        const auto at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) == option)
            break;
        SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
        Settle();
    }
    Settle();
}

} // namespace zelp::ui_test::sheet_walk
