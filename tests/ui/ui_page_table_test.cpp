// The page and control tables of the build against their data: pages,
// controls and kinds, page symbols in order, and the columns of the control
// rows.
#include "build_paths.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "tests/support/data_table.h"
#include "tests/support/generator_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace ui_page_table_test {

namespace {

// The pages of the table are pages.tsv's in its order, each with the
// controls controls.tsv gives it, of the kinds it gives them.
TEST(UiPageTable, PagesAndControlsAreTheDatas) {
    std::vector<int> pageOrder;
    for (const zelp::test::DataRow& r : zelp::test::ReadDataTable("settings/data/pages.tsv")) {
        pageOrder.push_back(std::stoi(r.at("page")));
    }
    std::map<int, std::vector<std::pair<int, int>>> controls; // page: (control, kind)
    for (const zelp::test::DataRow& r : zelp::test::ReadDataTable("settings/data/controls.tsv")) {
        controls[std::stoi(r.at("page"))].emplace_back(std::stoi(r.at("control")),
                                                       std::stoi(r.at("kind")));
    }
    ASSERT_FALSE(pageOrder.empty());
    const auto pages = StgStaticPages();
    ASSERT_EQ(pages.size(), pageOrder.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        EXPECT_EQ(pages[i].pageId, pageOrder[i]);
        EXPECT_EQ(pages[i].symbol, 484 + i);
        std::vector<std::pair<int, int>> found;
        for (std::int16_t c = 0; c < pages[i].controlCount; ++c) {
            found.emplace_back(pages[i].controls[c].controlId, pages[i].controls[c].kind);
        }
        EXPECT_EQ(found, controls[pages[i].pageId]);
    }
}

// Every control is of a kind the kinds table names.
TEST(UiPageTable, ControlsAreOfKnownKinds) {
    std::set<int> known;
    for (const zelp::test::DataRow& r :
         zelp::test::ReadDataTable("settings/data/control_kinds.tsv")) {
        known.insert(std::stoi(r.at("kind")));
    }
    ASSERT_FALSE(known.empty());
    for (const PageRecord& page : StgStaticPages()) {
        for (std::int16_t c = 0; c < page.controlCount; ++c) {
            EXPECT_EQ(known.count(page.controls[c].kind), 1u)
                << page.name << " control " << page.controls[c].controlId;
        }
    }
}

TEST(UiPageTable, StaticColumns) {
    int shownWhileHidden = 0;
    for (const PageRecord& page : StgStaticPages()) {
        for (std::int16_t c = 0; c < page.controlCount; ++c) {
            const ControlRecord& control = page.controls[c];
            SCOPED_TRACE(control.controlId);
            // The table sets only the behaviour and refill bits; the bits that
            // depend on the context come from the fix-up.
            EXPECT_EQ(control.flags & ~0x8FFF0000u, 0u);
            EXPECT_EQ(control.flags & kControlNoPopupHelp, 0u);
            if ((control.flags & kControlShowWhileHidden) != 0) {
                ++shownWhileHidden;
                EXPECT_TRUE(control.kind == 63 || control.kind == 23);
            }
            EXPECT_EQ(control.altId, 0);
            EXPECT_EQ(control.state, 0);
            EXPECT_EQ(control.item, nullptr);
            EXPECT_EQ(control.ruleNode, nullptr);
            // Every spin has its edit as companion on the same page.
            if (control.kind == 23) {
                const ControlRecord* buddy =
                    StgFindControl(StgStaticPages(), &page, UiControlFromNumber(control.buddyId));
                ASSERT_NE(buddy, nullptr);
                EXPECT_EQ(buddy->kind, 63);
            }
        }
    }
    // The lengths of the custom-size and margin dialogs, as the control
    // data marks them; counts (copies, zoom, the scale dialog's
    // percentages) are no lengths.
    int lengths = 0;
    for (const zelp::test::DataRow& r :
         zelp::test::ReadDataTable("settings/data/control_extras.tsv")) {
        lengths += (std::stoul(r.at("flags"), nullptr, 0) & kControlShowWhileHidden) != 0;
    }
    EXPECT_GT(lengths, 0);
    EXPECT_EQ(shownWhileHidden, lengths);
}

} // namespace

