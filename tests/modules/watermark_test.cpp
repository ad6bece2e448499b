// The watermarks module: the action that writes the current stamp back to
// the list, the greyed delete and new-stamp buttons, the stamp list, and
// the face pickers of the text-stamp, margin and copy-protection dialogs.
#include "config/cfg_stamp_list.h"
#include "description/option_lists.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_table.h"
#include "modules/watermark.h"
#include "tests/ui/ui_page_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zelp::ui_test {
namespace watermark_test {
namespace {

constexpr SettingItem kTextName = SettingItem::wdmWmCharName;
class WatermarkTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        // No rules: the stamps load as they were stored.
        UseRules("*FileVersion: 1.0\n");
    }
    // n text stamps named "S0", "S1", ...
    void Stamps(INT n) {
        CfgSetStampCount(ctx, 0);
        StgSetItem(ctx, kCfgStampKindItem, 1);
        for (INT i = 0; i < n; ++i) {
            Name(u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
            ASSERT_TRUE(CfgSaveStamp(ctx, i));
        }
        ASSERT_EQ(CfgGetStampCount(ctx), n);
    }
    void Name(const std::u16string& name) {
        StgSetItemText(ctx, StgFindItem(ctx, kTextName), name.c_str());
    }
    std::u16string StoredName(INT n) {
        CfgLoadStamp(ctx, n);
        WCHAR text[64]{};
        StgGetItemText(ctx, StgFindItem(ctx, kTextName), text);
        return text;
    }
};

TEST_F(WatermarkTest, WriteActionStoresTheSelectedStampOnlyWhenOnAndListed) {
    struct Case {
        LONG_PTR on;
        LONG_PTR id;
        bool stored;
    };
    const Case cases[] = {{1, 2, true}, {0, 2, false}, {1, 3, false}, {1, -1, false}};
    for (const Case& c : cases) {
        Stamps(3);
        StgSetItem(ctx, kCfgStampKindItem, 1);
        Name(u"changed");
        StgSetItem(ctx, kCfgWatermarkOnItem, c.on);
        StgSetItem(ctx, kCfgStampIdItem, c.id);
        EXPECT_EQ(FmWatermarkOnAction(ctx, kFmActionStampWriteFile, nullptr), 1);
        EXPECT_EQ(CfgGetStampCount(ctx), 3) << c.on << " " << c.id;
        EXPECT_EQ(StoredName(2), c.stored ? u"changed" : u"S2") << c.on << " " << c.id;
    }
    EXPECT_EQ(FmWatermarkOnAction(ctx, 326, nullptr), 0);
}

TEST_F(WatermarkTest, DeleteAndNewButtonsGreyByListAndSelection) {
    PageRecord* page = StgFindPage(Pages(), kFmEditPage);
    ASSERT_NE(page, nullptr);
    struct Case {
        INT stamps;
        LONG_PTR selected;
        UiControl control;
        bool greyed;
    };
    const Case cases[] = {
        {8, 3, kFmStampDelete, true},   // a fixed stamp
        {8, 5, kFmStampDelete, false},  // the rules decide
        {32, 6, kFmStampNewText, true}, // the list is full
        {32, 6, kFmStampNewOverlay, true}, {31, 6, kFmStampNewImage, false},
    };
    for (const Case& c : cases) {
        Stamps(c.stamps);
        StgSetItem(ctx, kCfgStampIdItem, c.selected);
        ControlRecord* control = Control(kFmEditPage, c.control);
        ASSERT_NE(control, nullptr);
        control->state = 0;
        ControlStateEvent event{control, page, 0, 0, ControlId(c.control)};
        EXPECT_EQ(FmWatermarkOnEvent(ctx, kModuleEventControlState, &event, nullptr), 1);
        EXPECT_EQ(event.answered, c.greyed ? 1u : 0u) << ControlId(c.control) << " " << c.stamps;
        EXPECT_EQ(control->state, c.greyed ? 0x4 : 0) << ControlId(c.control) << " " << c.stamps;
    }
    ControlRecord* edit = Control(kFmEditPage, kFmStampEdit);
    ControlStateEvent other{edit, page, 0, 0, ControlId(kFmStampEdit)};
    EXPECT_EQ(FmWatermarkOnEvent(ctx, kModuleEventControlState, &other, nullptr), 0);
}

LRESULT OfferToWatermarks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam) {
    return FmWatermarkOnMessage(ctx, page, control, message, wParam, lParam, nullptr);
}

