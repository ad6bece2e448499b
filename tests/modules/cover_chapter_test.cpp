// The covers-and-chapters module: media types copied to every cover-like
// sheet, the trays the device designated, the chapter list's saved copy for
// the settings history, the chapter dialog's closing buttons, the Delete
// button's state, and the dialogs' drop-downs and list rows.
#include "build_paths.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "description/host_library.h"
#include "description/option_lists.h"
#include "install/inst_device_query.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/cover_chapter.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/module.h"
#include "platform/user/window.h"
#include "platform/user/window_script.h"
#include "settings/fm_events.h"
#include "settings/library_memory.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/modules/chapter_fixture.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelp::test {
namespace cover_chapter_test {
namespace {

using Rows = std::vector<std::string>;

// The library kind for one test; the interface again afterwards.
struct HostLibrary {
    explicit HostLibrary(DscHostLibrary host) { DscSetHostLibrary(host); }
    ~HostLibrary() { DscSetHostLibrary(kDscHostInterface); }
};

using CoverChapterTest = ChapterTest;

// --- Media types -------------------------------------------------------------------------

TEST_F(CoverChapterTest, MediaTypeCopiesReachEveryOtherSheet) {
    const SettingItem items[] = {SettingItem::zdmCoverMediaType, SettingItem::zdmBackCoverMediaType,
                                 SettingItem::zdmMPInputMediaType, SettingItem::zdmChapterMediaType,
                                 SettingItem::zdmReverseCoverMediaType};
    for (WORD action = 303; action <= 307; ++action) {
        SCOPED_TRACE(action);
        const SettingItem source = items[action - 303];
        for (SettingItem item : items) {
            Set(item, 1);
        }
        Set(source, 5);
        EXPECT_EQ(FmCoverChapterOnAction(ctx, action, nullptr), 1);
        for (SettingItem item : items) {
            EXPECT_EQ(Get(item), 5) << item;
        }
    }
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 308, nullptr), 0);
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 299, nullptr), 0);
}

TEST_F(CoverChapterTest, LibrariesWithoutWindowsCopyMediaTypesOnly) {
    const HostLibrary constraint(kDscHostConstraint);
    Set(SettingItem::zdmCoverMediaType, 7);
    Set(SettingItem::zdmBackCoverMediaType, 1);
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 300, nullptr), 0);
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 302, nullptr), 0);
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 303, nullptr), 1);
    EXPECT_EQ(Get(SettingItem::zdmBackCoverMediaType), 7);
}

// --- Designated trays ----------------------------------------------------------------------

TEST_F(CoverChapterTest, TrayFlagWordsAnswerTheCoverTrayTest) {
    struct Case {
        DWORD flags;
        DWORD kind;
        std::uint64_t answer;
    } cases[] = {
        {0xA0, 0, 1}, {0xA0, 1, 1}, {0xA0, 2, 0}, {0xA0, 3, 1}, {0xA0, 4, 0},
        {0x40, 2, 1}, {0x1F, 0, 0}, {0x00, 1, 0}, {0x80, 0, 1},
    };
    for (const Case& c : cases) {
        FmCoverTrayTestArgs args{c.flags, c.kind, 0};
        EXPECT_EQ(FmCoverChapterOnEvent(ctx, 8, &args, nullptr), 1);
        EXPECT_EQ(args.answer, c.answer) << std::hex << c.flags << " kind " << c.kind;
    }
}

