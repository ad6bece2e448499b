// The build's kind data on the sample printers' pages: every step button of
// the table steps its numeric edits by the table's step, stops at each
// edit's range and repeats while held; every list of the table shows the
// options its description hides and refuses them with its reason.
#include "build_paths.h"
#include "description/rule_evaluator.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "tests/support/generator_run.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_kind_data.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zelp::ui_test;

namespace ui_kind_data_test {

namespace {

constexpr WORD kPaperSize = 2017;

// The sample descriptions: the monochrome printer and the colour one.
const char* const kSamples[] = {"/data/sample/ZLP186.ZPD", "/data/sample-color/ZLP186C.ZPD"};

// Timers that release a held button on the virtual clock.
std::vector<std::pair<UINT_PTR, std::function<void()>>> gActions;
void RunAction(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    for (auto& [at, run] : gActions)
        if (at == id && run) {
            auto once = std::move(run);
            run = nullptr;
            once();
        }
}

class UiKindDataTest : public UiPageTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + GetParam()));
    }
    void TearDown() override {
        gActions.clear();
        UiPageTest::TearDown();
    }
    void At(HWND window, UINT ms, std::function<void()> run) {
        const UINT_PTR id = 100 + gActions.size();
        gActions.emplace_back(id, std::move(run));
        SetTimer(window, id, ms, RunAction);
    }

    // The step buttons of the table and their records.
    static std::vector<UiKindDataRow> Rows(std::uint16_t type) {
        std::vector<UiKindDataRow> rows;
        for (const UiKindDataRow& row : UiKindDataTable())
            if (row.record != nullptr && row.record[0] == type)
                rows.push_back(row);
        return rows;
    }
    bool Range(const ControlRecord* edit, NumericRecord* range) {
        return edit != nullptr && edit->ruleNode != nullptr && UiNodeNumeric(edit->ruleNode, range);
    }
    // Opens each page once.
    PageRecord* OpenOnce(WORD pageId) {
        if (opened_.insert(pageId).second)
            return Open(pageId);
        return StgFindPage(Pages(), UiPageFromNumber(pageId));
    }
    std::set<WORD> opened_;
};

// Every step button is fixed up with its record and moves each target by the
// record's step, from the middle of the range and up to (not past) its end.
TEST_P(UiKindDataTest, StepButtonsStepByTheirDataAndStopAtTheRange) {
    const std::vector<UiKindDataRow> rows = Rows(kKindDataSteps);
    ASSERT_FALSE(rows.empty());
    int stepped = 0;
    for (const UiKindDataRow& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "page " << PageId(row.page) << " button " << ControlId(row.control));
        ControlRecord* button = Control(PageId(row.page), ControlId(row.control));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->kindData, row.record);
        const KindStepData* data = UiGetStepData(button);
        ASSERT_NE(data, nullptr);
        PageRecord* page = StgFindPage(Pages(), row.page);
        for (std::int16_t i = 0; i < data->count; ++i) {
            const KindStepRecord& step = data->steps[i];
            ControlRecord* edit = Control(PageId(row.page), step.targetId);
            NumericRecord range{};
            if (!Range(edit, &range))
                continue; // a setting this printer does not offer
            ++stepped;
            const LONG_PTR middle = (range.minimum + range.maximum) / 2;
            StgSetControlOption(ctx, edit, middle);
            UiStepRepeatTargets(ctx, page, button);
            EXPECT_EQ(StgGetControlOption(ctx, edit), middle + step.step) << step.targetId;
            const LONG_PTR end = step.step > 0 ? range.maximum : range.minimum;
            StgSetControlOption(ctx, edit, end - step.step);
            UiStepRepeatTargets(ctx, page, button);
            UiStepRepeatTargets(ctx, page, button);
            EXPECT_EQ(StgGetControlOption(ctx, edit), end) << step.targetId;
        }
    }
    // The colour printer offers the colour balance the buttons step.
    if (std::string(GetParam()).find("color") != std::string::npos) {
        EXPECT_GT(stepped, 0);
    }
}