TEST_F(WatermarkTest, EditPageListsTheStampsAndDeletesOneAfterAsking) {
    Stamps(7);
    StgSetItem(ctx, kCfgWatermarkOnItem, 1);
    StgSetItem(ctx, kCfgStampIdItem, 6);
    UiSetModuleMessageHook(OfferToWatermarks);
    PageRecord* page = Open(kFmEditPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmEditPage, kFmStampList);
    ASSERT_NE(list->hwnd, nullptr);
    ASSERT_EQ(SendMessageW(list->hwnd, CB_GETCOUNT, 0, 0), 7);
    WCHAR text[64]{};
    SendMessageW(list->hwnd, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"S4");
    // Listing loaded every stamp but left the settings as they were.
    EXPECT_EQ(StgGetItem(ctx, kCfgStampIdItem), 6);
    EXPECT_EQ(SendMessageW(list->hwnd, CB_GETCURSEL, 0, 0), 6);

    ControlRecord* remove = Control(kFmEditPage, kFmStampDelete);
    auto press = [&] {
        return FmWatermarkOnMessage(ctx, page, remove, WM_COMMAND,
                                    MAKEWPARAM(ControlId(kFmStampDelete), BN_CLICKED), 0, nullptr);
    };
    Script("answer \"\" OK\n");
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(CfgGetStampCount(ctx), 6);
    EXPECT_EQ(SendMessageW(list->hwnd, CB_GETCOUNT, 0, 0), 6);
    // The last stamp went: stamp 0 is selected and the watermark is off.
    EXPECT_EQ(StgGetItem(ctx, kCfgStampIdItem), 0);
    EXPECT_EQ(StgGetItem(ctx, kCfgWatermarkOnItem), 0);
    // A fixed stamp is never deleted.
    SendMessageW(list->hwnd, CB_SETCURSEL, 3, 0);
    Script("answer \"\" OK\n");
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(CfgGetStampCount(ctx), 6);
}

// The entries of a combo box.
std::vector<std::u16string> Entries(HWND combo) {
    std::vector<std::u16string> entries;
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        WCHAR text[64]{};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 64) {
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
        }
        entries.emplace_back(text);
    }
    return entries;
}

bool Ascii(const std::u16string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; });
}

// The face pickers of one dialog: its combo, defaults button, face item and
// index item.
struct FacePicker {
    UiPage page;
    UiControl combo;
    UiControl defaults;
    SettingItem faceItem;
    SettingItem indexItem;
};
constexpr FacePicker kPickers[] = {
    {kFmTextStampPage, kFmTextStampFace, kFmTextStampDefaults, kFmStampFaceItem,
     SettingItem::wdmWmFont},
    {kFmMarginPage, kFmMarginFace, kFmMarginDefaults, kFmMarginFaceItem, SettingItem::wdmHFFont},
    {kFmCopyProtectPage, kFmCopyProtectFace, kFmCopyProtectDefaults, kFmCopyProtectFaceItem,
     SettingItem::wdmCopyProtectFont},
};

class WatermarkFaceTest : public WatermarkTest {
  protected:
    std::u16string Face(SettingItem item) {
        WCHAR text[64]{};
        StgGetItemText(ctx, StgFindItem(ctx, item), text);
        return text;
    }
    void SetFace(SettingItem item, const std::u16string& face) {
        StgSetItemText(ctx, StgFindItem(ctx, item), face.c_str());
    }
    // The face that stands in for one that is not installed.
    static std::u16string Fallback(const std::vector<std::u16string>& entries) {
        return std::find(entries.begin(), entries.end(), u"Arial") != entries.end() ? u"Arial"
                                                                                    : entries[0];
    }
    static LRESULT Index(const std::vector<std::u16string>& entries, const std::u16string& face) {
        return std::find(entries.begin(), entries.end(), face) - entries.begin();
    }
    // The installed faces in the order the combo lists them, from a page of
    // the picker opened with the face item holding face.
    std::vector<std::u16string> OpenWith(const FacePicker& p, const std::u16string& face) {
        SetFace(p.faceItem, face);
        page = Open(p.page);
        EXPECT_NE(page, nullptr);
        combo = Control(p.page, p.combo);
        EXPECT_NE(combo, nullptr);
        return combo != nullptr && combo->hwnd != nullptr ? Entries(combo->hwnd)
                                                          : std::vector<std::u16string>{};
    }
    LRESULT Selected() { return SendMessageW(combo->hwnd, CB_GETCURSEL, 0, 0); }
    INT Offer(ControlRecord* control, WORD notify) {
        return FmWatermarkOnMessage(ctx, page, control, WM_COMMAND,
                                    MAKEWPARAM(control->controlId, notify),
                                    reinterpret_cast<LPARAM>(control->hwnd), nullptr);
    }

    PageRecord* page = nullptr;
    ControlRecord* combo = nullptr;
};

