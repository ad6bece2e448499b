// The page and control tables of the build: counts per page and per kind,
// page symbols in order, and the columns of the control rows.
#include "build_paths.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace ui_page_table_test {

namespace {

TEST(UiPageTable, PagesAndControlsPerPage) {
    // id and number of controls of every page, in table order.
    static const std::pair<int, int> kPages[] = {
        {1001, 42}, {1002, 54}, {1003, 45}, {1004, 30}, {1042, 26}, {1005, 20}, {1006, 39},
        {1010, 49}, {1011, 27}, {1009, 10}, {1008, 5},  {1015, 23}, {1007, 14}, {1012, 8},
        {1013, 6},  {1014, 11}, {1016, 14}, {1017, 40}, {1018, 13}, {1019, 27}, {1020, 3},
        {1021, 36}, {1038, 25}, {4004, 13}, {1029, 15}, {1022, 33}, {1023, 20}, {1024, 68},
        {1030, 23}, {1031, 21}, {1034, 10}, {1035, 13}, {1036, 4},  {1037, 12}, {1039, 5},
        {1040, 10}, {1041, 37}, {4014, 22}, {1043, 24}, {1044, 37}, {1065, 3},  {1032, 7},
        {1033, 8},  {1025, 13}, {1026, 3},  {1027, 6},  {1028, 5},  {4005, 5},  {4006, 1},
        {4001, 12}, {4002, 15}, {4003, 12}, {4007, 13}, {4008, 12}, {4009, 12}, {4010, 17},
        {4011, 8},  {4012, 8},  {4015, 10}, {4016, 26}, {4017, 45}, {4018, 10}, {4019, 12},
        {4020, 5},  {4021, 5},  {4022, 12}, {4023, 11}, {4024, 18}, {4025, 18}, {4026, 11},
        {4027, 3},  {4013, 11}, {4028, 21}, {4029, 3},  {4030, 35}, {4031, 21}, {4032, 3},
        {4033, 2},  {4034, 21},
    };
    const auto pages = StgStaticPages();
    ASSERT_EQ(pages.size(), std::size(kPages));
    int total = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].pageId, kPages[i].first) << i;
        EXPECT_EQ(pages[i].controlCount, kPages[i].second) << pages[i].name;
        EXPECT_EQ(pages[i].symbol, 484 + i) << pages[i].name;
        total += pages[i].controlCount;
    }
    EXPECT_EQ(total, 1397);
    EXPECT_EQ(pages.back().symbol, 562);
}

TEST(UiPageTable, ControlsPerKind) {
    const std::map<int, int> expected = {{1, 361},  {2, 125}, {4, 39},  {21, 308}, {22, 141},
                                         {23, 23},  {41, 94}, {42, 6},  {43, 6},   {47, 27},
                                         {48, 101}, {49, 1},  {50, 2},  {61, 91},  {63, 49},
                                         {81, 3},   {82, 4},  {84, 14}, {105, 2}};
    std::map<int, int> found;
    for (const PageRecord& page : StgStaticPages()) {
        for (std::int16_t c = 0; c < page.controlCount; ++c) {
            ++found[page.controls[c].kind];
        }
    }
    EXPECT_EQ(found, expected);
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
                    StgFindControl(StgStaticPages(), &page, control.buddyId);
                ASSERT_NE(buddy, nullptr);
                EXPECT_EQ(buddy->kind, 63);
            }
        }
    }
    // The lengths of the custom-size and margin dialogs; counts
    // (copies, zoom, the scale dialog's percentages) are no lengths.
    EXPECT_EQ(shownWhileHidden, 36);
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
        const std::string command = "python3 '" + source + "/settings/gen/vocab.py' '" +
                                    dir.string() + "' '" + (dir / "out.cpp").string() + "' 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p) != nullptr) {
            output += buffer;
        }
        const int status = pclose(p);
        if (c.message.empty()) {
            EXPECT_EQ(status, 0) << output;
        } else {
            EXPECT_NE(status, 0) << c.rows;
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace ui_page_table_test
