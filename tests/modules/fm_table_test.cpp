// The module table, the per-context list and the three walks.
#include "description/option_lists.h"
#include "description/rule_actions.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_callbacks.h"
#include "modules/fm_table.h"
#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "tests/modules/module_fixture.h"
#include "ui/ui_page_hook.h"

#include <cstddef>
#include <cstring>

namespace zelp::modules_test {
namespace {

TEST(FmTable, RowsInWalkOrderWithTheirCallbacks) {
    INT count = 0;
    const FeatureModuleRecord* table = FmGetModuleTable(&count);
    ASSERT_EQ(count, kFmModuleCount);
    struct Row {
        FmActionCallback action;
        FmMessageCallback message;
        FmEventCallback event;
    } rows[kFmModuleCount] = {
        {FmIgnoreAction, FmPresetOnMessage, FmPresetOnEvent},
        {FmWatermarkOnAction, FmWatermarkOnMessage, FmWatermarkOnEvent},
        {FmColorProfileOnAction, FmColorProfileOnMessage, FmColorProfileOnEvent},
        {FmCustomSizeOnAction, FmCustomSizeOnMessage, FmCustomSizeOnEvent},
        {FmCoverChapterOnAction, FmCoverChapterOnMessage, FmCoverChapterOnEvent},
        {FmIgnoreAction, FmOptionListOnMessage, FmIgnoreEvent},
        {FmIgnoreAction, FmFontSubstOnMessage, FmFontSubstOnEvent},
        {FmIgnoreAction, FmStatusTextOnMessage, FmIgnoreEvent},
        {FmLimitationOnAction, FmLimitationOnMessage, FmLimitationOnEvent},
        {FmPrintTypeOnAction, FmPrintTypeOnMessage, FmPrintTypeOnEvent},
    };
    for (INT i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].dataSize, i == kFmRowCoverChapter ? 8u : 0u);
        EXPECT_EQ(table[i].data, nullptr);
        EXPECT_EQ(table[i].onAction, rows[i].action);
        // The interface library's objects put their message callbacks in.
        EXPECT_EQ(table[i].onMessage, rows[i].message);
        EXPECT_EQ(table[i].onEvent, rows[i].event);
    }
}

TEST(FmTable, RecordAndArgumentLayouts) {
    EXPECT_EQ(offsetof(FeatureModuleRecord, dataSize), 0u);
    EXPECT_EQ(offsetof(FeatureModuleRecord, data), 8u);
    EXPECT_EQ(offsetof(FeatureModuleRecord, onAction), 16u);
    EXPECT_EQ(offsetof(FeatureModuleRecord, onMessage), 24u);
    EXPECT_EQ(offsetof(FeatureModuleRecord, onEvent), 32u);
    // Every argument is a record of 8-byte slots in catalogue order.
    EXPECT_EQ(offsetof(FmControlStateArgs, page), 8u);
    EXPECT_EQ(offsetof(FmControlStateArgs, answered), 16u);
    EXPECT_EQ(offsetof(FmControlStateArgs, result), 24u);
    EXPECT_EQ(offsetof(FmControlStateArgs, controlId), 32u);
    EXPECT_EQ(offsetof(FmItemTransferArgs, record), 8u);
    EXPECT_EQ(offsetof(FmItemTransferArgs, answer), 16u);
    EXPECT_EQ(offsetof(FmPagePictureArgs, dc), 24u);
    EXPECT_EQ(offsetof(FmPagePictureArgs, rect), 32u);
    EXPECT_EQ(offsetof(FmPagePictureArgs, placementRow), 40u);
    EXPECT_EQ(offsetof(FmCoverTrayTestArgs, answer), 16u);
    EXPECT_EQ(offsetof(FmChapterTrayApplyArgs, flags), 16u);
    EXPECT_EQ(offsetof(FmClosingButtonArgs, button), 16u);
    EXPECT_EQ(offsetof(FmDecorateStringArgs, buffer), 8u);
    EXPECT_EQ(offsetof(FmPrintQualityArgs, value), 16u);
    EXPECT_EQ(offsetof(FmControlValueArgs, value), 8u);
    EXPECT_EQ(offsetof(FmSpinRangeArgs, maximum), 8u);
    EXPECT_EQ(offsetof(FmSpinRangeArgs, minimum), 16u);
    EXPECT_EQ(offsetof(FmSpinRangeArgs, answered), 24u);
    EXPECT_EQ(offsetof(FmPreviewBitmapArgs, brightness), 16u);
    EXPECT_EQ(offsetof(FmSetupTypeArgs, answer), 8u);
}

using FmListTest = ModuleTest;

TEST_F(FmListTest, CreateCopiesTheTableWithZeroedBlocksAndRaisesEventOne) {
    FeatureModuleList* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, kFmModuleCount);
    for (INT i = 0; i < list->count; ++i) {
        SCOPED_TRACE(i);
        if (i == kFmRowCoverChapter) {
            ASSERT_NE(list->records[i].data, nullptr);
            const BYTE zero[8] = {};
            EXPECT_EQ(std::memcmp(list->records[i].data, zero, 8), 0);
        } else {
            EXPECT_EQ(list->records[i].data, nullptr);
        }
    }
    ASSERT_EQ(Raised().size(), 1u);
    EXPECT_EQ(Raised()[0].code, kFmEventListCreated);
    EXPECT_EQ(Raised()[0].argument, nullptr);
}

