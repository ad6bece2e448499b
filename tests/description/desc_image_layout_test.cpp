// The description image: layout, flattening, relocation and the checks of
// a flattened image read from elsewhere.
#include "tests/description/desc_image_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace desc_image_layout_test {

namespace {

using namespace zelp::test;

class DescImageTest : public MachineTest {};

bool Has(const std::string& dump, const std::string& line) {
    return dump.find(line) != std::string::npos;
}

TEST_F(DescImageTest, RelocatedImageHoldsEveryRecordOfTheCompile) {
    std::vector<BYTE> bytes = FlattenText(kEveryRecord);
    ASSERT_FALSE(bytes.empty());
    LoadedImage loaded(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.reason;
    const DescImage* image = loaded.image();
    const std::string dump = loaded.dump();
    SCOPED_TRACE(dump);

    // The first FileVersion statement counts, as for the version probe.
    EXPECT_EQ(std::u16string(DscImageFileVersion(image)), u"8.62");
    WCHAR probed[15] = {};
    DscProbeFileVersionBuffer(kEveryRecord, sizeof kEveryRecord - 1, probed);
    EXPECT_EQ(std::u16string(probed), u"8.62");
    EXPECT_EQ(std::u16string(DscImageUiResDllName(image)), u"ZL186RES.DLL");
    EXPECT_EQ(std::u16string(DscImageExcDepDllName(image)), u"ZL186DEP.DLL");

    // Tray: papers, and the default as an index.
    DscNodeView tray = DscImageSlot(image, 13);
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray.defaultValue(), 1);
    DscOptionView t1 = tray.options();
    ASSERT_TRUE(t1);
    EXPECT_STREQ(t1.command(), "TRAY1");
    ASSERT_EQ(t1.paperCount(), 3);
    EXPECT_EQ(t1.paper(0), 41);
    EXPECT_EQ(t1.paper(1), 42);
    EXPECT_EQ(t1.paper(2), 1);
    EXPECT_EQ(t1.next().paperCount(), 0);

    // Paper: size and areas in order.
    DscOptionView a4 = DscImageSlot(image, 8).options();
    EXPECT_EQ(a4.paperWidth(), 2100);
    EXPECT_EQ(a4.paperLength(), 2970);
    DscPageAreaView area = a4.pageAreas();
    ASSERT_TRUE(area);
    EXPECT_EQ(area.resolution(), 86);
    EXPECT_EQ(area.top(), 101);
    EXPECT_EQ(area.extentY(), 7016);
    ASSERT_TRUE(area.next());
    EXPECT_EQ(area.next().conditionSymbol(), 503);
    EXPECT_EQ(area.next().extentY(), 6);
    EXPECT_FALSE(area.next().next());

    // Base, variant and Identity nodes of one item share one option list;
    // the slot keeps the base node; variant and Identity nodes lead the list.
    DscNodeView duplex = DscImageSlot(image, 18);
    EXPECT_EQ(duplex.variant(), 0);
    EXPECT_STREQ(duplex.prefix(), "@PJL SET DUPLEX=");
    EXPECT_STREQ(duplex.suffix(), "\r\n");
    DscNodeView first = DscImageFirstNode(image);
    EXPECT_NE(first.variant(), 0);
    EXPECT_NE(first.next().variant(), 0);
    for (DscNodeView n = first; n && n.variant() != 0; n = n.next())
        EXPECT_EQ(n.options(), duplex.options()) << n.symbol();
    EXPECT_EQ(DscImageSlot(image, 301).symbol(), 512); // the Identity node of an item without base
    int options = 0;
    for (DscOptionView o = duplex.options(); o; o = o.next())
        ++options;
    EXPECT_EQ(options, 3);

    // Font table, Boolean, Numeric and String records.
    DscOptionView fonts = DscImageSlot(image, 10005).options();
    ASSERT_EQ(fonts.pairCount(), 2);
    EXPECT_STREQ(fonts.firstName(1), "Times New Roman");
    EXPECT_STREQ(fonts.secondName(0), "Helvetica");
    DscBooleanView collate = DscImageSlot(image, 22).booleanRecord();
    EXPECT_EQ(collate.defaultValue(), 1);
    EXPECT_STREQ(collate.offText(), "COLLATE=OFF");
    NumericRecord copies{};
    ASSERT_TRUE(DscImageSlot(image, 12).numericRecord(&copies));
    EXPECT_EQ(copies.unitLabel, 3);
    EXPECT_EQ(copies.maximum, 999);
    StringRecord user{};
    ASSERT_TRUE(DscImageSlot(image, 200).stringRecord(&user));
    EXPECT_EQ(user.maxLength, 20);
    EXPECT_EQ(user.modifier, 0x100);
    EXPECT_FALSE(DscImageSlot(image, 200).options());
    // An item id without a slot is found through the node list only.
    EXPECT_TRUE(Has(dump, "node item 1600 symbol 510"));

    // Rules: references resolved to code and lists.
    DscExclusiveView x = duplex.exclusive();
    ASSERT_TRUE(x);
    EXPECT_EQ(x, DscImageFirstExclusive(image));
    EXPECT_EQ(DscDumpCode(x.constraint()), "item:18 0 != end");
    EXPECT_EQ(DscDumpCode(x.hidden()), "item:12 1 > item:22 && end");
    EXPECT_EQ(x.optionRules().optionValue(), 1);
    EXPECT_EQ(x.optionRules().constraint(), x.hidden());
    EXPECT_EQ(x.optionRules().hidden(), nullptr);
    EXPECT_EQ(x.optionRules().third(), x.constraint()); // by rule name
    DscAlertView alert = x.alerts();
    EXPECT_EQ(alert.message(), 10080);
    EXPECT_EQ(alert.icon(), 0x10);
    EXPECT_EQ(alert.buttons(), 1);
    DscAlertActionView ok = alert.alertActions();
    EXPECT_EQ(ok.button(), 1);
    EXPECT_EQ(ok.pageId(), 1002);
    EXPECT_EQ(ok.controlId(), 2017);
    EXPECT_EQ(ok.transacts(), x.transacts()); // one list reached from two places
    DscTransactView t = x.transacts();
    EXPECT_EQ(t.judge(), x.constraint());
    EXPECT_EQ(t.next().judge(), nullptr);
    EXPECT_EQ(t.actions(), t.next().actions());
    EXPECT_EQ(t.actions().target(), 22);
    EXPECT_EQ(t.actions().value(), 1);
    EXPECT_EQ(t.actions().next().targetKind(), 1);
    EXPECT_FALSE(x.transacts2());
    DscExclusiveView second = x.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second.symbol(), 505);
    EXPECT_EQ(second.transacts2(), t);
    EXPECT_EQ(DscImageSlot(image, 12).exclusive(), second);

