// The item-node queries on the sample description and on small fixtures:
// nodes, types, defaults, option lists, effective nodes, printable areas,
// paper dimensions and matching, font lists, and queries that leave the
// settings as they were.
#include "description/host_library.h"
#include "description/node_queries.h"
#include "description/node_query_hooks.h"
#include "description/rule_evaluator.h"
#include "settings/predicate_queries.h"
#include "settings/vocab_lookup.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"
#include "tests/settings/stored_free_sizes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace node_queries_test {

namespace {

using zelp::test::EvaluatorFixture;
using zelp::test::SettingsSnapshot;

class NodeQueries : public ::testing::Test {
  protected:
    NodeQueries() : f(std::make_unique<EvaluatorFixture>()), ctx(&f->ctx) {
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
        StgPredicateQueryHooks() = PredicateQueryHooks{};
        DscSetHostLibrary(kDscHostInterface);
    }
    ~NodeQueries() override {
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
        StgPredicateQueryHooks() = PredicateQueryHooks{};
        DscSetHostLibrary(kDscHostInterface);
    }
    void LoadSample() {
        ASSERT_TRUE(f->Load(zelp::test::SampleDescriptionText()));
        f->Set(SettingItem::dmPaperSize, 9);         // A4
        f->Set(SettingItem::dmOrientation, 1);       // portrait
        f->Set(SettingItem::zdmDstResolutionW, 600); // 600 dpi
        f->Set(SettingItem::zdmOutPaperSize, 1024);
        f->Settle();
    }
    static WORD Symbol(const char* name) {
        const SymbolRecord* s = StgFindSymbolByName(name);
        return s != nullptr ? SymbolNumber(s->number) : 0;
    }
    static DscNodeView View(const ItemNode* node) { return {reinterpret_cast<const BYTE*>(node)}; }

    std::unique_ptr<EvaluatorFixture> f;
    SettingContext* ctx;
};

TEST_F(NodeQueries, NodesTypesAndDefaultsOfTheSample) {
    LoadSample();
    struct Case {
        DWORD item;
        WORD type;
        INT defaultValue;
        INT options;
    } cases[] = {
        {8, kDscTypePickPage, 41, 22},   // A4 (and the named and custom sizes)
        {13, kDscTypePickSlot, 1, 6},    // automatic source (and the large tray)
        {7, kDscTypePickOne, 2026, 2},   // portrait
        {38, kDscTypePickOne, 86, 3},    // 600 dpi
        {54, kDscTypePickOne, 10, 17},   // plain paper (the base node, not the Identity)
        {12, kDscTypeNumeric, 1, 0},     // copies
        {19, kDscTypeBoolean, 1, 0},     // collate "True"
        {58, kDscTypeBoolean, 0, 0},     // duplex "False"
        {180, kDscTypeFontTbl, 2284, 3}, // font table
        {10014, kDscTypeBoolean, 0, 0},  // installed option
        {46, kDscTypePickOne, 52, 11},   // output size: the input paper
        {91, kDscTypePickOne, 64, 3},    // N-up kind: two pages
        {89, kDscTypeNumeric, 100, 0},   // zoom in percent
        {10434, kDscTypePickOne, 86, 3}, // locked resolution: 600 dpi
    };
    for (const Case& c : cases) {
        const ItemNode* node = f->Node(c.item);
        ASSERT_NE(node, nullptr) << c.item;
        EXPECT_EQ(View(node).itemId(), c.item);
        EXPECT_EQ(DscGetItemTypeWord(ctx, c.item), c.type) << c.item;
        EXPECT_EQ(DscGetItemType(ctx, c.item), c.type) << c.item;
        EXPECT_EQ(DscGetNodeTypeWord(node), c.type) << c.item;
        EXPECT_EQ(DscGetItemDefault(ctx, c.item), c.defaultValue) << c.item;
        EXPECT_EQ(DscCountItemOptions(ctx, c.item), c.options) << c.item;
        EXPECT_EQ(DscFindEffectiveItemNode(ctx, c.item), node) << c.item;
    }

    // Missing nodes: none, 0, -1.
    for (DWORD id : {0u, 9u, 10290u, 1600u, 60000u}) {
        EXPECT_EQ(f->Node(id), nullptr) << id;
        EXPECT_EQ(DscGetItemTypeWord(ctx, id), 0) << id;
        EXPECT_EQ(DscGetItemDefault(ctx, id), 0) << id;
        EXPECT_EQ(DscCountItemOptions(ctx, id), -1) << id;
    }

    // Options and the default index.
    WORD index = 0xEEEE;
    const void* papers = DscGetItemOptions(ctx, 8, &index);
    EXPECT_EQ(papers, View(f->Node(8)).options().at);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(DscCountList(papers), 22); // the ten named custom sizes among them
    EXPECT_EQ(DscCountList(nullptr), 0);
    index = 0xEEEE;
    EXPECT_NE(DscGetItemOptions(ctx, 12, &index), nullptr); // the Numeric record
    EXPECT_EQ(index, 0xEEEE);                               // not of the PickOne family
    EXPECT_EQ(DscGetItemOptions(ctx, 9, &index), nullptr);
    WORD label = 1;
    INT minimum = 0;
    INT maximum = 0;
    EXPECT_TRUE(DscGetNodeNumericRecord(f->Node(12), &label, &minimum, &maximum));
    EXPECT_EQ(label, 0);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 999);
    EXPECT_FALSE(DscGetNodeNumericRecord(f->Node(8), &label, &minimum, &maximum));
    EXPECT_FALSE(DscGetNodeNumericRecord(nullptr, &label, &minimum, &maximum));
    EXPECT_EQ(DscGetNodeTypeWord(nullptr), 0);