// Held, a step button of the table steps at once and again on the fourth tick.
TEST_P(UiKindDataTest, HeldStepButtonRepeats) {
    int held = 0;
    for (const UiKindDataRow& row : Rows(kKindDataSteps)) {
        SCOPED_TRACE(testing::Message()
                     << "page " << PageId(row.page) << " button " << ControlId(row.control));
        PageRecord* page = OpenOnce(PageId(row.page));
        ASSERT_NE(page, nullptr);
        ControlRecord* button = Control(PageId(row.page), ControlId(row.control));
        ASSERT_NE(button->hwnd, nullptr);
        const KindStepData* data = UiGetStepData(button);
        std::map<WORD, LONG_PTR> before;
        for (std::int16_t i = 0; i < data->count; ++i) {
            ControlRecord* edit = Control(PageId(row.page), data->steps[i].targetId);
            NumericRecord range{};
            if (Range(edit, &range)) {
                StgSetControlOption(ctx, edit, (range.minimum + range.maximum) / 2);
                before[edit->controlId] = StgGetControlOption(ctx, edit);
            }
        }
        if (before.empty())
            continue;
        ++held;
        At(page->hwnd, 450, [&] { PostMessageW(button->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); });
        SendMessageW(button->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        Pump();
        for (std::int16_t i = 0; i < data->count; ++i) {
            const KindStepRecord& step = data->steps[i];
            if (before.contains(step.targetId)) {
                EXPECT_EQ(StgGetControlOption(ctx, Control(PageId(row.page), step.targetId)),
                          before[step.targetId] + 2 * step.step)
                    << step.targetId;
            }
        }
        gActions.clear();
    }
    if (std::string(GetParam()).find("color") != std::string::npos) {
        EXPECT_GT(held, 0);
    }
}

// How each list of the table comes to hide an option on the samples.
struct HiddenCase {
    WORD page;
    WORD list;
    void (*setUp)(SettingContext*);
};

// The paper size A3, the first of the list: no booklet.
void LargePaper(SettingContext* ctx) {
    ControlRecord* paper = StgFindControl({ctx->pages.first, ctx->pages.count}, nullptr,
                                          UiControlFromNumber(kPaperSize));
    ASSERT_NE(paper, nullptr);
    StgSetControlOption(
        ctx, paper,
        StgGetOptionValue(paper->ruleNode, StgNextOption(paper->ruleNode, nullptr), nullptr));
}
void Nothing(SettingContext*) {} // no punch unit is the default

const HiddenCase kHiddenCases[] = {
    {1003, 2087, LargePaper},
    {1003, 2467, LargePaper},
    {1004, 2102, Nothing},
    {1004, 2477, Nothing},
};

// Each list of the table shows the hidden option and answers its choice
// with the list's reason, keeping the old value.
TEST_P(UiKindDataTest, GreyedOptionIsShownAndRefusedWithTheReason) {
    const std::vector<UiKindDataRow> rows = Rows(kKindDataList);
    ASSERT_EQ(rows.size(), std::size(kHiddenCases));
    for (const HiddenCase& c : kHiddenCases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " list " << c.list);
        ControlRecord* list = Control(c.page, c.list);
        ASSERT_NE(list, nullptr);
        const KindListData* data = UiGetListData(list);
        ASSERT_NE(data, nullptr) << "not in the table";
        EXPECT_NE(data->greyedDisplay, 0u);
        ASSERT_NE(list->reasonId, 0);
        ASSERT_NE(list->ruleNode, nullptr);
        c.setUp(ctx);
        // A hidden option other than the current one.
        const LONG_PTR old = StgGetControlOption(ctx, list);
        DWORD hidden = 0;
        for (const void* o = StgNextOption(list->ruleNode, nullptr); o != nullptr && hidden == 0;
             o = StgNextOption(list->ruleNode, o)) {
            const DWORD v = StgGetOptionValue(list->ruleNode, o, nullptr);
            if (v != 0 && static_cast<LONG_PTR>(v) != old &&
                DscIsOptionHidden(list->ruleNode, static_cast<WORD>(v), ctx) != 0 &&
                DscIsOptionExcluded(list->ruleNode, static_cast<WORD>(v), ctx) == 0)
                hidden = v;
        }
        ASSERT_NE(hidden, 0u) << "no option is hidden";

        PageRecord* page = OpenOnce(c.page);
        ASSERT_NE(list->hwnd, nullptr);
        UiFillIconList(ctx, page, list);
        LRESULT at = -1;
        const LRESULT count = SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (SendMessageW(list->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
                static_cast<LRESULT>(hidden))
                at = i;
        ASSERT_GE(at, 0) << "the hidden option " << hidden << " has no entry";

        WCHAR reason[512]{};
        UiLoadString(ctx, TextIdFromNumber(list->reasonId), reason, 512, TRUE);
        ASSERT_NE(reason[0], 0) << "reason " << list->reasonId << " has no text";
        std::string fragment;
        for (const WCHAR* p = reason; *p != 0 && fragment.size() < 12; ++p)
            fragment += static_cast<char>(*p);
        Script("answer \"" + fragment + "\" OK\n");
        SendMessageW(list->hwnd, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        UiOptionListCommand(ctx, page, list, MAKEWPARAM(c.list, LBN_SELCHANGE), 0);
        EXPECT_TRUE(zelp::platform::WindowScriptFinished()) << "no information box";
        zelp::platform::StopWindowScript();
        EXPECT_EQ(StgGetControlOption(ctx, list), old);
    }
}

// A slider beside a number edit and the edit it stands for.
struct SliderCase {
    WORD page;
    WORD slider;
    WORD edit;
};
const SliderCase kSliders[] = {
    {1038, 2264, 2263}, {1038, 2267, 2266}, {1038, 2270, 2269}, {1038, 2273, 2272},
    {1038, 2275, 2274}, {1038, 2277, 2276}, {4017, 2934, 2935}, {4017, 2952, 2953},
    {4017, 2955, 2956}, {4017, 2964, 2965},
};

// Every slider whose edit the description gives a range runs over that
// range: the value 0 of a -50 to 50 setting stands in the middle, and a
// drag or a step past either end stores the end, never a value outside.
TEST_P(UiKindDataTest, SlidersRunOverTheirEditsRange) {
    int sliders = 0;
    for (const SliderCase& c : kSliders) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " slider " << c.slider);
        ControlRecord* edit = Control(c.page, c.edit);
        ControlRecord* slider = Control(c.page, c.slider);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(slider, nullptr);
        NumericRecord range{};
        if (!Range(edit, &range))
            continue; // a setting this printer does not offer
        ++sliders;
        NumericRecord own{};
        ASSERT_TRUE(Range(slider, &own)) << "the slider has no range of its own";
        EXPECT_EQ(own.minimum, range.minimum);
        EXPECT_EQ(own.maximum, range.maximum);

        PageRecord* page = OpenOnce(c.page);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(slider->hwnd, nullptr);
        const LONG_PTR middle = (range.minimum + range.maximum) / 2;
        StgSetControlOption(ctx, edit, middle);
        UiRefreshPage(ctx, page, 1);
        INT low = 0;
        INT high = 0;
        SendMessageW(slider->hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                     reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, range.minimum);
        EXPECT_EQ(high, range.maximum);
        EXPECT_EQ(SendMessageW(slider->hwnd, SBM_GETPOS, 0, 0), middle);

        const auto scroll = [&](WORD code, int at) {
            SendMessageW(page->hwnd, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(at)),
                         reinterpret_cast<LPARAM>(slider->hwnd));
            Pump();
            return StgGetControlOption(ctx, edit);
        };
        EXPECT_EQ(scroll(SB_LINERIGHT, 0), middle + 1);
        EXPECT_EQ(scroll(SB_THUMBPOSITION, range.maximum + 150), range.maximum);
        EXPECT_EQ(scroll(SB_LINERIGHT, 0), range.maximum);
        EXPECT_EQ(scroll(SB_THUMBPOSITION, range.minimum - 150), range.minimum);
        EXPECT_EQ(scroll(SB_PAGELEFT, 0), range.minimum);
        EXPECT_EQ(SendMessageW(slider->hwnd, SBM_GETPOS, 0, 0), range.minimum);
    }
    if (std::string(GetParam()).find("color") != std::string::npos) {
        EXPECT_EQ(sliders, static_cast<int>(std::size(kSliders)));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, UiKindDataTest, ::testing::ValuesIn(kSamples));

} // namespace