    // Commands.
    DscCommandNodeView job = DscImageCommands(image, kDscCommandsJobStart).thenList();
    EXPECT_STREQ(job.text(), "@PJL JOB\r\n");
    EXPECT_EQ(job.textLength(), 11u);
    EXPECT_EQ(job.next().symbol(), 503);
    EXPECT_EQ(job.next().variant(), 1);
    DscCommandBlockView block = job.next().next().block();
    EXPECT_EQ(block.condition(), x.constraint());
    EXPECT_EQ(block.thenList().kind(), kCommandNodeFonts);
    EXPECT_EQ(block.elseList().text(), nullptr); // no command string 7
    EXPECT_EQ(block.elseList().textLength(), 0u);
    EXPECT_STREQ(DscImageCommands(image, kDscCommandsJobEnd).thenList().text(), "@PJL EOJ\r\n");
    EXPECT_FALSE(DscImageCommands(image, kDscCommandsPageStart));

    // Fonts.
    ASSERT_EQ(DscImageDeviceFontCount(image), 2u);
    EXPECT_EQ(DscImageDeviceFont(image, 0).fontId(), 12);
    EXPECT_STREQ(DscImageDeviceFont(image, 1).name(), "Letter Gothic");
    ASSERT_EQ(DscImageFontCartridgeCount(image), 1u);
    EXPECT_STREQ(DscImageFontCartridge(image, 0).name(), "Barcode");
}