    // Nodes by SymbolNumber: the Identity node of the basic page's media
    // list is found only so; its type keeps the Identity bit.
    const ItemNode* identity = DscFindNodeBySeq(ctx, Symbol("ZPD_IDC_BASIC_CHOICE_MEDIATYPE"));
    ASSERT_NE(identity, nullptr);
    EXPECT_NE(identity, f->Node(54));
    EXPECT_EQ(DscGetNodeTypeWord(identity), kDscTypeIdentity | kDscTypePickOne);
    EXPECT_EQ(DscGetNodeBySeq(ctx, Symbol("ZPD_IDC_PRESET_CHOICE_MEDIATYPE")), f->Node(54));
    EXPECT_EQ(DscFindNodeBySeq(ctx, 9999), nullptr);

    // By index into the context's item table.
    DWORD index8 = 0;
    while (f->records[index8].id != 8)
        ++index8;
    EXPECT_EQ(DscGetItemNodeAt(ctx, index8), f->Node(8));
    EXPECT_EQ(DscGetItemNodeAt(ctx, static_cast<DWORD>(f->records.size())), nullptr);

    // Without an image every query is empty.
    f->ctx.description = nullptr;
    EXPECT_EQ(f->Node(8), nullptr);
    EXPECT_EQ(DscCountItemOptions(ctx, 8), -1);
    EXPECT_EQ(DscFindNodeBySeq(ctx, Symbol("ZPD_IDC_PRESET_CHOICE_MEDIATYPE")), nullptr);
    EXPECT_EQ(DscFindExclusiveRecord(Symbol("ZPD_IDC_PRESET_CHOICE_PAPERSIZE"), ctx), nullptr);
}