TEST_F(CoverChapterTest, AChapterTrayFlagSetsTheFirstDefaultTrayOnly) {
    for (SettingItem item : kFmChapterDefTrayItems) {
        Set(item, 0);
    }
    BYTE mask = 0x01;
    FmChapterTrayApplyArgs args{0xA0, 3, &mask};
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 9, &args, nullptr), 1);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray1), 3);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray2), 0);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray3), 0);
    EXPECT_EQ(mask, 0x05);

    FmChapterTrayApplyArgs third{0x80, 4, &mask};
    FmCoverChapterOnEvent(ctx, 9, &third, nullptr);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray3), 4);
    EXPECT_EQ(mask, 0x15);

    FmChapterTrayApplyArgs none{0x1F, 2, &mask};
    FmCoverChapterOnEvent(ctx, 9, &none, nullptr);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray1), 3);
    EXPECT_EQ(mask, 0x15);
    FmChapterTrayApplyArgs noByte{0x40, 2, nullptr};
    FmCoverChapterOnEvent(ctx, 9, &noByte, nullptr);
    EXPECT_EQ(Get(SettingItem::zdmChapterDefTray2), 2);
}

TEST_F(CoverChapterTest, ResetGivesTheChapterTraysTheFallbackSource) {
    const auto source = static_cast<LONG_PTR>(InstTrayCodeToPaperSource(3));
    for (SettingItem item : kFmChapterDefTrayItems) {
        Set(item, 9);
    }
    {
        const HostLibrary graphics(kDscHostGraphics);
        EXPECT_EQ(FmCoverChapterOnEvent(ctx, 10, nullptr, nullptr), 1);
        EXPECT_EQ(Get(SettingItem::zdmChapterDefTray1), 9)
            << "the graphics library keeps its trays";
    }
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 10, nullptr, nullptr), 1);
    for (SettingItem item : kFmChapterDefTrayItems) {
        EXPECT_EQ(Get(item), source) << ItemId(item);
    }
}

// --- Settings history -----------------------------------------------------------------------

// The module's 8-byte private block.
struct PrivateBlock {
    void* snapshot = nullptr;
};

TEST_F(CoverChapterTest, ARollbackRestoresTheListOfTheLatestPush) {
    PrivateBlock block;
    ASSERT_EQ(Add(u"2,5"), 0);
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 26, nullptr, &block), 0);
    ASSERT_NE(block.snapshot, nullptr);
    ASSERT_EQ(Add(u"9"), 0);
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 27, nullptr, &block), 0);
    Set(SettingItem::wdmChapterNum, 2); // the history puts the count back itself
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1", "5/0/1/1"}));
    const ChapterEntry* list = reinterpret_cast<const ChapterEntry*>(ctx->work->chapterList);
    EXPECT_EQ(list[2].page, 0) << "the page added after the push is gone";

    // A later push at the same level replaces the copy.
    ASSERT_EQ(Add(u"7"), 0);
    FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
    ASSERT_EQ(Add(u"8"), 0);
    FmCoverChapterOnEvent(ctx, 27, nullptr, &block);
    Set(SettingItem::wdmChapterNum, 3);
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1", "5/0/1/1", "7/0/1/1"}));

    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 2, nullptr, &block), 0);
    EXPECT_EQ(block.snapshot, nullptr);
}

TEST_F(CoverChapterTest, ACommittedInnerLevelLeavesTheOuterCopyForCancel) {
    PrivateBlock block;
    ASSERT_EQ(Add(u"2"), 0);
    ctx->work->historyDepth = 1; // the chapter dialog opens
    FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
    ASSERT_EQ(Add(u"4"), 0);
    ctx->work->historyDepth = 2; // a tooltip pushes and commits inside it
    FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
    ctx->work->historyDepth = 1;
    ASSERT_EQ(Add(u"6"), 0);
    FmCoverChapterOnEvent(ctx, 27, nullptr, &block); // Cancel
    Set(SettingItem::wdmChapterNum, 1);
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1"}));
    const ChapterEntry* list = reinterpret_cast<const ChapterEntry*>(ctx->work->chapterList);
    EXPECT_EQ(list[1].page, 0);
    // The level is spent: a second rollback there finds no copy.
    ASSERT_EQ(Add(u"8"), 0);
    FmCoverChapterOnEvent(ctx, 27, nullptr, &block);
    EXPECT_EQ(list[1].page, 8);
    ctx->work->historyDepth = 0;
    FmCoverChapterOnEvent(ctx, 2, nullptr, &block);
}

