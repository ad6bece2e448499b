// The control matrix reads what a choice needs beyond another setting's
// value from small descriptions: the dialog a choice opens, the setting a
// switch lets be sent, and the document that takes the tray a device
// sheet's choice stands for.
#include "tests/journeys/control_matrix_device.h"

#include <gtest/gtest.h>

#include <map>

namespace control_matrix_device_test {
namespace {

using namespace zelp::matrix_test;

// A paper list whose custom size opens the size dialog from the second line
// of its transaction, while the postcard only sets another setting.
// (The conditions are given beside it, as the description's Judges.)
constexpr const char* kPaperRules =
    "*Action 1=UseBypass: { {ZPD_SOURCE IDS_SOURCE_4} }\n"
    "*Action 2=ToSize: { {ZPD_BuiltInFunc BUILT_IN_FUNC_PAPER} {ZPD_IDD_SIZE 1} }\n"
    "*Transact 1=PaperSetup: {\n"
    "    {IsPostcard UseBypass}\n"
    "    {IsCustom ToSize} {CustomOnBypass ToSize} }\n"
    "*Exclusive: {\n"
    "    {ZPD_SIZE NULL NULL NULL NULL PaperSetup NULL NULL}\n"
    "    {ZPD_SIZE2 NULL NULL NULL NULL NULL NULL NULL}\n"
    "}\n";

TEST(ControlMatrixDevice, OnlyTheChoiceWhoseConditionShowsADialogOpensOne) {
    DescriptionRules rules;
    ReadRuleStatements(kPaperRules, rules);
    rules.judges["IsPostcard"] = "(ZPD_SIZE == IDS_SIZE_43)";
    rules.judges["IsCustom"] = "(ZPD_SIZE == IDS_SIZE_256)";
    rules.judges["CustomOnBypass"] = "(IsCustom && (ZPD_SOURCE == IDS_SOURCE_4))";
    struct Row {
        const char* control;
        const char* option;
        bool opens;
    };
    const Row rows[] = {
        {"ZPD_SIZE", "IDS_SIZE_256", true},   // its condition asks this option alone
        {"ZPD_SIZE", "IDS_SIZE_43", false},   // its action sets a setting, shows nothing
        {"ZPD_SIZE", "IDS_SIZE_9", false},    // no condition asks it
        {"ZPD_SIZE2", "IDS_SIZE_256", false}, // a control without the transaction
        {"ZPD_OTHER", "IDS_SIZE_256", false}, // a control without a row
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChoiceOpensDialog(rules, r.control, "ZPD_SIZE", r.option), r.opens)
            << r.control << " " << r.option;
}

TEST(ControlMatrixDevice, ASwitchTurnsOnTheSettingsItsConditionGuards) {
    DescriptionRules rules;
    rules.judges["ManualOn"] = "(ZPD_BOX == 1)";
    rules.judges["FitPage"] = "(ZPD_TYPE == 2)";
    rules.judges["ZoomOn"] = "((ZPD_SCALE == 1) && (!FitPage))";
    rules.judges["ManualOff"] = "(ZPD_BOX != 1)";
    rules.guards["ZPD_RADIO"] = {"ManualOn"};
    rules.guards["ZPD_ZOOM"] = {"ZoomOn"};
    rules.guards["ZPD_PORTRAIT"] = {"ManualOff"};
    rules.guards["ZPD_BOX"] = {"ManualOn"};

    const std::vector<TurnedOn> box = NodesTurnedOnBy(rules, "ZPD_BOX");
    ASSERT_EQ(box.size(), 1u); // (not itself, not where it must differ)
    EXPECT_EQ(box[0].guarded, "ZPD_RADIO");
    EXPECT_EQ(box[0].value, "1");
    EXPECT_TRUE(box[0].others.empty());

    const std::vector<TurnedOn> scale = NodesTurnedOnBy(rules, "ZPD_SCALE");
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_EQ(scale[0].guarded, "ZPD_ZOOM");
    ASSERT_EQ(scale[0].others.size(), 1u);
    EXPECT_EQ(scale[0].others[0].node, "ZPD_TYPE");
    EXPECT_EQ(scale[0].others[0].value, kOther + "2");

    EXPECT_TRUE(NodesTurnedOnBy(rules, "ZPD_RADIO").empty());
}

// A switch whose condition also asks another setting to be other than a
// value: a choice of that setting meets it when it is the guarded setting
// itself (the zoom's type, picked after the zoom switch), otherwise the
// need must hold already.
TEST(ControlMatrixDevice, WhatElseTheConditionAsksIsHeldOrMetByTheChoicePicked) {
    DescriptionRules rules;
    rules.judges["FitPage"] = "(ZPD_TYPE == IDS_TYPE_2)";
    rules.judges["ZoomOn"] = "((ZPD_SCALE == 1) && (!FitPage))";
    rules.judges["CentredZoom"] = "((ZPD_SCALE == 1) && (ZPD_CENTRE == 1))";
    rules.guards["ZPD_TYPE"] = {"ZoomOn"};
    rules.guards["ZPD_ZOOM"] = {"ZoomOn"};
    rules.guards["ZPD_MARK"] = {"CentredZoom"};
    std::map<std::string, TurnedOn> byGuarded;
    for (const TurnedOn& t : NodesTurnedOnBy(rules, "ZPD_SCALE"))
        byGuarded[t.guarded] = t;
    ASSERT_EQ(byGuarded.size(), 3u);
    struct Row {
        const char* guarded;
        const char* symbol; // the guarded setting's option picked ("" for a number)
        bool held;          // whether the other settings already hold what is asked
        bool met;
    };
    const Row rows[] = {
        {"ZPD_TYPE", "IDS_TYPE_1", false, true},  // Zoom is other than Fit
        {"ZPD_TYPE", "IDS_TYPE_3", false, true},  // so are separate zooms
        {"ZPD_TYPE", "IDS_TYPE_2", false, false}, // Fit is what the condition refuses
        {"ZPD_ZOOM", "", false, false},           // a number cannot change the type
        {"ZPD_ZOOM", "", true, true},             // the type is other than Fit already
        {"ZPD_MARK", "IDS_MARK_1", false, false}, // another setting's need stays a need
        {"ZPD_MARK", "IDS_MARK_1", true, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(
            OthersMetWith(byGuarded.at(r.guarded), r.symbol, [&](const Need&) { return r.held; }),
            r.met)
            << r.guarded << " " << r.symbol << (r.held ? " held" : "");
}

Setting MakeSetting(int id, const std::string& name, const std::string& node, long value,
                    const std::vector<std::pair<long, std::string>>& choices) {
    Setting s;
    s.id = id;
    s.name = name;
    s.node = node;
    s.value = value;
    for (const auto& [v, keyword] : choices) {
        Choice c;
        c.value = v;
        c.keyword = keyword;
        c.current = v == value;
        s.choices.push_back(c);
    }
    return s;
}

Control MakeControl(int id, int item) {
    Control c;
    c.id = id;
    c.item = item;
    c.kind = 48;
    return c;
}

TEST(ControlMatrixDevice, ATraysChoiceIsPlayedWithADocumentThatTakesThatTray) {
    constexpr int kTrays = 1546, kTrayPaper = 1547, kTrayLock = 1552, kSource = 13, kPaper = 8,
                  kElsewhere = 99;
    // The device sheet's own settings give no keywords: the description's
    // options give them by place.
    const std::map<std::string, std::vector<std::string>> keywords = {
        {kTraysNode, {"TRAY1", "TRAY2", "TRAY3"}},
        {"ZPD_TRAY_PAPER", {"A3", "A4", "LETTER"}},
    };
    std::map<int, Setting> settings;
    settings[kTrays] = MakeSetting(kTrays, "trays", kTraysNode, 3, {{2, ""}, {3, ""}, {5, ""}});
    settings[kTrayPaper] =
        MakeSetting(kTrayPaper, "trayPaper", "ZPD_TRAY_PAPER", 41, {{40, ""}, {41, ""}, {48, ""}});
    settings[kSource] = MakeSetting(kSource, "dmDefaultSource", kDocumentSourceNode, 7,
                                    {{7, "AUTO"}, {1, "TRAY1"}, {3, "TRAY2"}, {2, "TRAY3"}});
    settings[kPaper] = MakeSetting(kPaper, "dmPaperSize", kDocumentPaperNode, 1,
                                   {{8, "A3"}, {9, "A4"}, {1, "LETTER"}});
    const std::vector<Control> device = {MakeControl(2166, kTrays), MakeControl(2168, kTrayPaper),
                                         MakeControl(2551, kTrayLock)};
    const std::vector<Control> document = {MakeControl(2007, kSource), MakeControl(2017, kPaper)};
    auto entry = [](int, long value) { return value + 1000; };
    struct Row {
        int item;
        long value;
        const char* steps;
        const char* how;
    };
    const Row rows[] = {
        // the tray the list shows (the second) with the paper loaded there
        {kTrayPaper, 40, "select 2007 1003\nselect 2017 1008\n",
         "dmDefaultSource=TRAY2, dmPaperSize=A3"},
        // the paper the document has already
        {kTrayPaper, 48, "select 2007 1003\n", "dmDefaultSource=TRAY2"},
        // a choice the options call does not list: the tray alone
        {kTrayLock, 1, "select 2007 1003\n", "dmDefaultSource=TRAY2"},
        // the list of trays itself, and a control beside no list of trays
        {kTrays, 5, "", ""},
        {kElsewhere, 1, "", ""},
    };
    for (const Row& r : rows) {
        std::string how;
        const auto s = settings.find(r.item);
        EXPECT_EQ(
            TrayDocumentSteps(keywords, settings, device, document, r.item,
                              s != settings.end() && r.item != kTrayLock ? &s->second : nullptr,
                              r.value, entry, &how),
            r.steps)
            << r.item << "=" << r.value;
        EXPECT_EQ(how, r.how) << r.item << "=" << r.value;
    }
}

} // namespace
} // namespace control_matrix_device_test