namespace {

// The generator refuses bad rows of the two tables with file, line and
// reason.
TEST(UiKindDataTable, GeneratorChecksTheRows) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-kind-data-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(source + "/ui/data", dir);
    struct Case {
        const char* table;
        std::string rows;
        std::string message;
    } cases[] = {
        {"kind_steps.tsv", "1038\t2503\t2272\t1\n", ""},
        {"kind_steps.tsv", "1038\t2999\t2272\t1\n",
         "kind_steps.tsv:2: control 2999 is not on page 1038"},
        {"kind_steps.tsv", "1038\t2263\t2272\t1\n",
         "kind_steps.tsv:2: control 2263 of page 1038 is of kind 63, not 21"},
        {"kind_steps.tsv", "1038\t2502\t2264\t1\n",
         "kind_steps.tsv:2: target 2264 is no numeric edit of page 1038"},
        {"kind_steps.tsv", "1038\t2502\t2272\t0\n", "kind_steps.tsv:2: a step of 0 moves nothing"},
        {"kind_steps.tsv", "1038\t2502\t2272\t1\n1038\t2502\t2272\t-1\n",
         "kind_steps.tsv:3: target 2272 is stepped twice by control 2502"},
        {"kind_lists.tsv", "1001\t2009\t0\t0\n", ""},
        {"kind_lists.tsv", "1001\t2009\t1\t7006\n",
         "kind_lists.tsv:2: control 2009 of page 1001 greys options but has no reason"},
        {"kind_lists.tsv", "1003\t2087\t1\t7006\n1003\t2087\t1\t7006\n",
         "kind_lists.tsv:3: control 2087 of page 1003 has kind data already (kind_lists.tsv:2)"},
        {"kind_lists.tsv", "1003\t2087\t2\t7006\n", "kind_lists.tsv:2: greyed 2 out of range"},
    };
    const std::string headers[] = {"page\tcontrol\ttarget\tstep\n",
                                   "page\tcontrol\tgreyed\tmark\n"};
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::copy(source + "/ui/data", dir);
        const bool steps = std::string(c.table) == "kind_steps.tsv";
        std::ofstream(dir / c.table) << headers[steps ? 0 : 1] << c.rows;
        zelp::test::ExpectGeneratorAnswer(
            zelp::test::RunGenerator(
                "uicommon/gen/kind_data.py",
                {source + "/settings/data", dir.string(), (dir / "out.cpp").string()}),
            c.message, c.rows);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace ui_kind_data_test