namespace {

// The generator refuses bad rows of the control columns with file, line and
// reason.
TEST(UiPageTable, GeneratorChecksControlColumns) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-extras-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(source + "/settings/data", dir);
    const std::string header =
        "page\tcontrol\thelp\ttooltip\treason\tbuddy\taction\tflags\tlockmsg\tlockitem\n";
    struct Case {
        std::string rows;
        std::string message;
    } cases[] = {
        {"1001\t2030\t0\t0\t0\t2029\t0\t0x80000000\t0\t0\n", ""},
        {"1001\t7777\t0\t0\t0\t0\t0\t0\t0\t0\n",
         "control_extras.tsv:2: page 1001 has no control 7777"},
        {"1001\t2030\t0\t0\t0\t2060\t0\t0\t0\t0\n",
         "control_extras.tsv:2: companion 2060 is not on page 1001"},
        {"1001\t2030\t0\t0\t0\t0\t0\t0\t0\t0\n1001\t2030\t0\t0\t0\t0\t0\t0\t0\t0\n",
         "control_extras.tsv:3: control 2030 of page 1001 listed twice"},
        {"1001\t2030\t70000\t0\t0\t0\t0\t0\t0\t0\n",
         "control_extras.tsv:2: help 70000 out of range"},
        {"1001\t2030\t0\t0\n", "control_extras.tsv:2: expected 10 fields, found 4"},
        {"1001\t2030\t0\t0\t0\t0\t0\t0x80000001\t0\t0\n",
         "control_extras.tsv:2: flags 0x80000001 hold bits 0x00000001 no control flag names"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "control_extras.tsv") << header << c.rows;
        zelp::test::ExpectGeneratorAnswer(
            zelp::test::RunGenerator("settings/gen/vocab.py",
                                     {dir.string(), (dir / "out.cpp").string()}),
            c.message, c.rows);
    }
    std::filesystem::remove_all(dir);
}

// A page's controls are placed by controls.tsv alone: the generator refuses a
// control id a page already has, a row that places a name that is not a
// control's, and a control or page name that no row places.
TEST(UiPageTable, GeneratorChecksWhereNamesArePlaced) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-places-" + std::to_string(getpid()));
    const std::string centring = "1002\t2075\tZPD_IDC_BASIC_CHOICE_CENTERING\t22\n";
    const std::string lastName = "\tZPD_IDC_USER_QUALITY_STATIC_COLORBALANCEB\tcontrol\n";
    struct Case {
        std::string file, from, to, message;
    } cases[] = {
        {"controls.tsv", centring, centring, ""},
        {"controls.tsv", centring, "1002\t2039\tZPD_IDC_BASIC_CHOICE_CENTERING\t22\n",
         "page 1002 has control 2039 already"},
        {"controls.tsv", centring, "1002\t2075\tZPD_IDD_BASIC\t22\n",
         "ZPD_IDD_BASIC is a page name, not a control's"},
        {"symbols.tsv", lastName, lastName + "+\tZPD_IDC_BASIC_CHOICE_UNPLACED\tcontrol\n",
         "ZPD_IDC_BASIC_CHOICE_UNPLACED is a control name that no row of controls.tsv places"},
        {"symbols.tsv", lastName, lastName + "+\tZPD_IDD_UNPLACED\tpage\n",
         "ZPD_IDD_UNPLACED is a page name that no row of pages.tsv places"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::copy(source + "/settings/data", dir);
        std::string text;
        {
            std::ifstream in(dir / c.file);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        std::ofstream(dir / c.file) << text;
        zelp::test::ExpectGeneratorAnswer(
            zelp::test::RunGenerator("settings/gen/vocab.py",
                                     {dir.string(), (dir / "out.cpp").string()}),
            c.message, c.to);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace ui_page_table_test