TEST_F(CoverChapterTest, ARollbackAfterTheLimitGrewStaysInsideBothBlocks) {
    PrivateBlock block;
    Set(SettingItem::wdmChapterMax, 2);
    ASSERT_EQ(Add(u"1,2"), 0);
    FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
    Set(SettingItem::wdmChapterMax, 6);
    ASSERT_EQ(Add(u"3-6"), 0);
    ASSERT_EQ(FmGetChapterCount(ctx), 6);
    FmCoverChapterOnEvent(ctx, 27, nullptr, &block);
    const ChapterEntry* list = reinterpret_cast<const ChapterEntry*>(ctx->work->chapterList);
    EXPECT_EQ(list[0].page, 1);
    EXPECT_EQ(list[1].page, 2);
    for (int i = 2; i <= 6; ++i) {
        EXPECT_EQ(list[i].page, 0) << i;
    }
    // A push with the larger list makes the copy larger.
    ASSERT_EQ(Add(u"3-6"), 0);
    FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
    Set(SettingItem::wdmChapterNum, 0);
    FmDeleteAllChapterEntries(ctx, nullptr);
    FmCoverChapterOnEvent(ctx, 27, nullptr, &block);
    Set(SettingItem::wdmChapterNum, 6);
    EXPECT_EQ(Entries().size(), 6u);
    EXPECT_EQ(Entries().back(), "6/0/1/1");
    FmCoverChapterOnEvent(ctx, 2, nullptr, &block);
}

TEST_F(CoverChapterTest, HistoryEventsWithoutBlockListOrCopyDoNothing) {
    PrivateBlock block;
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 26, nullptr, nullptr), 0);
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 26, nullptr, &block), 0);
    EXPECT_EQ(block.snapshot, nullptr) << "no list, no copy";
    ASSERT_EQ(Add(u"4"), 0);
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 27, nullptr, &block), 0);
    EXPECT_EQ(Entries(), (Rows{"4/0/1/1"}));
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 2, nullptr, nullptr), 0);
    {
        const HostLibrary constraint(kDscHostConstraint);
        FmCoverChapterOnEvent(ctx, 26, nullptr, &block);
        EXPECT_EQ(block.snapshot, nullptr) << "no history copy without windows";
    }
}

// --- Closing the chapter dialog ---------------------------------------------------------------

TEST_F(CoverChapterTest, OkCollectsTheTraysAndCancelTakesTheCountBack) {
    ASSERT_EQ(Add(u"2", 0, 3), 0);
    ASSERT_EQ(Add(u"6", 0, 2), 0);
    Set(SettingItem::wdmChapterTrayNum, 0);
    Set(SettingItem::wdmChapterUseTray1, 0);
    PageRecord dialog{};
    dialog.pageId = 1044;
    FmClosingButtonArgs ok{&dialog, nullptr, 1};
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 25, &ok, nullptr), 0);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayNum), 2);
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray1), 3);
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray2), 2);

    ASSERT_EQ(FmDeleteChapterEntry(ctx, nullptr, 0), 0);
    ASSERT_EQ(FmGetChapterCount(ctx), 1);
    FmClosingButtonArgs cancel{&dialog, nullptr, 2};
    FmCoverChapterOnEvent(ctx, 25, &cancel, nullptr);
    EXPECT_EQ(FmGetChapterCount(ctx), 2);

    PageRecord other{};
    other.pageId = 1030;
    Set(SettingItem::wdmChapterNum, 1);
    FmClosingButtonArgs elsewhere{&other, nullptr, 2};
    FmCoverChapterOnEvent(ctx, 25, &elsewhere, nullptr);
    EXPECT_EQ(FmGetChapterCount(ctx), 1);
}

// --- Windows ---------------------------------------------------------------------------------