TEST_F(FmListTest, FreeRaisesEventTwoAndDropsTheListAndChapterList) {
    ctx->work->chapterList = static_cast<BYTE*>(StgAllocZeroed(38));
    Raised().clear();
    FmFreeModuleList(ctx);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(ctx->work->chapterList, nullptr);
    ASSERT_EQ(Raised().size(), 1u);
    EXPECT_EQ(Raised()[0].code, kFmEventListFreed);
    // A second release, and the walks of a context without a list, do nothing.
    Raised().clear();
    FmFreeModuleList(ctx);
    EXPECT_TRUE(Raised().empty());
    FmRunModuleActions(ctx, 327);
    EXPECT_EQ(FmRunModuleMessageHooks(ctx, nullptr, nullptr, WM_COMMAND, 0, 0), 0);
}

// Callbacks placed in a context's own list record what they were offered.
std::vector<INT> visits;
template <INT Row, INT Answer> INT Action(SettingContext*, WORD, void*) {
    visits.push_back(Row);
    return Answer;
}
template <INT Row, INT Answer> INT Event(SettingContext*, DWORD, void*, void*) {
    visits.push_back(Row);
    return Answer;
}
template <INT Row, INT Answer>
INT Message(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
    visits.push_back(Row);
    return Answer;
}

TEST_F(FmListTest, EachWalkStopsAtTheFirstNonZeroAnswer) {
    FeatureModuleRecord* r = List()->records;
    for (INT i = 0; i < kFmModuleCount; ++i) {
        r[i].onAction = nullptr; // an empty callback is passed over
        r[i].onEvent = nullptr;
        r[i].onMessage = nullptr;
    }
    r[1] = {0, nullptr, Action<1, 0>, Message<1, 0>, Event<1, 0>};
    r[4] = {8, r[4].data, Action<4, 1>, Message<4, 7>, Event<4, 1>};
    r[6] = {0, nullptr, Action<6, 1>, Message<6, 1>, Event<6, 1>};

    visits.clear();
    FmRunModuleActions(ctx, 111);
    EXPECT_EQ(visits, (std::vector<INT>{1, 4}));
    visits.clear();
    FmSetModuleEventHook(nullptr);
    FmRaiseModuleEvent(ctx, kFmEventSettingsLoaded, nullptr);
    EXPECT_EQ(visits, (std::vector<INT>{1, 4}));
    visits.clear();
    // The message walk hands back the answer that stopped it.
    EXPECT_EQ(FmRunModuleMessageHooks(ctx, nullptr, nullptr, WM_COMMAND, 0, 0), 7);
    EXPECT_EQ(visits, (std::vector<INT>{1, 4}));

    // A module that answers 0 after acting lets the later rows act too.
    r[4].onEvent = Event<4, 0>;
    visits.clear();
    FmRaiseModuleEvent(ctx, kFmEventSettingsLoaded, nullptr);
    EXPECT_EQ(visits, (std::vector<INT>{1, 4, 6}));
}

TEST_F(FmListTest, ControlStateOfAnUnclaimedControlIsLeftToTheRules) {
    ControlRecord control{};
    control.controlId = 2001;
    control.state = 0x0008;
    FmControlStateArgs args{&control, nullptr, 0, control.state, control.controlId};
    FmRaiseModuleEvent(ctx, kFmEventControlState, &args);
    EXPECT_EQ(args.answered, 0u);
    EXPECT_EQ(control.state, 0x0008);
}

TEST_F(FmListTest, ModuleConditionsGoToTheirModules) {
    fixture->Item(SettingItem::dmCopies);
    StgSetItem(ctx, SettingItem::dmCopies, 1);
    StgSetItem(ctx, SettingItem::zdmSeparationSheetCycle, 3);
    struct Case {
        DWORD id;
        DWORD expected;
    } cases[] = {
        {1290, 0}, {1291, 1}, {1292, 0}, {1306, 0}, {1307, 0},
        {1402, 0}, {1403, 1}, {1404, 0}, {1418, 0}, {1419, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FmEvalModuleCondition(ctx, c.id), c.expected) << c.id;
    }
    StgSetItem(ctx, SettingItem::dmCopies, 3); // copies no longer below the cycle
    EXPECT_EQ(FmEvalModuleCondition(ctx, 1403), 0u);
}

TEST(FmTable, FeatureLevelsZeroToFiveHold) {
    for (INT level = -2; level <= 8; ++level) {
        EXPECT_EQ(StgIsFeatureLevelOn(nullptr, level, nullptr) != 0, level >= 0 && level <= 5)
            << level;
    }
}

} // namespace
} // namespace zelp::modules_test

namespace zelp::modules_test {
namespace {

// The settings library's raisers reach the modules through the context's list.
TEST_F(FmListTest, ControlStateRaiserTakesTheFontModulesAnswer) {
    ControlRecord devices{};
    devices.controlId = 2384;
    devices.state = 0x0001;
    StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc,
               0); // no call source: the device-font list is greyed
    EXPECT_EQ(StgComputeControlGrey(ctx, nullptr, &devices), 1u);
    EXPECT_EQ(devices.state, 0x0001); // bits 2-3 put back as they were
    StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, 1);
    devices.ruleNode = nullptr;
    EXPECT_EQ(StgComputeControlGrey(ctx, nullptr, &devices), 0u);
}

WORD lastAction = 0;
INT TakeAction(SettingContext*, WORD action, void*) {
    lastAction = action;
    return 1;
}

TEST_F(FmListTest, RuleActionsBeyondFourReachTheModules) {
    lastAction = 0;
    List()->records[0].onAction = TakeAction;
    // Code 2 (like 1, 3 and 4) is the interface's own.
    UiRaiseAction(ctx, 2);
    EXPECT_EQ(lastAction, 0);
    for (WORD code : {100, 327, 10000}) {
        UiRaiseAction(ctx, code);
        EXPECT_EQ(lastAction, code);
    }
}

} // namespace
} // namespace zelp::modules_test