// Ids outside the slot ranges, Identity nodes in their own slot, and two
// base nodes of one item.
TEST_F(NodeQueries, FixtureNodes) {
    zelp::test::TestVocabulary v;
    v.symbols = {{"ZPD_Far", {1600, 510}}, {"ZPD_Staple", {300, 509}}, {"ZPD_Mirror", {301, 512}},
                 {"ZPD_W1", {340, 600}},   {"ZPD_W2", {340, 601}},     {"ZPD_InType", {1019, 602}}};
    v.constants = {{"ZDMSTAPLE_OFF", 0}, {"ZDMSTAPLE_LEFT", 1}, {"ZDMSTAPLE_RIGHT", 2}};
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*OpenUI *ZPD_Far: PickOne
*ZPD_Far ZDMSTAPLE_OFF: ""
*CloseUI
*OpenUI *ZPD_Staple: PickOne
*ZPD_Staple ZDMSTAPLE_OFF: ""
*ZPD_Staple ZDMSTAPLE_LEFT: ""
*ZPD_Staple ZDMSTAPLE_RIGHT: ""
*DefaultZPD_Staple: ZDMSTAPLE_RIGHT
*CloseUI
*OpenUI *ZPD_Mirror: Identity *ZPD_Staple
*CloseUI
*OpenUI *ZPD_W1: Numeric
*NumericValue: 0 "5 100 10 1000 1 10 1 1"
*CloseUI
*OpenUI *ZPD_W2: Numeric
*NumericValue: 0 "5 200 10 1000 1 10 1 1"
*CloseUI
*Judge 1=Free: (ZPD_InType == 1)
*Judge 2=Other: (ZPD_InType == 2)
*Exclusive: { {ZPD_W1 Free Other NULL NULL NULL NULL NULL} {ZPD_W2 Other NULL NULL NULL NULL NULL NULL} }
)",
                        &v.table));
    // An id outside the slot ranges is found in the node list.
    ASSERT_NE(f->Node(1600), nullptr);
    EXPECT_EQ(View(f->Node(1600)).itemId(), 1600);
    EXPECT_EQ(DscCountItemOptions(ctx, 1600), 1);

    // The Identity node holds the slot of its own item and borrows the
    // target's type, options and default.
    EXPECT_EQ(DscGetItemTypeWord(ctx, 301), kDscTypeIdentity | kDscTypePickOne);
    EXPECT_EQ(DscGetItemType(ctx, 301), kDscTypePickOne);
    EXPECT_EQ(DscGetItemDefault(ctx, 301), 2);
    EXPECT_EQ(DscGetItemDefault(ctx, 300), 2);
    EXPECT_EQ(DscCountItemOptions(ctx, 301), 3);

    // Item 340: the first node holds the slot; the effective node is the
    // first one not excluded while item 1019 is 1, and 1019 is put back.
    const ItemNode* w1 = f->Node(340);
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(View(w1).symbol(), 600);
    EXPECT_EQ(DscGetItemDefault(ctx, 340), 100);
    f->Set(SettingItem::wdmInputFreeSizeType, 0);
    f->Settle();
    const SettingsSnapshot before(*f);
    const ItemNode* effective = DscFindEffectiveItemNode(ctx, 340);
    ASSERT_NE(effective, nullptr);
    EXPECT_EQ(View(effective).symbol(), 601);
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(f->Get(SettingItem::wdmInputFreeSizeType), 0);
    // Unblocked nodes under the current settings: 1019 = 0 blocks nothing;
    // 1019 = 2 hides the first and excludes the second.
    EXPECT_EQ(DscFindUnblockedItemNode(ctx, 340, kDscSkipConstrained), w1);
    f->Set(SettingItem::wdmInputFreeSizeType, 2);
    EXPECT_EQ(DscFindUnblockedItemNode(ctx, 340, kDscSkipConstrained), w1);
    EXPECT_EQ(View(DscFindUnblockedItemNode(ctx, 340, kDscSkipHidden)).symbol(), 601);
    EXPECT_EQ(DscFindUnblockedItemNode(ctx, 340, kDscSkipConstrained | kDscSkipHidden), nullptr);
    EXPECT_EQ(DscFindUnblockedItemNode(ctx, 340, 0), w1);
    EXPECT_EQ(DscFindUnblockedItemNode(ctx, 341, kDscSkipConstrained), nullptr);
    EXPECT_EQ(DscFindEffectiveItemNode(ctx, 341), nullptr);
}