TEST_F(DescImageTest, LayoutOfHeaderAndRecords) {
    std::vector<BYTE> b = FlattenText(kEveryRecord);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(Load32(b, 32), b.size());
    EXPECT_EQ(Load32(b, 36), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b.data())), u"8.62");
    EXPECT_EQ(DscSlotOffset(1), 48u);
    EXPECT_EQ(DscSlotOffset(696), 5608u);
    EXPECT_EQ(DscSlotOffset(10001), 5616u);
    EXPECT_EQ(DscSlotOffset(10434), 9080u);
    EXPECT_EQ(DscSlotOffset(697), 9088u);
    EXPECT_EQ(DscSlotOffset(1542), 15848u);
    EXPECT_EQ(DscSlotOffset(1543), 0u);
    EXPECT_EQ(DscSlotOffset(0), 0u);
    // The rule area starts right after the header with Judge 1's code:
    // item 18, constant 0, "!=", end.
    const WORD judge1[] = {1, 18, 2, 0, 3, 2, 3, 10};
    EXPECT_EQ(std::memcmp(b.data() + 15944, judge1, sizeof judge1), 0);
    // The Exclusive list and the constraint of its first record: tagged.
    DWORD exclusive = static_cast<DWORD>(Load64(b, 15928));
    EXPECT_EQ(Load64(b, exclusive + 8), 15944u * 16 + 1);
    EXPECT_EQ(Load64(b, exclusive), exclusive + 72u); // plain next
    EXPECT_EQ(DscLoad<WORD>(b.data(), exclusive + 64), 503);
    // The node in item 13's slot: a tray whose first option's paper array
    // of 3 values is followed 6 bytes later by its command text.
    DWORD node = static_cast<DWORD>(Load64(b, DscSlotOffset(13)));
    EXPECT_EQ(DscLoad<WORD>(b.data(), node + 36), 13);
    EXPECT_EQ(DscLoad<WORD>(b.data(), node + 38), kDscTypePickSlot);
    DWORD option = static_cast<DWORD>(Load64(b, node + 24));
    DWORD papers = static_cast<DWORD>(Load64(b, option + 32));
    EXPECT_EQ(Load64(b, option + 16), papers + 6u);
    EXPECT_EQ(std::memcmp(b.data() + papers + 6, "TRAY1\0\0\0", 8), 0);
    EXPECT_EQ(option, papers + 6 + 8);
    EXPECT_NE(option % 8, 0u); // records after the array are not 8-aligned
    // Texts take their length plus 8, rounded down to a multiple of 8.
    EXPECT_EQ(DscPaddedAnsi(7), 8u);
    EXPECT_EQ(DscPaddedAnsi(8), 16u);
    EXPECT_EQ(DscPaddedWide(3), 8u);
    // The computed size is used to the byte: the last bytes are the
    // FontCartridge array.
    EXPECT_EQ(Load64(b, 15920), b.size() - 8);
}