// A context with the language module's strings and one page of real
// controls that the test lays out itself.
class CoverChapterWindowTest : public ChapterTest {
  protected:
    void SetUp() override {
        ChapterTest::SetUp();
        // The English module under the name of the context's language, so
        // that the context keeps it.
        const WCHAR* code = CfgGetLanguageCode(ctx);
        const std::u16string module =
            u"C:\\Windows\\Temp\\ZL186R" + std::u16string(code != nullptr ? code : u"") + u".DLL";
        WriteHostFile(machine.Host(module),
                      ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/ZL186RUS.DLL"));
        UiFreeResourceDlls(ctx);
        ctx->resourceDll = LoadLibraryW(module.c_str());
        ASSERT_NE(ctx->resourceDll, nullptr);
        ASSERT_EQ(UiGetLanguageResources(ctx), ctx->resourceDll);
        frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        platform::ClearWindowLog();
    }
    void TearDown() override {
        ctx->pages = {0, nullptr};
        DestroyWindow(frame);
        UiFreeResourceDlls(ctx);
        ctx->description = nullptr;
        DscFreeMemory(image);
        ChapterTest::TearDown();
    }

    void UseRules(const std::string& text) {
        image = LoadDescriptionImage(text);
        ASSERT_NE(image, nullptr);
        ctx->description = static_cast<const DescImage*>(image);
    }
    const ItemNode* Node(const char* symbol) {
        const SymbolRecord* record = StgFindSymbolByName(symbol);
        return record != nullptr ? StgGetItemNode(ctx, record->number) : nullptr;
    }
    HWND Child(const char16_t* cls, WORD id, DWORD style = 0) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, frame,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                               nullptr);
    }
    std::u16string String(DWORD id) {
        WCHAR text[kTextBufferChars] = {};
        UiLoadString(ctx, TextIdFromNumber(id), text, kTextBufferChars, TRUE);
        return text;
    }
    // A tray drop-down of the page under the trays' rules.
    bool TrayCombo(WORD id, const char* symbol, ItemRecord* item, WORD pageId, ControlRecord& combo,
                   PageRecord& page);
    std::vector<std::u16string> ComboTexts(HWND combo) {
        std::vector<std::u16string> out;
        const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            WCHAR text[kTextBufferChars] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    std::string Log() const {
        std::string joined;
        for (const std::string& line : platform::WindowLog()) {
            joined += line + "\n";
        }
        return joined;
    }

    HWND frame = nullptr;
    void* image = nullptr;
};

constexpr const char* kTrayRules = R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_COVER_CHOICE_TRAY: PickOne
*ZPD_IDC_COVER_CHOICE_TRAY IDC_COVERINPUTTRAY_1 T1: ""
*ZPD_IDC_COVER_CHOICE_TRAY IDS_COVERINPUTTRAY_3 T2: ""
*ZPD_IDC_COVER_CHOICE_TRAY IDS_COVERINPUTTRAY_2 T3: ""
*DefaultZPD_IDC_COVER_CHOICE_TRAY: IDC_COVERINPUTTRAY_1
*CloseUI
*OpenUI *ZPD_IDC_CHAPTER_CHOICE_TRAY: PickOne
*ZPD_IDC_CHAPTER_CHOICE_TRAY IDC_CHAPTERTRAY_1 T1: ""
*ZPD_IDC_CHAPTER_CHOICE_TRAY IDS_CHAPTERTRAY_3 T2: ""
*ZPD_IDC_CHAPTER_CHOICE_TRAY IDS_CHAPTERTRAY_2 T3: ""
*ZPD_IDC_CHAPTER_CHOICE_TRAY IDS_CHAPTERTRAY_4 T4: ""
*DefaultZPD_IDC_CHAPTER_CHOICE_TRAY: IDC_CHAPTERTRAY_1
*CloseUI
)";