TEST_F(WatermarkFaceTest, CombosListTrueTypeFacesAndSelectTheStoredOne) {
    UiSetModuleMessageHook(OfferToWatermarks);
    for (const FacePicker& p : kPickers) {
        std::vector<std::u16string> faces = OpenWith(p, u"No Such Face");
        if (faces.size() < 2) {
            GTEST_SKIP() << "fewer than two TrueType families on this machine";
        }
        for (LRESULT i = 0; i < static_cast<LRESULT>(faces.size()); ++i) {
            EXPECT_NE(faces[i][0], u'@') << PageId(p.page);
            EXPECT_EQ(SendMessageW(combo->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
        }
        // A face that is not installed: the default face, else the first.
        const std::u16string fallback = Fallback(faces);
        EXPECT_EQ(Face(p.faceItem), fallback) << PageId(p.page);
        EXPECT_EQ(Selected(), Index(faces, fallback)) << PageId(p.page);
        EXPECT_EQ(StgGetItem(ctx, p.indexItem), Index(faces, fallback)) << PageId(p.page);

        // An installed face is selected as it stands.
        const auto other = std::find_if(faces.rbegin(), faces.rend(),
                                        [&](const auto& f) { return Ascii(f) && f != fallback; });
        ASSERT_NE(other, faces.rend());
        const std::u16string installed = *other;
        faces = OpenWith(p, installed);
        EXPECT_EQ(Face(p.faceItem), installed) << PageId(p.page);
        EXPECT_EQ(Selected(), Index(faces, installed)) << PageId(p.page);
        EXPECT_EQ(StgGetItem(ctx, p.indexItem), Index(faces, installed)) << PageId(p.page);
    }
}

// The interface face a new printer stores (and any face a Windows machine
// has) is one the machine lists, so opening a picker and leaving it with
// OK keeps the stored face instead of taking the list's first entry.
TEST_F(WatermarkFaceTest, StoredWindowsFacesStayAsTheyAre) {
    UiSetModuleMessageHook(OfferToWatermarks);
    for (const FacePicker& p : kPickers) {
        for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New"}) {
            const std::vector<std::u16string> faces = OpenWith(p, face);
            ASSERT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << PageId(p.page);
            EXPECT_EQ(Face(p.faceItem), face) << PageId(p.page);
            EXPECT_EQ(Selected(), Index(faces, face)) << PageId(p.page);
            EXPECT_EQ(StgGetItem(ctx, p.indexItem), Index(faces, face)) << PageId(p.page);
            // The choice as OK takes it from the combo.
            FmOnFontComboSelect(ctx, page, combo, p.faceItem);
            EXPECT_EQ(Face(p.faceItem), face) << PageId(p.page);
        }
    }
}

TEST_F(WatermarkFaceTest, AChoiceIsTakenAndDefaultsRestoreTheInterfaceFace) {
    UiSetModuleMessageHook(OfferToWatermarks);
    for (const FacePicker& p : kPickers) {
        const std::vector<std::u16string> faces = OpenWith(p, u"No Such Face");
        if (faces.size() < 2) {
            GTEST_SKIP() << "fewer than two TrueType families on this machine";
        }
        const std::u16string fallback = Fallback(faces);
        const LRESULT pick = Index(faces, fallback) == 1 ? 0 : 1;
        SendMessageW(combo->hwnd, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
        EXPECT_EQ(Offer(combo, CBN_SELCHANGE), 1) << PageId(p.page);
        EXPECT_EQ(Face(p.faceItem), faces[pick]) << PageId(p.page);
        EXPECT_EQ(StgGetItem(ctx, p.indexItem), pick) << PageId(p.page);

        // Defaults: the interface face, whatever was chosen.
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 0);
        ControlRecord* defaults = Control(p.page, p.defaults);
        ASSERT_NE(defaults, nullptr) << PageId(p.page);
        EXPECT_EQ(Offer(defaults, BN_CLICKED), 1) << PageId(p.page);
        EXPECT_EQ(Face(p.faceItem), fallback) << PageId(p.page);
        EXPECT_EQ(Selected(), Index(faces, fallback)) << PageId(p.page);

        // Under the default lock the margin and copy-protection faces stay.
        SendMessageW(combo->hwnd, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
        Offer(combo, CBN_SELCHANGE);
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 1);
        Offer(defaults, BN_CLICKED);
        const bool kept = p.page != kFmTextStampPage;
        EXPECT_EQ(Face(p.faceItem), kept ? faces[pick] : fallback) << PageId(p.page);
        EXPECT_EQ(Selected(), kept ? pick : Index(faces, fallback)) << PageId(p.page);
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 0);
    }
}

TEST_F(WatermarkFaceTest, CombosWithoutWindowOrEntriesChangeNothing) {
    ControlRecord none{};
    none.controlId = ControlId(kFmMarginFace);
    SetFace(kFmMarginFaceItem, u"Kept");
    FmFillFontCombo(ctx, nullptr, &none, kFmMarginFaceItem);
    FmOnFontComboSelect(ctx, nullptr, &none, kFmMarginFaceItem);
    EXPECT_EQ(Face(kFmMarginFaceItem), u"Kept");
    // No such combo on the page: nothing to reset.
    PageRecord* margin = StgFindPage(Pages(), kFmMarginPage);
    FmResetFontChoice(ctx, margin, kFmMarginFaceItem, kFmTextStampFace);
    EXPECT_EQ(Face(kFmMarginFaceItem), u"Kept");
    // Messages of other controls and pages are not the pickers'.
    EXPECT_EQ(FmCopyProtectDialogOnMessage(ctx, margin, nullptr, WM_COMMAND, 0, 0), 0);
}

} // namespace
} // namespace watermark_test
} // namespace zelp::ui_test