TEST_F(NodeQueries, PrintableAreasOfTheSample) {
    LoadSample();
    struct Case {
        WORD paper;
        LONG_PTR resolution, orientation;
        RECT area;
        SIZE extents;
    } cases[] = {
        {41, 600, 1, {99, 99, 99 + 4763, 99 + 6818}, {4961, 7016}},
        {41, 600, 2, {99, 99, 99 + 6818, 99 + 4763}, {7016, 4961}},
        {40, 300, 1, {50, 50, 50 + 3408, 50 + 4861}, {3508, 4961}},
        {13481, 1200, 2, {236, 236, 236 + 6520, 236 + 4252}, {6992, 4724}},
    };
    for (const Case& c : cases) {
        f->Set(SettingItem::zdmDstResolutionW, c.resolution);
        f->Set(SettingItem::dmOrientation, c.orientation);
        RECT area{};
        SIZE extents{};
        ASSERT_TRUE(DscGetPaperPrintArea(ctx, &area, &extents, c.paper)) << c.paper;
        EXPECT_EQ(area.left, c.area.left);
        EXPECT_EQ(area.top, c.area.top);
        EXPECT_EQ(area.right, c.area.right);
        EXPECT_EQ(area.bottom, c.area.bottom);
        EXPECT_EQ(extents.cx, c.extents.cx);
        EXPECT_EQ(extents.cy, c.extents.cy);
    }
    // No such paper, or no area at the resolution: outputs untouched.
    RECT area{1, 2, 3, 4};
    SIZE extents{5, 6};
    f->Set(SettingItem::zdmDstResolutionW, 600);
    EXPECT_FALSE(DscGetPaperPrintArea(ctx, &area, &extents, 999));
    f->Set(SettingItem::zdmDstResolutionW, 2400); // not a resolution of the description
    EXPECT_FALSE(DscGetPaperPrintArea(ctx, &area, &extents, 41));
    EXPECT_EQ(area.left, 1);
    EXPECT_EQ(extents.cy, 6);
}

// Areas for one orientation only, and an area under a condition.
TEST_F(NodeQueries, PrintableAreasTurnedAndConditional) {
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_9 A4: "A4"
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_8 A3: "A3"
*PageMMValue A4 IDS_PAPERSIZE_9: "2100 2970"
*PageValue A4 IDS_PAPERSIZE_9: IDS_DSTRESOLUTIONW_600 IDC_PRESET_RADIO_PORTRAIT ZPD_zdmFuncSelectDuplex True "99 142 4762 6732 4960 7016"
*PageValue A4 IDS_PAPERSIZE_9: IDS_DSTRESOLUTIONW_600 IDC_PRESET_RADIO_PORTRAIT "10 20 300 400 500 600"
*PageMMValue A3 IDS_PAPERSIZE_8: "2970 4200"
*PageValue A3 IDS_PAPERSIZE_8: IDS_DSTRESOLUTIONW_600 IDC_PRESET_RADIO_PORTRAIT "10 20 300 400 500 600"
*CloseUI
)"));
    f->Set(SettingItem::zdmDstResolutionW, 600);
    f->Set(SettingItem::dmOrientation, 1);
    f->Set(SettingItem::zdmFuncSelectDuplex, 0);
    RECT area{};
    SIZE extents{};
    ASSERT_TRUE(DscGetPaperPrintArea(ctx, &area, &extents, 41)); // condition false: the second
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.bottom, 420);
    f->Set(SettingItem::zdmFuncSelectDuplex, 1);
    ASSERT_TRUE(DscGetPaperPrintArea(ctx, &area, &extents, 41)); // condition true: the first
    EXPECT_EQ(area.top, 142);
    EXPECT_EQ(extents.cx, 4960);
    // Landscape without a landscape area: the portrait one turned.
    f->Set(SettingItem::dmOrientation, 2);
    ASSERT_TRUE(DscGetPaperPrintArea(ctx, &area, &extents, 40));
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.top, 10);
    EXPECT_EQ(area.right, 420);
    EXPECT_EQ(area.bottom, 310);
    EXPECT_EQ(extents.cx, 600);
    EXPECT_EQ(extents.cy, 500);
}