bool CoverChapterWindowTest::TrayCombo(WORD id, const char* symbol, ItemRecord* item, WORD pageId,
                                       ControlRecord& combo, PageRecord& page) {
    UseRules(kTrayRules);
    combo.controlId = id;
    combo.ruleNode = Node(symbol);
    combo.item = item;
    combo.hwnd = Child(u"ComboBox", id, CBS_DROPDOWNLIST);
    page.pageId = pageId;
    page.hwnd = frame;
    return combo.ruleNode != nullptr && combo.hwnd != nullptr;
}

TEST_F(CoverChapterWindowTest, TheCoverTrayTheDeviceDesignatedIsMarked) {
    ControlRecord combo{};
    PageRecord page{};
    ASSERT_TRUE(TrayCombo(2440, "ZPD_IDC_COVER_CHOICE_TRAY", Item(SettingItem::zdmCoverInputTray),
                          1030, combo, page));

    Set(SettingItem::zdmCoverDefTray, 2); // stored value 2 is the third option (5)
    Set(SettingItem::ZPD_zdmBidiFunc, 0x01);
    Set(SettingItem::zdmCoverInputTray, 3);
    EXPECT_EQ(FmCoverChapterOnMessage(ctx, &page, &combo, WM_INITDIALOG, 0, 0, nullptr), 1);
    ASSERT_NE(String(916), u"");
    const std::u16string mark = u"   " + String(916);
    EXPECT_EQ(ComboTexts(combo.hwnd),
              (std::vector<std::u16string>{String(2), String(3), String(5) + mark}));
    EXPECT_EQ(SendMessageW(combo.hwnd, CB_GETITEMDATA, 2, 0), 5);
    EXPECT_EQ(SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0), 1) << "the current value, 3";

    // Not from the device: no mark.
    Set(SettingItem::ZPD_zdmBidiFunc, 0x40);
    FmCoverChapterOnMessage(ctx, &page, &combo, WM_INITDIALOG, 0, 0, nullptr);
    EXPECT_EQ(ComboTexts(combo.hwnd).back(), String(5));
    // Without a bound item nothing is filled, and the message is still taken.
    combo.item = nullptr;
    SendMessageW(combo.hwnd, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(FmCoverChapterOnMessage(ctx, &page, &combo, WM_INITDIALOG, 0, 0, nullptr), 1);
    EXPECT_EQ(SendMessageW(combo.hwnd, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(CoverChapterWindowTest, ChapterTraysAreMarkedByDesignationOrTrayMask) {
    ControlRecord combo{};
    PageRecord page{};
    ASSERT_TRUE(TrayCombo(2771, "ZPD_IDC_CHAPTER_CHOICE_TRAY", Item(SettingItem::wdmChapterTray),
                          1044, combo, page));

    Set(SettingItem::wdmChapterTrayMax, 2);
    Set(SettingItem::zdmChapterDefTray1, 1); // chapter tray 1 is stored value 1 (option 2)
    Set(SettingItem::zdmChapterDefTray2, 3); // chapter tray 2 is stored value 3 (option 3)
    Set(SettingItem::zdmChapterDefTray3, 2); // read only with a tray limit of 3
    Set(SettingItem::ZPD_zdmBidiFunc, 0x04 | 0x08 | 0x10);
    Set(SettingItem::zdmTrayChapterSep1, 0);
    Set(SettingItem::zdmTrayChapterSep2, 0);
    Set(SettingItem::zdmTrayChapterSep3, 1u << 27); // tray index 27 is option 4
    EXPECT_EQ(FmCoverChapterOnMessage(ctx, &page, &combo, WM_INITDIALOG, 0, 0, nullptr), 1);
    EXPECT_EQ(ComboTexts(combo.hwnd),
              (std::vector<std::u16string>{String(2) + u"   " + String(912),
                                           String(3) + u"   " + String(913), String(5),
                                           String(4) + u"   " + String(914)}));
    // The first matching designation wins.
    Set(SettingItem::zdmTrayChapterSep1, 1u << 1); // tray index 1 (option 3) is also chapter tray 1
    FmCoverChapterOnMessage(ctx, &page, &combo, WM_INITDIALOG, 0, 0, nullptr);
    EXPECT_EQ(ComboTexts(combo.hwnd)[1], String(3) + u"   " + String(912));
}

// The chapter dialog's list box and Delete button as a page of records.
class ChapterListWindowTest : public CoverChapterWindowTest {
  protected:
    void SetUp() override {
        CoverChapterWindowTest::SetUp();
        controls[0].controlId = ControlId(kFmChapterListBox);
        controls[0].hwnd = Child(u"ListBox", ControlId(kFmChapterListBox), LBS_NOTIFY);
        controls[1].controlId = ControlId(kFmChapterDeleteButton);
        controls[1].hwnd = Child(u"Button", ControlId(kFmChapterDeleteButton));
        page.pageId = 1044;
        page.hwnd = frame;
        page.controls = controls;
        page.controlCount = 2;
        ctx->pages = {1, &page};
    }
    HWND List() const { return controls[0].hwnd; }
    INT Message(INT control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return FmCoverChapterOnMessage(ctx, &page, &controls[control], message, wParam, lParam,
                                       nullptr);
    }
    // Event 3 for the Delete button: answered, and the state it left.
    std::pair<std::uint64_t, std::uint16_t> DeleteState() {
        controls[1].state = 0;
        FmControlStateArgs args{&controls[1], &page, 0, 0, ControlId(kFmChapterDeleteButton)};
        EXPECT_EQ(FmCoverChapterOnEvent(ctx, 3, &args, nullptr), 1);
        return {args.answered, static_cast<std::uint16_t>(controls[1].state & 0xC)};
    }

    ControlRecord controls[2]{};
    PageRecord page{};
};

TEST_F(ChapterListWindowTest, TheListBoxGetsOneRowPerUsableEntry) {
    ASSERT_EQ(Add(u"3"), 0);
    Set(SettingItem::wdmChapterMax, 5);
    EXPECT_EQ(Message(0, WM_INITDIALOG), 1);
    EXPECT_EQ(SendMessageW(List(), LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(List(), LB_GETCURSEL, 0, 0), 0);
    // Another control's command is not the list's.
    EXPECT_EQ(Message(0, WM_COMMAND, MAKEWPARAM(2776, LBN_SELCHANGE)), 0);
    // Pages the module does not serve answer 0.
    page.pageId = 1002;
    EXPECT_EQ(Message(0, WM_INITDIALOG), 0);
    EXPECT_EQ(FmCoverChapterOnMessage(ctx, nullptr, &controls[0], WM_INITDIALOG, 0, 0, nullptr), 0);
}

TEST_F(ChapterListWindowTest, DeleteIsGreyedUntilARowWithAnEntryIsSelected) {
    ASSERT_EQ(Add(u"3,8"), 0);
    Message(0, WM_INITDIALOG);
    SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(DeleteState(), (std::pair<std::uint64_t, std::uint16_t>{1, 0x4})) << "no selection";
    SendMessageW(List(), LB_SETCURSEL, 5, 0);
    EXPECT_EQ(DeleteState(), (std::pair<std::uint64_t, std::uint16_t>{1, 0x4})) << "empty row";
    SendMessageW(List(), LB_SETCURSEL, 1, 0);
    EXPECT_EQ(DeleteState(), (std::pair<std::uint64_t, std::uint16_t>{0, 0})) << "the rules decide";

    // Other controls are not the module's; without windows nothing is answered.
    FmControlStateArgs other{&controls[0], &page, 0, 0, ControlId(kFmChapterListBox)};
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 3, &other, nullptr), 0);
    const HostLibrary constraint(kDscHostConstraint);
    FmControlStateArgs args{&controls[1], &page, 0, 0, ControlId(kFmChapterDeleteButton)};
    EXPECT_EQ(FmCoverChapterOnEvent(ctx, 3, &args, nullptr), 0);
}

TEST_F(ChapterListWindowTest, RowsArePaintedAndTheColoursPutBack) {
    ASSERT_EQ(Add(u"4-6", 3, 1, 2), 0);
    ASSERT_EQ(Add(u"9", 1), 0);
    Message(0, WM_INITDIALOG);
    HDC dc = GetDC(List());
    ASSERT_NE(dc, nullptr);
    const COLORREF back = SetBkColor(dc, RGB(1, 2, 3));
    for (UINT row : {0u, 1u, 2u, 19u, 500u}) {
        for (WORD pageId : {WORD{1044}, WORD{1042}}) {
            page.pageId = pageId;
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ODT_LISTBOX;
            draw.CtlID = ControlId(kFmChapterListBox);
            draw.itemID = row;
            draw.itemAction = ODA_DRAWENTIRE;
            draw.itemState = row == 1 ? ODS_SELECTED | ODS_FOCUS : 0;
            draw.hwndItem = List();
            draw.hDC = dc;
            draw.rcItem = RECT{0, static_cast<LONG>(row % 10) * 16, 300,
                               static_cast<LONG>(row % 10) * 16 + 16};
            EXPECT_EQ(Message(0, WM_DRAWITEM, ControlId(kFmChapterListBox),
                              reinterpret_cast<LPARAM>(&draw)),
                      1);
            EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
            EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_MENUTEXT));
        }
    }
    SetBkColor(dc, back);
    ReleaseDC(List(), dc);
}