TEST_F(DescImageTest, DescriptionsWithoutRecordsOfSomeKinds) {
    // Rules absent: the Exclusive statement gives no records.
    std::vector<BYTE> noRules =
        FlattenText("*OpenUI *ZPD_Duplex: PickOne\n*ZPD_Duplex ZDMDUPLEX_OFF: \"OFF\"\n*CloseUI\n"
                    "*Exclusive: { { ZPD_Duplex Judge1 NULL NULL NULL NULL NULL NULL } }\n");
    LoadedImage a(noRules);
    ASSERT_TRUE(a.ok) << a.reason;
    EXPECT_FALSE(DscImageFirstExclusive(a.image()));
    EXPECT_FALSE(DscImageSlot(a.image(), 18).exclusive());
    // Judges used only by commands: the nodes follow the code.
    std::vector<BYTE> commandsOnly =
        FlattenText("*Judge 4: ZPD_Duplex == 1\n"
                    "*OpenUI *ZPD_Duplex: PickOne\n*ZPD_Duplex ZDMDUPLEX_OFF: \"OFF\"\n*CloseUI\n"
                    "*CommandGroup: PageStart { Command: Judge4 { Type: FontType } }\n");
    LoadedImage b(commandsOnly);
    ASSERT_TRUE(b.ok) << b.reason;
    EXPECT_EQ(
        DscDumpCode(
            DscImageCommands(b.image(), kDscCommandsPageStart).thenList().block().condition()),
        "item:18 1 == end");
    // An empty description is a header only.
    LoadedImage c(FlattenText("*% nothing\n"));
    ASSERT_TRUE(c.ok) << c.reason;
    EXPECT_FALSE(DscImageFirstNode(c.image()));
    // Two base nodes of one item: the first one declared holds the slot.
    LoadedImage d(FlattenText("*OpenUI *ZPD_Duplex: Boolean\n*CloseUI\n"
                              "*OpenUI *ZPD_Duplex: Numeric\n*CloseUI\n"));
    ASSERT_TRUE(d.ok) << d.reason;
    EXPECT_EQ(DscImageSlot(d.image(), 18).type(), kDscTypeBoolean);
}

// Damage done to a good image, and whether the check must refuse it.
TEST_F(DescImageTest, CheckRefusesDamagedImages) {
    const std::vector<BYTE> good = FlattenText(kEveryRecord);
    ASSERT_TRUE(LoadedImage(good).ok);
    DWORD exclusive = static_cast<DWORD>(Load64(good, 15928));
    DWORD tray = static_cast<DWORD>(Load64(good, DscSlotOffset(13)));
    DWORD trayOption = static_cast<DWORD>(Load64(good, tray + 24));
    DWORD jobStart = static_cast<DWORD>(Load64(good, 15872));
    struct Case {
        const char* what;
        void (*damage)(std::vector<BYTE>&, DWORD exclusive, DWORD tray, DWORD option, DWORD job);
    } cases[] = {
        {"size field", [](auto& b, DWORD, DWORD, DWORD, DWORD) { b[32] ^= 8; }},
        {"version without NUL",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { std::memset(b.data(), 'x', 32); }},
        {"node list beyond the end",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { Store64(b, 40, b.size() + 8); }},
        {"node list into the header",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { Store64(b, 40, 16); }},
        {"record running past the end",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { Store64(b, 40, b.size() - 8); }},
        {"slot with a node of another item",
         [](auto& b, DWORD, DWORD tray, DWORD, DWORD) { Store64(b, DscSlotOffset(14), tray); }},
        {"slot of the middle range with a node of another item",
         [](auto& b, DWORD, DWORD tray, DWORD, DWORD) { Store64(b, DscSlotOffset(1542), tray); }},
        {"last slot with a node of another item",
         [](auto& b, DWORD, DWORD tray, DWORD, DWORD) { Store64(b, DscSlotOffset(10434), tray); }},
        {"node list cycle",
         [](auto& b, DWORD, DWORD tray, DWORD, DWORD) { Store64(b, tray, tray); }},
        {"option list cycle",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) { Store64(b, Load64(b, o), o); }},
        {"rule list cycle",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) {
             DWORD t = static_cast<DWORD>(Load64(b, x + 40) >> 4);
             Store64(b, static_cast<DWORD>(Load64(b, t) >> 4), t * 16 + 1);
         }},
        {"Exclusive list cycle",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) { Store64(b, x + 72, x); }},
        {"rule reference untagged",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) { Store64(b, x + 8, Load64(b, x + 8) - 1); }},
        {"rule code damaged",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { b[15944 + 10] = 11; }}, // "!=" -> no operator
        {"rule code at an odd offset",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) { Store64(b, x + 8, Load64(b, x + 8) + 16); }},
        {"rule code without end",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) { Store64(b, x + 8, (b.size() - 4) * 16 + 1); }},
        {"tray count larger than its array",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) { b[o + 24] = 200; }},
        {"negative tray count",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) { std::memset(b.data() + o + 24, 0xFF, 4); }},
        {"paper array shared by two tray options",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) {
             DWORD next = static_cast<DWORD>(Load64(b, o));
             std::memcpy(b.data() + next + 24, b.data() + o + 24, 4);
             Store64(b, next + 32, Load64(b, o + 32));
         }},
        {"records overlapping",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) { Store64(b, o, o + 8); }},
        {"text running into the record after it",
         [](auto& b, DWORD, DWORD tray, DWORD o, DWORD) {
             // The tray node lies before the option's text; its bytes end
             // with NULs inside the node.
             Store64(b, o + 16, tray + 1);
         }},
        {"text without NUL in the image's last bytes",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) {
             std::memset(b.data() + b.size() - 3, 'x', 3);
             Store64(b, o + 16, b.size() - 3);
         }},
        {"text inside its own record",
         [](auto& b, DWORD, DWORD, DWORD o, DWORD) { Store64(b, o + 16, o + 25); }},
        {"rule code inside the record that refers to it",
         [](auto& b, DWORD x, DWORD, DWORD, DWORD) { Store64(b, x + 8, (x + 16) * 16 + 1); }},
        {"text without NUL",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { Store64(b, 15856, b.size() - 2); }},
        {"command kind unknown",
         [](auto& b, DWORD, DWORD, DWORD, DWORD j) {
             Store64(b, static_cast<DWORD>(Load64(b, j + 8)) + 8, 9);
         }},
        {"command tree shared",
         [](auto& b, DWORD, DWORD, DWORD, DWORD j) { Store64(b, 15880, j); }},
        {"font count beyond its array",
         [](auto& b, DWORD, DWORD, DWORD, DWORD) { b[15936] = 200; }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bad = good;
        c.damage(bad, exclusive, tray, trayOption, jobStart);
        LoadedImage loaded(bad);
        EXPECT_FALSE(loaded.ok) << c.what;
    }
    // One text reached from two options is one record met twice.
    {
        std::vector<BYTE> shared = good;
        DWORD next = static_cast<DWORD>(Load64(shared, trayOption));
        ASSERT_NE(next, 0u);
        Store64(shared, next + 16, Load64(shared, trayOption + 16));
        EXPECT_TRUE(LoadedImage(shared).ok);
    }
    // Truncated at every length: refused, never read past the end.
    for (std::size_t length = 0; length < good.size(); length += 97) {
        std::vector<BYTE> cut(good.begin(), good.begin() + length);
        EXPECT_FALSE(LoadedImage(cut).ok) << length;
    }
}

