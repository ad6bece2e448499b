// Binding of the sample printer's controls to items and description nodes,
// and what binding prepares: preset name and comment, watermark, change marks.
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "context/context_open.h"
#include "description/option_lists.h"
#include "platform/kernel/profile.h"
#include "settings/item_access_by_id.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_binding_fixture.h"
#include "uicommon/ui_control_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace ui_control_binding_test {

namespace {

class UiBindingTest : public UiContextTest {};

TEST_F(UiBindingTest, BindsItemsNodesAndAlternativeIds) {
    UiBindControls(ctx, nullptr);
    int withNode = 0;
    for (PageRecord& page : Pages()) {
        for (SHORT c = 0; c < page.controlCount; ++c) {
            ControlRecord& control = page.controls[c];
            EXPECT_EQ(control.altId, control.controlId);
            // A file dialog's controls set no setting (their ids are the
            // classic dialog's, 1120 its files).
            if ((page.flags & kPageFileKinds) != 0) {
                EXPECT_EQ(control.item, nullptr) << page.pageId << " " << control.controlId;
                EXPECT_EQ(control.ruleNode, nullptr) << page.pageId << " " << control.controlId;
                continue;
            }
            // A label that tells a setting's choice is bound to that setting,
            // and a control that edits another item than its name's to that
            // item.
            const auto own = UiPageOwnItem(PageOf(page), ControlOf(control));
            const auto told = own ? own : UiValueLabelItem(PageOf(page), ControlOf(control));
            EXPECT_EQ(control.item,
                      told ? StgFindItem(ctx, *told) : StgFindItemBySymbol(ctx, SymbolOf(control)));
            withNode += control.ruleNode != nullptr;
        }
    }
    EXPECT_GT(withNode, 0);
    // A spin takes its edit's node.
    const ControlRecord* spin = Control(1001, 2030);
    const ControlRecord* edit = Control(1001, 2029);
    ASSERT_NE(edit->ruleNode, nullptr);
    EXPECT_NE(StgGetItemNode(ctx, SymbolOf(*spin)), edit->ruleNode);
    EXPECT_EQ(spin->ruleNode, edit->ruleNode);
    EXPECT_EQ(spin->ruleNode, StgGetItemNode(ctx, SymbolOf(*edit)));
    // The Custom Paper Sizes dialog's length and width edit the named size
    // being edited, with the range of the custom paper's.
    EXPECT_EQ(Control(1017, 2220)->item, StgFindItem(ctx, SettingItem::wdmFreeSizeLength));
    EXPECT_EQ(Control(1017, 2225)->item, StgFindItem(ctx, SettingItem::wdmFreeSizeWidth));
    EXPECT_EQ(Control(1017, 2224)->ruleNode, StgGetItemNode(ctx, SymbolOf(*Control(1017, 2224))));
    // The interface counts as started, and nothing counts as changed.
    EXPECT_EQ(StgGetItem(ctx, SettingItem::wdmUIStart), 1);
    EXPECT_FALSE(UiAnyItemChanged(ctx));
    ASSERT_NE(ctx->work->chapterList, nullptr);
}

TEST_F(UiBindingTest, SecondBindingReturnsAtOnce) {
    PageRecord* first = StgFindPage(Pages(), UiPage::ZPD_IDD_PRESET);
    UiBindControls(ctx, first);
    ControlRecord* other = Control(1002, 2036);
    ASSERT_NE(other->item, nullptr);
    other->item = nullptr;
    UiBindControls(ctx, first);
    EXPECT_EQ(other->item, nullptr);
}

TEST_F(UiBindingTest, WithoutDescriptionNodesStayNullAndBindingReruns) {
    keptImage = ctx->description;
    ctx->description = nullptr;
    UiBindControls(ctx, nullptr);
    for (PageRecord& page : Pages()) {
        for (SHORT c = 0; c < page.controlCount; ++c) {
            EXPECT_EQ(page.controls[c].ruleNode, nullptr);
        }
    }
    ControlRecord* other = Control(1002, 2036);
    ASSERT_NE(other->item, nullptr);
    other->item = nullptr;
    const DWORD levels = ctx->work->historyDepth;
    UiBindControls(ctx, nullptr); // no node anywhere: bound again
    EXPECT_NE(other->item, nullptr);
    // ... but the interface started once: no second base level.
    EXPECT_EQ(ctx->work->historyDepth, levels);
}

TEST_F(UiBindingTest, SpinWithCompanionElsewhereKeepsItsOwnNode) {
    ControlRecord* spin = Control(1001, 2030);
    spin->buddyId = 2060; // on page 1002, not on 1001
    UiBindControls(ctx, nullptr);
    EXPECT_EQ(spin->ruleNode, StgGetItemNode(ctx, SymbolOf(*spin)));
    EXPECT_NE(spin->ruleNode, Control(1001, 2029)->ruleNode);
}

TEST_F(UiBindingTest, PresetNameAndCommentOnlyForStoredPresets) {
    const char16_t* section = CfgGetPrinterName(ctx);
    WriteDriverIni(u"PresetList2Name", u"Reports", section);
    WriteDriverIni(u"PresetList2Comment", u"Two-sided", section);
    std::strcpy(CfgGetPresetNameBuffer(ctx), "kept");
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 118); // changed since the preset was chosen
    UiBindControls(ctx, nullptr);
    EXPECT_STREQ(CfgGetPresetNameBuffer(ctx), "kept");

    StgFreeContext(ctx, kCloseFreeNow);
    ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
    ASSERT_NE(ctx, nullptr);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 121);
    UiBindControls(ctx, nullptr);
    EXPECT_STREQ(CfgGetPresetNameBuffer(ctx), "Reports");
    EXPECT_STREQ(CfgGetPresetCommentBuffer(ctx), "Two-sided");
}

TEST_F(UiBindingTest, WatermarkPastTheLastStampIsSwitchedOff) {
    ASSERT_TRUE(CfgSetStampCount(ctx, 2));
    StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 1);
    StgSetItem(ctx, SettingItem::zdmWmID, 2); // one past the last stamp
    UiBindControls(ctx, nullptr);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark), 0);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmWmID), 0);
}

TEST_F(UiBindingTest, WatermarkOnAStoredStampIsKept) {
    ASSERT_TRUE(CfgSetStampCount(ctx, 2));
    StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 1);
    StgSetItem(ctx, SettingItem::zdmWmID, 1);
    UiBindControls(ctx, nullptr);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmWmID), 1);
}

TEST_F(UiBindingTest, ChangeMarksAndKindData) {
    EXPECT_EQ(UiClearItemChanges(ctx), ctx->items.count);
    EXPECT_FALSE(UiAnyItemChanged(ctx));
    StgSetItem(ctx, SettingItem::dmColor, 2);
    EXPECT_TRUE(UiAnyItemChanged(ctx));
    UiClearItemChanges(ctx);
    EXPECT_FALSE(UiAnyItemChanged(ctx));

    static const std::uint16_t tabs[] = {kKindDataTabs, 1, 2001};
    ControlRecord control{};
    EXPECT_EQ(UiGetControlExtra(&control, kKindDataTabs), nullptr);
    control.kindData = tabs;
    EXPECT_EQ(UiGetControlExtra(&control, kKindDataTabs), tabs);
    EXPECT_EQ(UiGetControlExtra(&control, kKindDataWatermark), nullptr);
    EXPECT_EQ(UiGetControlExtra(nullptr, kKindDataTabs), nullptr);
}

} // namespace

} // namespace ui_control_binding_test