TEST_F(NodeQueries, PaperDimensions) {
    LoadSample();
    LONG w = 0;
    LONG l = 0;
    ASSERT_TRUE(DscGetPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(l, 2970);
    f->Set(SettingItem::dmOrientation, 2);
    ASSERT_TRUE(DscGetPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(l, 2100);
    f->Set(SettingItem::dmOrientation, 1);

    // The option of another item (item 46: A3).
    f->Set(SettingItem::zdmOutPaperSize, 8);
    ASSERT_TRUE(DscGetPaperOptionDimensions(ctx, &w, &l, SettingItem::zdmOutPaperSize));
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(l, 4200);
    f->Set(SettingItem::zdmOutPaperSize, 70); // A6, 1050 x 1480
    ASSERT_TRUE(DscGetPaperOptionDimensions(ctx, &w, &l, SettingItem::zdmOutPaperSize));
    EXPECT_EQ(w, 1050);
    f->Set(SettingItem::zdmOutPaperSize, 88); // a paper the description does not list
    w = -1;
    EXPECT_FALSE(DscGetPaperOptionDimensions(ctx, &w, &l, SettingItem::zdmOutPaperSize));
    EXPECT_EQ(w, -1);

    // The output paper: the same as the source, another paper (item 8 is
    // set for the call only), a custom size.
    f->Set(SettingItem::zdmOutPaperSize, 1024);
    ASSERT_TRUE(DscGetOutputPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 2100);
    f->Set(SettingItem::zdmOutPaperSize, 3); // ledger
    f->Settle();
    const SettingsSnapshot before(*f);
    ASSERT_TRUE(DscGetOutputPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 2794);
    EXPECT_EQ(l, 4318);
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(f->Get(SettingItem::dmPaperSize), 9);

    // Custom sizes: a stored slot (loaded into items 916 and 917) and the
    // user-defined output paper (from the slot table).
    zelp::test::StoredFreeSizes stored(ctx);
    stored.Plant(0, 4961, 7016);                      // A6 in 1/1200 inch
    stored.Plant(1, 9921, 14031);                     // A4
    stored.Plant(2, 14031, 19842);                    // A3
    f->Set(SettingItem::zdmPrintFreeSizeWidth, 9921); // the output user size: A4 in 1/1200 inch
    f->Set(SettingItem::zdmPrintFreeSizeLength, 14031);
    f->Set(SettingItem::zdmOutPaperSize, 385);
    ASSERT_TRUE(DscGetOutputPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(f->Get(SettingItem::wdmFreeSizeWidth), 9921); // slot 1
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(l, 2970);
    f->Set(SettingItem::zdmOutPaperSize, 448);
    ASSERT_TRUE(DscGetOutputPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(f->work.freeSizeSlots[11].width, 9921); // captured into the slot table
    EXPECT_EQ(f->work.freeSizeSlots[11].length, 14031);
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(l, 2970);

    // The source paper in its three forms.
    f->Set(SettingItem::dmPaperSize, 386);
    f->Set(SettingItem::dmFields, DM_PAPERSIZE);
    f->Set(SettingItem::dmOrientation, 2);
    ASSERT_TRUE(DscGetPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(f->Get(SettingItem::wdmFreeSizeWidth), 14031); // slot 2
    EXPECT_EQ(w, 4200);                                      // landscape
    EXPECT_EQ(l, 2970);
    f->Set(SettingItem::dmPaperSize, 256);
    f->Set(SettingItem::zdmFuncSelectFreeShortOver, 0);
    f->Set(SettingItem::dmPaperWidth, 1000); // public width and length
    f->Set(SettingItem::dmPaperLength, 1500);
    ASSERT_TRUE(DscGetPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 1500);
    EXPECT_EQ(l, 1000);
    DscSetHostLibrary(kDscHostConstraint); // keeps the public fields as they stand
    ASSERT_TRUE(DscGetPaperDimensions(ctx, &w, &l));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(l, 1500);
    f->Set(SettingItem::zdmFuncSelectFreeShortOver,
           1); // oversize: the slot table, exchanged in every library
    ASSERT_TRUE(DscGetCustomPaperDimensions(ctx, &w, &l, 448, TRUE));
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(l, 2100);
}

TEST_F(NodeQueries, MatchingPaperSizes) {
    LoadSample();
    // The sample has no output-paper node, so validation would refuse every
    // paper as an output paper: these cases take every one as allowed.
    static constexpr auto kAllowAll = [](DWORD, LONG_PTR, SettingContext*) { return 1; };
    DscNodeQueryPeers().itemValueAllowed = kAllowAll;
    struct Case {
        SHORT width, length;
        BOOL tolerant;
        LONG_PTR expected;
    } cases[] = {
        {2100, 2970, FALSE, 9}, {2970, 2100, FALSE, 9},  {2110, 2980, TRUE, 9},
        {2110, 2980, FALSE, 0}, {2117, 2987, TRUE, 9},   {2118, 2970, TRUE, 0},
        {2099, 2970, TRUE, 0},  {1000, 1480, FALSE, 43}, {2794, 4318, FALSE, 3},
        {-5, 2970, TRUE, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DscMatchPaperSize(ctx, c.width, c.length, c.tolerant), c.expected)
            << c.width << "x" << c.length;
    // A paper the output paper refuses is passed over.
    DscNodeQueryPeers().itemValueAllowed = [](DWORD item, LONG_PTR value, SettingContext*) {
        return item == 46 && value == 9 ? 0 : 1;
    };
    EXPECT_EQ(DscMatchPaperSize(ctx, 2100, 2970, FALSE), 0);

    // A size matching only a custom paper gives 0.
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_384 C1: "C1"
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_9 A4: "A4"
*PageMMValue C1 IDS_PAPERSIZE_384: "1234 2345"
*PageMMValue A4 IDS_PAPERSIZE_9: "1234 2345"
*CloseUI
)"));
    DscNodeQueryPeers().itemValueAllowed = kAllowAll;
    EXPECT_EQ(DscMatchPaperSize(ctx, 1234, 2345, FALSE), 9);
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_384 C1: "C1"
*PageMMValue C1 IDS_PAPERSIZE_384: "1234 2345"
*CloseUI
)"));
    EXPECT_EQ(DscMatchPaperSize(ctx, 1234, 2345, FALSE), 0);
    // A paper item whose options carry no sizes is no paper list.
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_9 A4: "A4"
*CloseUI
)"));
    LONG w = -1;
    RECT area{};
    EXPECT_EQ(DscMatchPaperSize(ctx, 0, 0, TRUE), 0);
    EXPECT_FALSE(DscGetPaperOptionDimensions(ctx, &w, nullptr, std::nullopt));
    EXPECT_FALSE(DscGetPaperPrintArea(ctx, &area, nullptr, 41));
    EXPECT_EQ(w, -1);
}

TEST_F(NodeQueries, FontLists) {
    LoadSample();
    DWORD count = 99;
    DeviceFontRecord* fonts = DscListDeviceFonts(ctx, &count);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(fonts[0].fontId, 1);
    EXPECT_EQ(std::u16string(fonts[0].name), u"Courier");
    EXPECT_EQ(fonts[7].fontId, 8);
    EXPECT_EQ(std::u16string(fonts[7].name), u"ZELP Gothic");
    DscFreeMemory(fonts);

    DeviceFontRecord* cartridges = DscListFontCartridges(ctx, &count);
    ASSERT_NE(cartridges, nullptr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(cartridges[2].fontId, 103);
    EXPECT_EQ(std::u16string(cartridges[2].name), u"Code 39");
    DscFreeMemory(cartridges);

    FontSubstitutionRecord* subs = DscListFontSubstitutions(ctx, &count);
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::u16string(subs[0].trueTypeFace), u"Arial");
    EXPECT_EQ(std::u16string(subs[0].deviceFont), u"Helvetica");
    EXPECT_EQ(std::u16string(subs[4].deviceFont), u"Symbol");
    DscFreeMemory(subs);

    // No memory: none and a count of 0.
    DscSetAllocFailureCountdown(0);
    count = 99;
    EXPECT_EQ(DscListDeviceFonts(ctx, &count), nullptr);
    EXPECT_EQ(count, 0u);
    DscSetAllocFailureCountdown(-1);

    // No image: none, the count untouched.
    f->ctx.description = nullptr;
    count = 99;
    EXPECT_EQ(DscListDeviceFonts(ctx, &count), nullptr);
    EXPECT_EQ(DscListFontSubstitutions(ctx, &count), nullptr);
    EXPECT_EQ(count, 99u);
}

TEST_F(NodeQueries, FontListsOfFixtures) {
    // No cartridges; names cut to 31 characters; the first FontTbl node
    // has only empty options, so the second one's pairs are not listed.
    ASSERT_TRUE(f->Load(R"(*FileVersion: 1
*DeviceFonts: IDList { {"A font name that is longer than thirty-two characters" 9} }
*OpenUI *ZPD_IDC_TTF_CHOICE_TTF: FontTbl
*ZPD_IDC_TTF_CHOICE_TTF IDC_TTFONT_1 SUBSTITUTE: ""
*CloseUI
*OpenUI *ZPD_OptionLCT1: FontTbl
*ZPD_OptionLCT1 IDC_TTFONT_1 SUBSTITUTE: ""
*TTFS SUBSTITUTE IDC_TTFONT_1: IDList { {"Arial" "Helvetica"} }
*CloseUI
)"));
    DWORD count = 99;
    EXPECT_EQ(DscListFontCartridges(ctx, &count), nullptr);
    EXPECT_EQ(count, 0u);
    DeviceFontRecord* fonts = DscListDeviceFonts(ctx, &count);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(fonts[0].name), u"A font name that is longer than");
    DscFreeMemory(fonts);
    count = 99;
    EXPECT_EQ(DscListFontSubstitutions(ctx, &count), nullptr);
    EXPECT_EQ(count, 99u);
}

// A property page's refresh and every other read-only query leave the
// settings block, the change marks, the dirty flag and the change word
// exactly as they were.
TEST_F(NodeQueries, ReadOnlyQueriesLeaveTheSettingsByteIdentical) {
    LoadSample();
    f->Set(SettingItem::zdmOutPaperSize,
           3); // output ledger: item 8 changes for the time of the call
    f->Settle();
    const SettingsSnapshot before(*f);
    for (DWORD i = 0; i < f->records.size(); ++i) {
        const DWORD id = static_cast<DWORD>(f->records[i].id);
        const ItemNode* node = DscGetItemNodeAt(ctx, i);
        DscGetItemTypeWord(ctx, id);
        DscGetItemDefault(ctx, id);
        DscCountItemOptions(ctx, id);
        if (node == nullptr)
            continue;
        DscIsOptionExcluded(node, 0, ctx);
        DscIsOptionHidden(node, 0, ctx);
        for (DscOptionView o = View(node).options(); o; o = o.next()) {
            DscIsOptionExcluded(node, static_cast<WORD>(o.value()), ctx);
            DscIsOptionHidden(node, static_cast<WORD>(o.value()), ctx);
        }
    }
    LONG w = 0;
    LONG l = 0;
    RECT area{};
    SIZE extents{};
    DscGetPaperDimensions(ctx, &w, &l);
    DscGetOutputPaperDimensions(ctx, &w, &l);
    DscGetPaperPrintArea(ctx, &area, &extents, 41);
    DscMatchPaperSize(ctx, 2100, 2970, TRUE);
    DscFindEffectiveItemNode(ctx, 340);
    DWORD count = 0;
    DscFreeMemory(DscListDeviceFonts(ctx, &count));
    DscFreeMemory(DscListFontSubstitutions(ctx, &count));
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

} // namespace

} // namespace node_queries_test
