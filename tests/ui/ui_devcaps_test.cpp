// Device capabilities: the index table, the lists and their entry sizes,
// the answers from printer data and the N-up lock.
#include "context/context_open.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/private_fields.h"
#include "tests/support/setting_items.h"
#include "tests/ui/ui_entry_fixture.h"

namespace zelp::ui_test {
namespace ui_devcaps_test {
namespace {

using DevcapsTest = EntryTest;

// Asks for one capability. Without an output buffer only the count or value comes back, and the
// cast to INT lets a refusal compare equal to -1.
INT Ask(HANDLE printer, WORD index, void* output = nullptr, const DEVMODEW* input = nullptr) {
    std::u16string name = u"ZELP Entry";
    return static_cast<INT>(UiDeviceCapabilities(printer, name.data(), index, output, input));
}

// Answers that are fixed for this printer, with -1 for an index that is refused. The sizes 220 and
// 1016 add up to the 1236 bytes that the conversion test expects for a whole device mode.
TEST_F(DevcapsTest, ConstantsAndRefusals) {
    const struct {
        WORD index;
        INT answer;
    } cases[] = {
        {0, -1},
        {34, -1},
        {0xFFFF, -1},
        {DC_SIZE, 220},
        {DC_EXTRA, 1016},
        {DC_VERSION, 0x401},
        {DC_DRIVER, 0x400},
        {DC_FILEDEPENDENCIES, 0},
        {DC_ORIENTATION, 90},
        {DC_COPIES, 999},
        {DC_BINADJUST, -1},
        {DC_EMF_COMPLIANT, -1},
        {DC_DATATYPE_PRODUCED, -1},
        {DC_MANUFACTURER, -1},
        {DC_MODEL, -1},
        {DC_PRINTRATEUNIT, PRINTRATEUNIT_PPM},
        {DC_PRINTERMEM, -1},
        {DC_PRINTRATE, 0},
        {DC_PRINTRATEPPM, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(printer, c.index), c.answer) << "index " << c.index;
    }
    // Index 0 and those past the table never touch the printer.
    EXPECT_EQ(Ask(nullptr, 0), -1);
    // 34 is refused just as 0xFFFF is. The size query below also works on a null handle, as its
    // answer is a constant.
    EXPECT_EQ(Ask(nullptr, 34), -1);
    EXPECT_EQ(Ask(nullptr, DC_SIZE), 220);
}

// Calls each list twice, first for the count and then for the names, and checks that the entries
// stay within their fixed widths.
TEST_F(DevcapsTest, NamesFillTheirEntriesAndNothingBeyond) {
    const struct {
        WORD index;
        INT chars;
    } lists[] = {{DC_PAPERNAMES, 64}, {DC_BINNAMES, 24}};
    for (const auto& l : lists) {
        const INT count = Ask(printer, l.index);
        ASSERT_GT(count, 0) << l.index;
        // One entry more than needed, filled with a marker, so that a write past the last name
        // shows.
        std::vector<WCHAR> names(static_cast<std::size_t>(count + 1) * l.chars, u'#');
        EXPECT_EQ(Ask(printer, l.index, names.data()), count);
        for (INT n = 0; n < count; ++n) {
            const WCHAR* entry = names.data() + static_cast<std::size_t>(n) * l.chars;
            // Each name must end inside its own entry, or a reader would run on into the next one.
            EXPECT_NE(std::u16string(entry, entry + l.chars).find(u'\0'), std::u16string::npos);
        }
        EXPECT_EQ(names[static_cast<std::size_t>(count) * l.chars], u'#') << l.index;
    }
    const INT papers = Ask(printer, DC_PAPERS);
    // Callers match paper numbers and sizes by position, so both lists must have the same length.
    EXPECT_EQ(Ask(printer, DC_PAPERSIZE), papers);
    WCHAR personality[32];
    std::fill(std::begin(personality), std::end(personality), u'#');
    EXPECT_EQ(Ask(printer, DC_PERSONALITY, personality), 1);
    EXPECT_EQ(std::u16string(personality), u"ZELP");
    // The array was filled with markers, so a zero in its last place shows that the rest of the
    // entry was cleared too, not just the text ended.
    EXPECT_EQ(personality[31], 0);
}

// Without a stored value the query is refused with -1; a stored 0 then answers 0.
TEST_F(DevcapsTest, DuplexFromPrinterData) {
    EXPECT_EQ(Ask(printer, DC_DUPLEX), -1);
    DWORD duplex = 0;
    SetData(u"Duplex", &duplex, sizeof duplex);
    EXPECT_EQ(Ask(printer, DC_DUPLEX), 0);
    // The stored value is still 0 here, so the change of the answer to 1 comes from this byte
    // alone.
    const BYTE lock = 0x20;
    SetData(u"zdmLock000InfoBit", &lock, 1);
    EXPECT_EQ(Ask(printer, DC_DUPLEX), 1);
    duplex = 1;
    SetData(u"Duplex", &duplex, sizeof duplex);
    EXPECT_EQ(Ask(printer, DC_DUPLEX), 1);
}

// Unlocked, five layouts are listed, up to 16 pages. Locked, only one-up and the stored layout
// remain: a stored kind of 2 gives 1 and 4.
TEST_F(DevcapsTest, NupListsEveryLayoutUnlessLocked) {
    DWORD pages[6] = {};
    EXPECT_EQ(Ask(printer, DC_NUP), 5);
    EXPECT_EQ(Ask(printer, DC_NUP, pages), 5);
    EXPECT_EQ(pages[4], 16u);

    const BYTE locked = 0x08;
    SetData(u"zdmLock000InfoBit", &locked, 1);
    std::vector<BYTE> stored = DefaultDevmode();
    stored[kNupPostKindOffset] = 2; // 4-up
    StoreDevmode(stored);
    // Overwrites the earlier five entries, which could otherwise pass for fresh ones and would
    // hide a write beyond the second.
    std::fill(std::begin(pages), std::end(pages), 0xEEEEu);
    EXPECT_EQ(Ask(printer, DC_NUP), 2);
    EXPECT_EQ(Ask(printer, DC_NUP, pages), 2);
    EXPECT_EQ(pages[0], 1u);
    EXPECT_EQ(pages[1], 4u);
    EXPECT_EQ(pages[2], 0xEEEEu);

    // Locked at one-up: one entry is written, and one is answered.
    stored[kNupPostKindOffset] = 0;
    // Changing the vector has no effect on the printer until it is stored again.
    StoreDevmode(stored);
    std::fill(std::begin(pages), std::end(pages), 0xEEEEu);
    EXPECT_EQ(Ask(printer, DC_NUP), 1);
    EXPECT_EQ(Ask(printer, DC_NUP, pages), 1);
    EXPECT_EQ(pages[0], 1u);
    EXPECT_EQ(pages[1], 0xEEEEu);

    // This keeps the 0x08 bit and adds 0x10, which brings the full list back: 0x08 locks only
    // while 0x10 is clear.
    const BYTE unlocked = 0x18;
    SetData(u"zdmLock000InfoBit", &unlocked, 1);
    EXPECT_EQ(Ask(printer, DC_NUP), 5);
}

TEST_F(DevcapsTest, MediaReadyListsEachPaperOnce) {
    SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    ASSERT_NE(ctx, nullptr);
    constexpr SettingItemRun kTrayFields{SettingItem::zdmTrayField0, SettingItem::zdmTrayField31};
    // Clears all tray fields first, so that only the three trays set below can add papers.
    for (SettingItem field : zelp::test::ItemsOfRun(kTrayFields)) {
        StgSetItem(ctx, field, 0);
    }
    // Trays 1 and 2 hold A4 (9), tray 3 A3 (8).
    const LONG_PTR papers[] = {9, 9, 8};
    for (int n = 0; n < 3; ++n) {
        StgSetItem(ctx, *SettingItemAt(kTrayFields, n), 1);
        StgSetItem(ctx, zelp::test::TrayPaperItem(n), papers[n]);
        // The counts below rest on these papers, so the test stops if one was not kept as set.
        ASSERT_EQ(StgGetItem(ctx, zelp::test::TrayPaperItem(n)), papers[n]);
    }
    // Papers 9, 9 and 8 make two different ones.
    EXPECT_EQ(UiListMediaReady(ctx, nullptr), 2);
    // Room for three names of 64 characters. Two are written, ending at 63 and 127, and 128, where
    // a third would begin, must keep its marker.
    std::vector<WCHAR> names(3 * 64, u'#');
    EXPECT_EQ(UiListMediaReady(ctx, names.data()), 2);
    EXPECT_EQ(names[63], 0);
    EXPECT_EQ(names[127], 0);
    EXPECT_EQ(names[128], u'#');
    // The test opened this context itself, so it also has to close it.
    StgCloseContext(ctx);
}

TEST_F(DevcapsTest, ContextAnswersComeFromTheCapabilityCache) {
    EXPECT_GT(Ask(printer, DC_FIELDS), 0);
    // The context went back into the capability cache, not away.
    EXPECT_EQ(StgFlushContextCaches(TRUE), 1u);
    // The flush above dropped the cached context, so this query has to work without it.
    EXPECT_GT(Ask(printer, DC_ENUMRESOLUTIONS), 0);
    const INT truetype = Ask(printer, DC_TRUETYPE);
    EXPECT_TRUE(truetype == DCTT_BITMAP || truetype == (DCTT_BITMAP | DCTT_SUBDEV));
    const INT collate = Ask(printer, DC_COLLATE);
    EXPECT_TRUE(collate == 0 || collate == 1);
}

} // namespace
} // namespace ui_devcaps_test
} // namespace zelp::ui_test