TEST_F(ChapterListWindowTest, TurningChaptersOnWarnsWhenAChapterUsesTheSourceTray) {
    ControlRecord check{};
    check.controlId = 2726;
    check.hwnd = Child(u"Button", 2726, BS_AUTOCHECKBOX);
    page.pageId = 1042;
    ASSERT_EQ(Add(u"2", 0, 3), 0);
    ASSERT_EQ(Add(u"5", 0, 4), 0);
    Set(SettingItem::zdmFuncSelectChapter, 0);
    auto click = [&] {
        platform::ClearWindowLog();
        return FmCoverChapterOnMessage(ctx, &page, &check, WM_COMMAND, MAKEWPARAM(2726, 0), 0,
                                       nullptr);
    };
    SendMessageW(check.hwnd, BM_SETCHECK, BST_CHECKED, 0);
    Set(kPublicDefaultSourceItem, 4);
    EXPECT_EQ(click(), 0);
    EXPECT_NE(Log().find("tray of the paper source"), std::string::npos)
        << Log() << "the second chapter feeds from the source tray";
    Set(kPublicDefaultSourceItem, 7);
    click();
    EXPECT_EQ(Log(), "") << "automatic tray selection";
    Set(kPublicDefaultSourceItem, 1);
    click();
    EXPECT_EQ(Log(), "") << "no chapter uses tray 1";
    Set(kPublicDefaultSourceItem, 3);
    Set(SettingItem::zdmFuncSelectChapter, 1);
    click();
    EXPECT_EQ(Log(), "") << "chapters were on already";
    Set(SettingItem::zdmFuncSelectChapter, 0);
    SendMessageW(check.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    click();
    EXPECT_EQ(Log(), "") << "the box was turned off";
}

TEST_F(ChapterListWindowTest, TheChapterDialogEmptiesItsPageTextAtStart) {
    ControlRecord edit{};
    edit.controlId = ControlId(kFmChapterPageEdit);
    WCHAR typed[] = u"1-3";
    StgSetItemText(ctx, Item(SettingItem::wdmChapterPage), typed);
    EXPECT_EQ(FmCoverChapterOnMessage(ctx, &page, &edit, WM_INITDIALOG, 0, 0, nullptr), 0);
    WCHAR text[kTextBufferChars] = {};
    StgGetItemText(ctx, Item(SettingItem::wdmChapterPage), text);
    EXPECT_EQ(std::u16string(text), u"");
}

} // namespace
} // namespace cover_chapter_test
} // namespace zelp::test