// Lists laid out as the writer lays them are checked as runs: an option
// list's records with their texts, a rule list's entries one after the
// other, and rule code whose pieces are all targets.  The runs refuse what
// a record-by-record check refuses, and relocate the same fields.
TEST_F(DescImageTest, RunsOfRecordsAreCheckedAsRecordByRecord) {
    const char text[] = "*FileVersion: 8.62\n"
                        "*OpenUI *ZPD_Duplex: PickOne\n"
                        "*ZPD_Duplex ZDMDUPLEX_OFF: \"OFF\"\n"
                        "*ZPD_Duplex ZDMDUPLEX_LONG: \"LONG-EDGE\"\n"
                        "*ZPD_Duplex ZDMDUPLEX_SHORT: \"SHORT\"\n"
                        "*DefaultZPD_Duplex: ZDMDUPLEX_LONG\n"
                        "*CloseUI\n"
                        "*OpenUI *ZPD_Copies: Numeric\n"
                        "*NumericValue: 3 \"4 1 1 999 1 10 1 1\"\n"
                        "*CloseUI\n"
                        "*Judge 1: ZPD_Duplex != ZDMDUPLEX_OFF\n"
                        "*Judge 2: ZPD_Copies > 1\n"
                        "*Judge 3: ZPD_Copies > 2\n"
                        "*Judge 4: ZPD_Copies > 3\n"
                        "*Item 1: { { ZDMDUPLEX_OFF Judge1 NULL NULL } { ZDMDUPLEX_LONG Judge2 "
                        "NULL NULL } { ZDMDUPLEX_SHORT Judge3 NULL NULL } }\n"
                        "*Exclusive: { { ZPD_Duplex NULL NULL Item1 NULL NULL NULL NULL } }\n";
    const std::vector<BYTE> good = FlattenText(text);
    ASSERT_FALSE(good.empty());
    // Both ways of relocating agree: the plan, and the walk that relocates
    // in place.
    LoadedImage planned(good);
    ASSERT_TRUE(planned.ok) << planned.reason;
    {
        void* inPlace = DscAllocZeroed(good.size());
        std::memcpy(inPlace, good.data(), good.size());
        ASSERT_TRUE(DscRelocateImage(inPlace));
        EXPECT_EQ(DscDumpImage(static_cast<const DescImage*>(inPlace)), planned.dump());
        DscFreeMemory(inPlace);
    }
    const DWORD duplex = static_cast<DWORD>(Load64(good, DscSlotOffset(18)));
    const DWORD head = static_cast<DWORD>(Load64(good, duplex + 24)); // option OFF
    const DWORD second = static_cast<DWORD>(Load64(good, head));      // option LONG
    const DWORD third = static_cast<DWORD>(Load64(good, second));     // option SHORT
    ASSERT_NE(third, 0u);
    ASSERT_EQ(Load64(good, second + 16) + 16, second); // "LONG-EDGE" padded to 16 bytes
    const DWORD exclusive = static_cast<DWORD>(Load64(good, 15928));
    const DWORD entry = static_cast<DWORD>(Load64(good, exclusive + 24) >> 4);
    ASSERT_EQ(Load64(good, entry) >> 4, entry + 40u); // entries one after the other
    struct Case {
        const char* what;
        bool accepted;
        std::function<void(std::vector<BYTE>&)> change;
    } cases[] = {
        {"text of a middle option running into its record", false,
         [&](auto& b) { std::memset(b.data() + second - 16, 'x', 16); }},
        {"option list running back to its head", false, [&](auto& b) { Store64(b, third, head); }},
        {"option list running back to its second record", false,
         [&](auto& b) { Store64(b, third, second); }},
        {"two options sharing one text", true,
         [&](auto& b) { Store64(b, second + 16, Load64(b, head + 16)); }},
        {"option record inside the text before it", false,
         [&](auto& b) { Store64(b, head, second - 8); }},
        {"rule entries running back to the first", false,
         [&](auto& b) { Store64(b, entry + 80, entry * 16 + 1); }},
        {"rule entry list starting inside an entry", false,
         [&](auto& b) { Store64(b, exclusive + 24, (entry + 8) * 16 + 1); }},
        {"rule list starting at its second entry", true,
         [&](auto& b) { Store64(b, exclusive + 24, (entry + 40) * 16 + 1); }},
        {"Judge field inside a piece of code", false,
         [&](auto& b) { Store64(b, entry + 8, Load64(b, entry + 8) + 4 * 16); }},
        {"piece of code between two targets and no target itself", true,
         [&](auto& b) { Store64(b, entry + 48, Load64(b, entry + 88)); }},
        {"rule code damaged in a piece that is a target", false,
         [&](auto& b) { b[(Load64(b, entry + 88) >> 4) + 4] = 9; }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> changed = good;
        c.change(changed);
        LoadedImage loaded(changed);
        EXPECT_EQ(loaded.ok, c.accepted) << c.what << ": " << (loaded.reason ? loaded.reason : "");
        // The walk that relocates in place comes to the same answer.
        void* inPlace = DscAllocZeroed(changed.size());
        std::memcpy(inPlace, changed.data(), changed.size());
        EXPECT_EQ(DscRelocateImage(inPlace) != FALSE, c.accepted) << c.what;
        if (c.accepted && loaded.ok) {
            EXPECT_EQ(DscDumpImage(static_cast<const DescImage*>(inPlace)), loaded.dump())
                << c.what;
        }
        DscFreeMemory(inPlace);
    }
}

} // namespace

} // namespace desc_image_layout_test
