// Finisher capability conditions, group by group, through the dispatcher.
#include "description/cond_finisher.h"
#include "description/condition_dispatch.h"
#include "tests/description/cond_test_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace cond_finisher_test {

namespace {

// The values below 256 are DMPAPER codes of the Windows DEVMODE, such as 9 for A4. The larger ones
// (385, 512, 514) lie past DMPAPER_USER, where the range left to drivers starts, so they mean
// something just to the size lists tested here.
constexpr DWORD kA3 = 8, kA4 = 9, kA5 = 11, kB4 = 12, kB5 = 13, kHLT = 6, kLegal = 5, kLetter = 1,
                kExecutive = 7, kFolio = 14, kA3Wide = 512, kF = 514, k16K = 93, kCustom = 385;

// The groups keep their questions in one common order, so a question number added to the group's
// first id gives the condition id that the dispatcher takes.
DWORD Cond(DWORD group, DWORD question) {
    return kDscFinisherFirstCondition[group] + question;
}

// Units: one item of each group's unit.
constexpr SettingItem kMF = SettingItem::zdmOutputOption2TypeFin1Dom;   // Fin1Dom: punches 1 to 3
// Two punch ranges come with this one item: installed alone, it accepts punch 19 on Legal from a
// turned tray.
constexpr SettingItem kMFNA = SettingItem::zdmOutputOption2TypeFIN4NA2; // FIN4NA2: 1 to 3, 17 to 19
constexpr SettingItem kMFNE = SettingItem::zdmOutputOption2TypeFIN4NE;  // FIN4NE: 49 to 51
// Installed alone, it leaves FinMF without a puncher, so even punch 1 is refused.
constexpr SettingItem kMFNo = SettingItem::zdmOutputOption2TypeFIN4NoPunch; // FIN4NoPunch
constexpr SettingItem k50 = SettingItem::zdmOutputOption2TypeFin50;         // Fin50: 1 to 3
constexpr SettingItem k50NA = SettingItem::zdmOutputOption2TypeFIN2NA; // FIN2NA: 1 to 3, 17 to 19
// The second range starts at 33, so punch 34 passes with this unit while punch 18, from the 17 to
// 19 range, is refused.
constexpr SettingItem k50EU = SettingItem::zdmOutputOption2TypeFIN2EU; // FIN2EU: 1 to 3, 33 to 35
// This item outweighs a punching item of its own group: k50 and k50No together refuse punch 1,
// which k50 alone accepts. It has no say in Fin100Ex, where kExNA2 still punches with k50No
// installed.
constexpr SettingItem k50No = SettingItem::zdmOutputOption2TypeFIN2NoPunch; // FIN2NoPunch
constexpr SettingItem k100 = SettingItem::zdmOutputOption2TypeFin100;       // Fin100
constexpr SettingItem k100NE = SettingItem::zdmOutputOption2TypeFIN3NE;     // FIN3NE: 49 to 51
constexpr SettingItem kExNA2 = SettingItem::zdmOutputOption2TypeFin3000NA2; // Fin3000NA2: 1 to 3
constexpr SettingItem kExEU2 = SettingItem::zdmOutputOption2TypeFin3000EU2; // Fin3000EU2: 17 to 19
constexpr SettingItem kExNA3 = SettingItem::zdmOutputOption2TypeFin3000NA3; // Fin3000NA3: 33 to 35
// Used beside another unit. Fin100 accepts staple 68 on A4 with it and refuses it without; Fin50
// refuses 68 even with it, and FinMF accepts 68 on A4 with no such item.
constexpr SettingItem kFinBF = SettingItem::zdmOutputOptionTypeFinBF;

// A marker for the table, never stored as a setting. It has to differ from 0 and 1, which are both
// real tray orientations.
constexpr INT kNotLoaded = -1;

// One row holds the settings to apply and the answer they must give. The fields are filled by
// position, so a new field belongs at the end or every row has to change.
struct Case {
    const char* what;
    DWORD group;
    DWORD question;
    // The list may be empty (no finisher) or hold several items, which is how precedence between
    // units is tested. With k50 and k50NA both installed, punch 17 is refused although k50NA alone
    // accepts it.
    std::vector<SettingItem> units;
    DWORD paper;
    LONG_PTR orientation; // of the page: 1 upright sheet, 2 turned
    // 0 satisfies Port set and 1 satisfies Land set, provided the group lists the paper for that
    // direction: Fin50 answers Land set for A4 but not for A3. kNotLoaded leaves the tray without
    // the paper, and then neither question answers 1.
    INT trayOrientation;  // how tray 1 (selected) holds the paper
    // 0 also switches punching off. Types 1 and 2 show the two directions: on a turned sheet from
    // an upright tray, Fin50 refuses 1 and accepts 2. Type 17 from an upright tray passes for A3,
    // which is on the NAEU list, and fails for A4, which is not.
    LONG_PTR punch;
    // 0 also switches stapling off. Type 65 needs sheet and tray to agree: orientation 1 with tray
    // 0, or 2 with tray 1, gives 1, while 2 with tray 0 gives 0. Type 34 accepts that last pair.
    // Type 49 passes on a turned sheet from a turned tray, but still needs the paper loaded.
    LONG_PTR staple;
    // Both ways of asking must return exactly this number, so a predicate that returns some other
    // nonzero value for true fails the row.
    DWORD answer;
};

// Size questions look at the paper and leave tray and finishing choice aside, hence kNotLoaded and
// zeros in those rows. HLT is the special case: Fin50 and Fin100Ex refuse it as a punch size
// unless a unit of their own is installed, while FinMF lists it with no unit at all. Rows are
// independent of each other, so they can be added or moved freely.
const Case kCases[] = {
    // --- Without a unit only the size questions answer. ---
    {"MF port, no unit", kDscFinMF, kDscFinPortSet, {}, kA4, 1, 0, 0, 0, 0},
    {"MF land, no unit", kDscFinMF, kDscFinLandSet, {}, kA4, 1, 1, 0, 0, 0},
    {"MF staple type, no unit", kDscFinMF, kDscFinStapleTypeSupport, {}, kA4, 1, 0, 0, 65, 0},
    {"MF punch type, no unit", kDscFinMF, kDscFinPunchTypeSupport, {}, kA4, 1, 0, 1, 0, 0},
    {"MF staple size, no unit",
     kDscFinMF,
     kDscFinStapleSupportSize,
     {},
     kA4,
     1,
     kNotLoaded,
     0,
     0,
     1},
    {"MF punch size HLT, no unit",
     kDscFinMF,
     kDscFinPunchSupportSize,
     {},
     kHLT,
     1,
     kNotLoaded,
     0,
     0,
     1},
    {"MF NAEU A3, no unit",
     kDscFinMF,
     kDscFinNAEUPunchSupportSize,
     {},
     kA3,
     1,
     kNotLoaded,
     0,
     0,
     1},
    {"50 punch size HLT, no unit",
     kDscFin50,
     kDscFinPunchSupportSize,
     {},
     kHLT,
     1,
     kNotLoaded,
     0,
     0,
     0},
    {"50 punch size HLT", kDscFin50, kDscFinPunchSupportSize, {k50}, kHLT, 1, kNotLoaded, 0, 0, 1},
    {"100 punch size HLT",
     kDscFin100,
     kDscFinPunchSupportSize,
     {k100},
     kHLT,
     1,
     kNotLoaded,
     0,
     0,
     1},
    {"100ex punch size HLT other unit",
     kDscFin100Ex,
     kDscFinPunchSupportSize,
     {k50},
     kHLT,
     1,
     kNotLoaded,
     0,
     0,
     0},

    // --- Size lists. ---
    {"50 punch size A5", kDscFin50, kDscFinPunchSupportSize, {}, kA5, 1, kNotLoaded, 0, 0, 1},
    {"50 staple size A5", kDscFin50, kDscFinStapleSupportSize, {}, kA5, 1, kNotLoaded, 0, 0, 0},
    {"MF staple size A3 wide",
     kDscFinMF,
     kDscFinStapleSupportSize,
     {},
     kA3Wide,
     1,
     kNotLoaded,
     0,
     0,
     1},
    {"50 staple size A3 wide",
     kDscFin50,
     kDscFinStapleSupportSize,
     {},
     kA3Wide,
     1,
     kNotLoaded,
     0,
     0,
     0},
    {"100 punch size A3 wide",
     kDscFin100,
     kDscFinPunchSupportSize,
     {},
     kA3Wide,
     1,
     kNotLoaded,
     0,
     0,
     0},
    {"100ex punch size A3 wide",
     kDscFin100Ex,
     kDscFinPunchSupportSize,
     {},
     kA3Wide,
     1,
     kNotLoaded,
     0,
     0,
     0},
    {"100 staple size F", kDscFin100, kDscFinStapleSupportSize, {}, kF, 1, kNotLoaded, 0, 0, 1},
    {"100 staple size custom",
     kDscFin100,
     kDscFinStapleSupportSize,
     {},
     kCustom,
     1,
     kNotLoaded,
     0,
     0,
     0},
    {"NAEU A4", kDscFin50, kDscFinNAEUPunchSupportSize, {}, kA4, 1, kNotLoaded, 0, 0, 0},
    {"NAEU 16K", kDscFin100, kDscFinNAEUPunchSupportSize, {}, k16K, 1, kNotLoaded, 0, 0, 0},
    {"NAEU B4", kDscFin100Ex, kDscFinNAEUPunchSupportSize, {}, kB4, 1, kNotLoaded, 0, 0, 1},
    {"NAEU custom", kDscFinMF, kDscFinNAEUPunchSupportSize, {}, kCustom, 1, kNotLoaded, 0, 0, 1},

    // --- Port and Land set: the selected tray must hold the paper so. ---
    {"50 port", kDscFin50, kDscFinPortSet, {k50}, kA4, 1, 0, 0, 0, 1},
    {"50 port, turned in tray", kDscFin50, kDscFinPortSet, {k50}, kA4, 1, 1, 0, 0, 0},
    {"50 port, not loaded", kDscFin50, kDscFinPortSet, {k50}, kA4, 1, kNotLoaded, 0, 0, 0},
    {"50 land", kDscFin50, kDscFinLandSet, {k50}, kA4, 1, 1, 0, 0, 1},
    {"50 land A3", kDscFin50, kDscFinLandSet, {k50}, kA3, 1, 1, 0, 0, 0},
    {"MF land A3 wide", kDscFinMF, kDscFinLandSet, {kMF}, kA3Wide, 1, 1, 0, 0, 0},
    {"MF port A3 wide", kDscFinMF, kDscFinPortSet, {kMF}, kA3Wide, 1, 0, 0, 0, 1},
    {"100 land HLT", kDscFin100, kDscFinLandSet, {k100}, kHLT, 1, 1, 0, 0, 1},
    {"100ex port A5", kDscFin100Ex, kDscFinPortSet, {kExNA2}, kA5, 1, 0, 0, 0, 1},
    {"100ex port custom", kDscFin100Ex, kDscFinPortSet, {kExNA2}, kCustom, 1, 0, 0, 0, 0},

    // --- Staple type support. ---
    {"50 staple 65 upright", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 1, 0, 0, 65, 1},
    {"50 staple 65 turned sheet", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 2, 0, 0, 65, 0},
    {"50 staple 65 turned both", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 2, 1, 0, 65, 1},
    {"50 staple 34 turned sheet", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 2, 0, 0, 34, 1},
    {"50 staple 67 upright", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 1, 0, 0, 67, 0},
    {"50 staple 49", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 2, 1, 0, 49, 1},
    {"50 staple 49 not loaded",
     kDscFin50,
     kDscFinStapleTypeSupport,
     {k50},
     kA4,
     1,
     kNotLoaded,
     0,
     49,
     0},
    {"50 staple 69", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA4, 1, 0, 0, 69, 0},
    {"50 staple A5", kDscFin50, kDscFinStapleTypeSupport, {k50}, kA5, 1, 0, 0, 49, 0},
    {"50 staple 68", kDscFin50, kDscFinStapleTypeSupport, {k50, kFinBF}, kA4, 1, 0, 0, 68, 0},
    {"100 staple 68", kDscFin100, kDscFinStapleTypeSupport, {k100}, kA4, 1, 0, 0, 68, 0},
    {"100 staple 68 BF", kDscFin100, kDscFinStapleTypeSupport, {k100, kFinBF}, kA4, 1, 0, 0, 68, 1},
    {"100 staple 68 BF turned tray",
     kDscFin100,
     kDscFinStapleTypeSupport,
     {k100, kFinBF},
     kA4,
     1,
     1,
     0,
     68,
     0},
    {"100 staple 68 BF B4",
     kDscFin100,
     kDscFinStapleTypeSupport,
     {k100, kFinBF},
     kB4,
     1,
     0,
     0,
     68,
     0},
    {"100ex staple 68 BF A3",
     kDscFin100Ex,
     kDscFinStapleTypeSupport,
     {kExNA2, kFinBF},
     kA3,
     1,
     0,
     0,
     68,
     1},
    {"MF staple 68 A4", kDscFinMF, kDscFinStapleTypeSupport, {kMF}, kA4, 1, 0, 0, 68, 1},
    {"MF staple 68 Executive",
     kDscFinMF,
     kDscFinStapleTypeSupport,
     {kMF},
     kExecutive,
     1,
     0,
     0,
     68,
     0},
    {"MF staple A3 wide", kDscFinMF, kDscFinStapleTypeSupport, {kMF}, kA3Wide, 1, 0, 0, 50, 1},

    // --- Punch type support. ---
    {"50 punch 1 upright", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 1, 0, 1, 0, 1},
    {"50 punch 1 turned sheet", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 2, 0, 1, 0, 0},
    {"50 punch 2 turned sheet", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 2, 0, 2, 0, 1},
    {"50 punch 3 turned tray", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 1, 1, 3, 0, 1},
    {"50 punch 17 unit 1-3", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA3, 2, 1, 17, 0, 0},
    {"50 punch 17 NA", kDscFin50, kDscFinPunchTypeSupport, {k50NA}, kA3, 2, 1, 17, 0, 1},
    {"50 punch 17 NA first row wins",
     kDscFin50,
     kDscFinPunchTypeSupport,
     {k50, k50NA},
     kA3,
     2,
     1,
     17,
     0,
     0},
    {"50 punch 17 upright NAEU", kDscFin50, kDscFinPunchTypeSupport, {k50NA}, kA3, 1, 0, 17, 0, 1},
    {"50 punch 17 upright not NAEU",
     kDscFin50,
     kDscFinPunchTypeSupport,
     {k50NA},
     kA4,
     1,
     0,
     17,
     0,
     0},
    {"50 punch 34 EU", kDscFin50, kDscFinPunchTypeSupport, {k50EU}, kA4, 1, 1, 34, 0, 1},
    {"50 punch 34 EU upright tray",
     kDscFin50,
     kDscFinPunchTypeSupport,
     {k50EU},
     kA4,
     2,
     0,
     34,
     0,
     0},
    {"50 punch 34 EU upright tray B4",
     kDscFin50,
     kDscFinPunchTypeSupport,
     {k50EU},
     kB4,
     2,
     0,
     34,
     0,
     1},
    {"50 punch 18 on EU", kDscFin50, kDscFinPunchTypeSupport, {k50EU}, kA4, 1, 1, 18, 0, 0},
    {"50 no punch", kDscFin50, kDscFinPunchTypeSupport, {k50, k50No}, kA4, 1, 0, 1, 0, 0},
    {"50 punch 5", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 1, 0, 5, 0, 0},
    {"50 punch HLT", kDscFin50, kDscFinPunchTypeSupport, {k50}, kHLT, 1, 0, 1, 0, 1},
    {"50 punch not loaded", kDscFin50, kDscFinPunchTypeSupport, {k50}, kA4, 1, kNotLoaded, 1, 0, 0},
    {"MF punch 49 NE", kDscFinMF, kDscFinPunchTypeSupport, {kMFNE}, kA4, 1, 0, 49, 0, 1},
    {"MF punch 1 NE", kDscFinMF, kDscFinPunchTypeSupport, {kMFNE}, kA4, 1, 0, 1, 0, 0},
    {"MF punch 51 NE", kDscFinMF, kDscFinPunchTypeSupport, {kMFNE}, kA4, 2, 0, 51, 0, 1},
    {"MF punch 19 NA", kDscFinMF, kDscFinPunchTypeSupport, {kMFNA}, kLegal, 1, 1, 19, 0, 1},
    {"MF no punch", kDscFinMF, kDscFinPunchTypeSupport, {kMFNo}, kA4, 1, 0, 1, 0, 0},
    {"100 punch 50 NE", kDscFin100, kDscFinPunchTypeSupport, {k100NE}, kLetter, 2, 0, 50, 0, 1},
    // Fin100Ex has no no-punch item; its turned long-edge punching refuses
    // A5 and HLT.
    {"100ex punch 18 A5", kDscFin100Ex, kDscFinPunchTypeSupport, {kExEU2}, kA5, 1, 1, 18, 0, 0},
    {"100ex punch 18 A4", kDscFin100Ex, kDscFinPunchTypeSupport, {kExEU2}, kA4, 1, 1, 18, 0, 1},
    {"100ex punch 17 HLT", kDscFin100Ex, kDscFinPunchTypeSupport, {kExEU2}, kHLT, 2, 1, 17, 0, 0},
    {"100ex punch 17 A5 upright",
     kDscFin100Ex,
     kDscFinPunchTypeSupport,
     {kExEU2},
     kA5,
     1,
     0,
     17,
     0,
     0},
    {"100ex punch 33 NA3", kDscFin100Ex, kDscFinPunchTypeSupport, {kExNA3}, kFolio, 2, 1, 33, 0, 1},
    {"100ex punch 1 NA3", kDscFin100Ex, kDscFinPunchTypeSupport, {kExNA3}, kA4, 1, 0, 1, 0, 0},
    {"100ex punch 2 via FIN2NE",
     kDscFin100Ex,
     kDscFinPunchTypeSupport,
     {SettingItem::zdmOutputOption2TypeFIN2NE},
     kB5,
     1,
     1,
     2,
     0,
     1},
    {"100ex punch 1 no-punch of others",
     kDscFin100Ex,
     kDscFinPunchTypeSupport,
     {kExNA2, k50No},
     kA4,
     1,
     0,
     1,
     0,
     1},
};

class FinisherConditions : public ConditionTest {};

// Each row goes through the same steps: new fixture, units, paper, tray, finishing choices, then
// the question asked twice. The checks are EXPECT, so one bad row does not hide the rows after it.
TEST_F(FinisherConditions, Table) {
    for (const Case& c : kCases) {
        // All rows fail at the same two source lines, so the row's text is what tells them apart
        // in the output.
        SCOPED_TRACE(c.what);
        // A new fixture per row keeps units from piling up. If k50 stayed installed from an
        // earlier row, "50 punch 17 NA" would turn into the case of two units and answer 0 instead
        // of 1.
        fixture = std::make_unique<PredicateFixture>();
        // The assignment above destroyed the old fixture together with the context inside it, so
        // ctx must be pointed at the new one before any setting is written.
        ctx = &fixture->ctx;
        // The model number lives in the fixture as well and has to be written again on each pass.
        fixture->model[kModelSlotCode].number = 186;
        // Source 1 selects tray 1, the tray that the rows load. The output size follows the
        // source, so one paper value per row is enough.
        SetAll({{SettingItem::zdmOutPaperSize, kOutPaperSameAsSource},
                {SettingItem::dmDefaultSource, 1}});
        for (SettingItem unit : c.units) {
            // Each unit is a setting of its own, so the order of the list leaves no trace; which
            // unit wins is up to the predicate.
            Set(unit, 1);
        }
        Paper(c.paper);
        Set(SettingItem::dmOrientation, c.orientation);
        // When this is skipped, tray 1 keeps the new fixture's values, and the questions that need
        // loaded paper must answer 0.
        if (c.trayOrientation != kNotLoaded) {
            // The tray gets the same paper code as the page, so in a loaded row a refusal comes
            // from the orientation, the unit or the size lists, not from a tray holding another
            // size.
            Set(SettingItem::zdmTray1Paper, c.paper);
            // The orientation item that goes with zdmTray1Paper is numbered 0, not 1.
            Set(SettingItem::zdmTrayOrient0, c.trayOrientation);
        }
        // The on switches are derived from the types: staple 65 writes 1 and 65, staple 0 writes 0
        // and 0. A type left behind while its function is off is therefore not covered by this
        // table.
        SetAll({{SettingItem::zdmFuncSelectPunch, c.punch != 0},
                {SettingItem::zdmPunchType, c.punch},
                {SettingItem::zdmFuncSelectStaple, c.staple != 0},
                {SettingItem::zdmStapleType, c.staple}});
        // First by condition id, which also tests the mapping from the id back to group and
        // question.
        EXPECT_EQ(DscGetConditionValue(ctx, Cond(c.group, c.question)), c.answer);
        // Then by group and question directly; if just the check above fails, the id mapping is at
        // fault rather than the rule.
        EXPECT_EQ(static_cast<DWORD>(DscEvalFinisherCondition(ctx, c.group, c.question)), c.answer);
    }
}

// Each named predicate is the dispatcher's answer for its id.
TEST_F(FinisherConditions, NamedPredicatesMatchTheirIds) {
    // Rows must follow the group numbers and columns the question numbers, because the loop below
    // uses the same g and q for this table and for the id. If either constant grows without new
    // entries here, the added slots are null pointers and the loop would call them.
    BOOL(*named[kDscFinisherGroups][kDscFinisherQuestions])
    (SettingContext*) = {
        {DscCondFinMFPortSet, DscCondFinMFLandSet, DscCondFinMFStapleSupportSize,
         DscCondFinMFPunchTypeSupport, DscCondFinMFStapleTypeSupport, DscCondFinMFPunchSupportSize,
         DscCondFinMFNAEUPunchSupportSize},
        {DscCondFin50PortSet, DscCondFin50LandSet, DscCondFin50StapleSupportSize,
         DscCondFin50PunchTypeSupport, DscCondFin50StapleTypeSupport, DscCondFin50PunchSupportSize,
         DscCondFin50NAEUPunchSupportSize},
        {DscCondFin100PortSet, DscCondFin100LandSet, DscCondFin100StapleSupportSize,
         DscCondFin100PunchTypeSupport, DscCondFin100StapleTypeSupport,
         DscCondFin100PunchSupportSize, DscCondFin100NAEUPunchSupportSize},
        {DscCondFin100ExPortSet, DscCondFin100ExLandSet, DscCondFin100ExStapleSupportSize,
         DscCondFin100ExPunchTypeSupport, DscCondFin100ExStapleTypeSupport,
         DscCondFin100ExPunchSupportSize, DscCondFin100ExNAEUPunchSupportSize},
    };
    // Every unit installed, A4 upright in the selected tray, top staple
    // and punch: every predicate of every group answers 1 except where
    // the paper or unit rules say otherwise; the point is the match.
    for (SettingItem unit : {kMF, k50, k100, kExNA2}) {
        Set(unit, 1);
    }
    // A3 wide tells the groups apart: FinMF lists it for stapling, punching and Port set, while
    // the other three groups refuse it as a staple and punch size.
    Paper(kA3Wide);
    SetAll({{SettingItem::dmDefaultSource, 1}, {SettingItem::zdmTray1Paper, kA3Wide}});
    // Staple 65 and punch 1 both suit an upright sheet from an upright tray, so one state can
    // satisfy both type questions of FinMF.
    SetAll({{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmStapleType, 65}});
    SetAll({{SettingItem::zdmFuncSelectPunch, 1}, {SettingItem::zdmPunchType, 1}});
    // The sum guards against an empty match: if every predicate and every id answered 0, the
    // comparisons in the loop would still pass. Of the seven FinMF questions all but Land set give
    // 1, which makes 6, and the NAEU question of the other three groups adds 3.
    int ones = 0;
    for (DWORD g = 0; g < kDscFinisherGroups; ++g) {
        for (DWORD q = 0; q < kDscFinisherQuestions; ++q) {
            const DWORD value = DscGetConditionValue(ctx, Cond(g, q));
            // A failure prints group and question as "g/q", which locates the entry in the table
            // above.
            EXPECT_EQ(static_cast<DWORD>(named[g][q](ctx)), value) << g << "/" << q;
            ones += static_cast<int>(value);
        }
    }
    // A3 wide: FinMF answers everything but Land set; the others only NAEU.
    EXPECT_EQ(ones, 6 + 3);
    // The size tests answer the same lists.
    EXPECT_TRUE(DscIsFinMFSize(ctx, kA3Wide, FALSE));
    EXPECT_FALSE(DscIsFin50Size(ctx, kA3Wide, TRUE));
    // The paper is passed as an argument here, so HLT can be asked about while A3 wide is still
    // the current paper.
    EXPECT_TRUE(DscIsFin100Size(ctx, kHLT, TRUE));
    EXPECT_FALSE(DscIsFin100ExSize(ctx, kHLT, FALSE));
    // The NAEU tests take no context: the paper code alone decides, whatever units are installed.
    EXPECT_TRUE(DscIsFin100ExNAEUPunchSize(kA3));
    EXPECT_FALSE(DscIsFinMFNAEUPunchSize(kLetter));
}

// Ids of the range without a predicate answer 0; ids outside it too.
TEST_F(FinisherConditions, IdsWithoutPredicate) {
    // With a unit of each group installed and A4 loaded, real predicates can answer 1, so the
    // zeros below come from the ids and not from a bare machine.
    for (SettingItem unit : {kMF, k50, k100, kExNA2}) {
        Set(unit, 1);
    }
    Paper(kA4);
    SetAll({{SettingItem::dmDefaultSource, 1}, {SettingItem::zdmTray1Paper, kA4}});
    // The first thirteen ids are gaps from 723 to 914. 722 and 915 sit just outside that span, and
    // 0 and 0xFFFFFFFF are the extremes, where an index formed by subtracting the first id without
    // a range check would go astray.
    for (DWORD id : {723u, 737u, 766u, 771u, 781u, 787u, 803u, 818u, 834u, 872u, 882u, 900u, 914u,
                     722u, 915u, 0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DscGetConditionValue(ctx, id), 0u) << id;
    }
    EXPECT_EQ(DscGetConditionValue(ctx, 759), 1u); // Fin50 port set, for contrast
    // The same id has just answered 1, so the 0 here is due to the null context alone.
    EXPECT_EQ(DscGetConditionValue(nullptr, 759), 0u);
}

} // namespace

} // namespace cond_finisher_test
