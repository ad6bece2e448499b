// Opening and freeing contexts: what each load mode builds, the work area
// and its layout, kinds, the template, failed allocations and the
// supported-driver lookup.
#include "context/context_open.h"
#include "tests/context/context_fixture.h"

#include "config/cfg_printer_info.h"
#include "settings/context_template.h"
#include "settings/context_test_hooks.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_tables.h"

#include <cstring>
#include <string_view>

namespace context_open_test {

namespace {

// Layout peers rely on: the work area's fixed size, the model record, and
// the order of the context's fields.
static_assert(sizeof(WorkArea) == 18520);
static_assert(kModelRecordSize == 520);
static_assert(offsetof(SettingContext, printer) == 0);
static_assert(offsetof(SettingContext, driverPrinter) == 8);
static_assert(offsetof(SettingContext, pageId) == 16);
static_assert(offsetof(SettingContext, items) == 24);
static_assert(offsetof(SettingContext, pages) == 40);
static_assert(offsetof(SettingContext, symbols) == 56);
static_assert(offsetof(SettingContext, messages) == 104);
static_assert(offsetof(SettingContext, model) == 120);
static_assert(offsetof(SettingContext, settings) == 128);
static_assert(offsetof(SettingContext, description) == 136);
static_assert(offsetof(SettingContext, work) == 144);
static_assert(offsetof(SettingContext, resourceDll) == 152);
static_assert(offsetof(SettingContext, bitmapDll) == 160);
// The size leaves no room after bitmapDll: an 8-byte pointer at offset 160 ends at 168. These
// figures hold for a 64-bit build only.
static_assert(sizeof(SettingContext) == 168);

// Null becomes an empty view, because building a string_view from a null pointer is undefined. A
// comparison with u"" therefore cannot tell null from an empty string.
std::u16string_view View(const WCHAR* s) {
    return s != nullptr ? std::u16string_view(s) : std::u16string_view();
}

// Leaves description empty, so these tests open contexts over a ZLP186.ZPD that holds nothing but
// the word "fixture".
class ContextOpenTest : public ContextTest {};

TEST_F(ContextOpenTest, LoadModesBuildTheirParts) {
    // The flag tells whether the mode builds the settings block and the description. Modes 0 to 3
    // do; 4 and 0x105, whose low byte is 5, leave both null.
    struct Case {
        WORD mode;
        bool settings;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {0x105, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SettingContext* ctx =
            StgOpenContextLoadMode(printer, printer, nullptr, c.mode, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        WorkArea* work = ctx->work;
        EXPECT_EQ(ctx->settings != nullptr, c.settings);
        EXPECT_EQ(ctx->description != nullptr, c.settings);
        // The mode word carries two things: 0x105 splits into load mode 5 and bit 0x100, which
        // turns the mutex off. No mode in this list has bit 0x200, so checkAdmin stays 1
        // throughout.
        EXPECT_EQ(work->loadMode, c.mode & 0xFF);
        EXPECT_EQ(work->useMutex, (c.mode & 0x100) ? 0 : 1);
        EXPECT_EQ(work->checkAdmin, 1);
        EXPECT_EQ(work->contextKind, kKindGeneral);
        EXPECT_EQ(View(work->printerName), kPrinter);
        EXPECT_EQ(View(work->driverName), kDriver);
        EXPECT_EQ(work->connectionKind, 2);
        EXPECT_EQ(View(work->languageSection), u"us");
        // These blocks hang off the work area and not off ctx->settings, so they must exist even
        // in the modes that leave settings null.
        ASSERT_NE(work->baselineBlock, nullptr);
        ASSERT_NE(work->lockDefaultBlock, nullptr);
        for (SettingsBlock* level : work->historyBlocks) {
            EXPECT_NE(level, nullptr);
        }
        // Own copies, never the template's or the static tables.
        SettingContext* tmpl = StgGetContextTemplate();
        ASSERT_EQ(ctx->items.count, kItemCount);
        EXPECT_NE(ctx->items.first, tmpl->items.first);
        EXPECT_EQ(StgFindItem(ctx, SettingItem::zdmLockDstResolutionBoth)->id, 10434u);
        // A different items.first alone would also pass for a shallow copy. Comparing the side
        // pointers of one item shows that the data behind the rows was duplicated too.
        EXPECT_NE(StgFindItem(ctx, SettingItem::dmOrientation)->side,
                  StgFindItem(tmpl, SettingItem::dmOrientation)->side);
        EXPECT_NE(ctx->model, tmpl->model);
        // The model is a separate block with the same 520 bytes, so a change made through one
        // context cannot reach the template.
        EXPECT_EQ(std::memcmp(ctx->model, StgGetModelTemplate(), kModelRecordSize), 0);
        const TableHeader<const PageRecord>& pages = StgGetPageTable();
        ASSERT_EQ(ctx->pages.count, pages.count);
        for (WORD p = 0; p < pages.count; ++p) {
            ASSERT_EQ(ctx->pages.first[p].controlCount, pages.first[p].controlCount);
            // Only a page with controls has an array to compare; for an empty one the pointers say
            // nothing, and controls[0] must not be read.
            if (pages.first[p].controlCount > 0) {
                EXPECT_NE(ctx->pages.first[p].controls, pages.first[p].controls);
                EXPECT_EQ(ctx->pages.first[p].controls[0].controlId,
                          pages.first[p].controls[0].controlId);
            }
        }
        if (c.settings) {
            // The area offsets are stamped and the baseline was taken.
            EXPECT_EQ(StgAreaStart(ctx->settings, 2), kArea2Start);
            // Nothing has been set since the open, so the block still equals its baseline byte for
            // byte.
            EXPECT_EQ(std::memcmp(ctx->settings, work->baselineBlock, sizeof(SettingsBlock)), 0);
        }
        StgFreeContext(ctx, kCloseRelease);
        // Flushed after each release, so that a context from one mode cannot linger in a cache
        // while the next mode is opened.
        StgFlushContextCaches(TRUE);
    }
}

TEST_F(ContextOpenTest, ModeBitsAndKinds) {
    // 0x301 is load mode 1 with bits 0x100 and 0x200, which turn off the mutex and the
    // administrator check. A kind of exactly 0x10000 is stored as kKindLegacyStored.
    SettingContext* ctx = StgOpenContextLoadMode(printer, printer, nullptr, 0x301, 0x10000);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->work->useMutex, 0);
    EXPECT_EQ(ctx->work->checkAdmin, 0);
    EXPECT_EQ(ctx->work->contextKind, kKindLegacyStored);
    StgFreeContext(ctx, kCloseFreeNow);

    setupInProgress = 1;
    ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    // Cleared before the assertion, since a failing ASSERT leaves the test at once and would leave
    // this global set for the tests that follow.
    setupInProgress = 0;
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->work->contextKind, kKindGeneral + kKindSetup);
    StgFreeContext(ctx, kCloseFreeNow);

    // 0x10000 with the set-up flag is no longer exactly 0x10000.
    setupInProgress = 1;
    ctx = StgOpenContext(printer, printer, nullptr, 0x10000);
    setupInProgress = 0;
    ASSERT_NE(ctx, nullptr);
    // The set-up flag adds 0x40000, so 0x10000 becomes 0x50000 and misses the exact match that
    // gave kKindLegacyStored above.
    EXPECT_EQ(ctx->work->contextKind, 0x50000u);
    StgFreeContext(ctx, kCloseFreeNow);
}

TEST_F(ContextOpenTest, CallersPrinterInfoIsUsed) {
    std::u16string name = u"Given Name", driver = u"ZELP Office 2075", server = u"\\\\SERVER";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    // The handles still belong to the fixture's printer, whose names and attributes differ from
    // the structure's. The values checked below can therefore come only from the structure and not
    // from a query.
    SettingContext* ctx =
        StgOpenContextWithPrinterInfo(printer, printer, nullptr, kKindGeneral, &info);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(View(StgGetPrinterName(ctx)), u"Given Name");
    EXPECT_EQ(View(ctx->work->driverName), u"ZELP Office 2075");
    // The structure names a server and the kind is 1; the fixture's own printer, added without
    // one, gives 2 in LoadModesBuildTheirParts.
    EXPECT_EQ(ctx->work->connectionKind, 1);
    EXPECT_EQ(ctx->work->printerAttributes, PRINTER_ATTRIBUTE_ENABLE_BIDI);
    StgFreeContext(ctx, kCloseFreeNow);
}

TEST_F(ContextOpenTest, PrinterThatCannotBeQueried) {
    SettingContext* ctx = StgOpenContextLoadMode(nullptr, nullptr, nullptr, 4, kKindGeneral);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(View(ctx->work->printerName), u"");
    EXPECT_EQ(View(ctx->work->driverName), u""); // load mode 4 does not resolve the name
    StgFreeContext(ctx, kCloseFreeNow);
    // Load mode 1 needs the printer's description, which a printer that
    // cannot be queried does not name.
    EXPECT_EQ(StgOpenContextLoadMode(nullptr, nullptr, nullptr, 1, kKindGeneral), nullptr);
}

TEST_F(ContextOpenTest, PrinterNameHelpers) {
    WCHAR buffer[32] = u"untouched";
    // The size counts characters including the terminator, so 32 leaves ample room for the 15
    // characters of the name.
    EXPECT_EQ(View(StgCopyPrinterName(printer, buffer, 32)), kPrinter);
    WCHAR small[15] = u"untouched";
    // "ZELP Sample 186" has 15 characters: it does not fit 15 with its end.
    EXPECT_EQ(View(StgCopyPrinterName(printer, small, 15)), u"untouched");
    // The name comes back as a block of its own that the caller must release with DscFreeMemory. A
    // null printer gives null, and then there is nothing to free.
    WCHAR* copy = StgQueryPrinterName(printer);
    EXPECT_EQ(View(copy), kPrinter);
    DscFreeMemory(copy);
    EXPECT_EQ(StgQueryPrinterName(nullptr), nullptr);
}

TEST_F(ContextOpenTest, LanguageSectionIsTheWorkAreas) {
    SettingContext* ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
    ASSERT_NE(ctx, nullptr);
    // The section is the work area's, refreshed from the interface language.
    WCHAR* section = StgGetLanguageSection(ctx);
    // Compares pointers and not just text: callers receive the context's own storage, so they must
    // not free it or use it once the context is gone.
    EXPECT_EQ(section, ctx->work->languageSection);
    EXPECT_EQ(View(section), View(CfgGetLanguageCode(ctx)));
    EXPECT_EQ(StgGetLanguageSectionName(ctx), section);
    StgFreeContext(ctx, kCloseFreeNow);
}

TEST_F(ContextOpenTest, FailedAllocationFreesTheHalfBuiltContext) {
    // Every allocation of the open fails in turn; the open either fails as a
    // whole or gives a context with every part it needs.  The sanitizer
    // build sees any block left behind.
    int opened = 0;
    // The bound has to exceed the number of allocations one open makes; otherwise the last ones
    // would never be made to fail.
    for (long n = 0; n < 120; ++n) {
        SCOPED_TRACE(n);
        StgFailAllocationsAfter(n);
        SettingContext* ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        // Switched off straight after the open, so that the checks and the free run with working
        // allocations.
        StgFailAllocationsAfter(-1);
        if (ctx == nullptr) {
            continue;
        }
        ++opened;
        EXPECT_NE(ctx->work, nullptr);
        EXPECT_NE(ctx->items.first, nullptr);
        EXPECT_NE(ctx->pages.first, nullptr);
        EXPECT_NE(ctx->model, nullptr);
        EXPECT_NE(ctx->settings, nullptr);
        EXPECT_NE(ctx->work->baselineBlock, nullptr);
        EXPECT_NE(ctx->work->lockDefaultBlock, nullptr);
        StgFreeContext(ctx, kCloseFreeNow);
    }
    // Without this, a run in which no open ever succeeded would skip the checks in the loop and
    // still pass.
    EXPECT_GT(opened, 0);
}

TEST_F(ContextOpenTest, TemplateReadsZero) {
    SettingContext* tmpl = StgGetContextTemplate();
    // Two calls give the same pointer: the template is one shared object that callers must neither
    // change nor free.
    EXPECT_EQ(tmpl, StgGetContextTemplate());
    EXPECT_EQ(tmpl->printer, nullptr);
    EXPECT_EQ(tmpl->description, nullptr);
    EXPECT_EQ(tmpl->items.count, kItemCount);
    EXPECT_EQ(tmpl->symbols.count, kSymbolCount);
    EXPECT_EQ(tmpl->messages.count, kMessageCount);
    // The template has no printer behind it, yet its items can be read and give 0 instead of
    // failing. Its model record is filled in all the same, as the text in slot 49 shows.
    EXPECT_EQ(StgGetItem(tmpl, SettingItem::dmOrientation), 0);
    EXPECT_EQ(StgGetItem(tmpl, SettingItem::zdmServerLogCode), 0);
    EXPECT_EQ(View(StgModelSlots(tmpl)[49].text), u"US");
}

TEST_F(ContextOpenTest, SupportedDriverLookup) {
    const WORD count = StgGetSupportedDriverTable().count;
    // A lower bound, so that drivers can be added to the table without touching this test.
    EXPECT_GE(count, 18);
    EXPECT_EQ(StgSupportedDriverCount(nullptr), count);
    // The lookup compares whole names exactly. A different case, a trailing space or a mere prefix
    // finds nothing, and neither does a null name. The context may be null in these calls.
    const SupportedDriverRow* row = StgFindSupportedDriverName(nullptr, u"ZELP Office 2070");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, StgGetSupportedDriverRow(nullptr, 0));
    EXPECT_EQ(row->flags, 0u);
    EXPECT_EQ(StgFindSupportedDriverName(nullptr, u"zelp office 2070"), nullptr);
    EXPECT_EQ(StgFindSupportedDriverName(nullptr, u"ZELP Office 2070 "), nullptr);
    EXPECT_EQ(StgFindSupportedDriverName(nullptr, u"ZELP Office"), nullptr);
    EXPECT_EQ(StgFindSupportedDriverName(nullptr, nullptr), nullptr);
    // Valid rows run from 0 to count - 1; the index one past the end gives null and not a stray
    // pointer.
    EXPECT_EQ(StgGetSupportedDriverRow(nullptr, count), nullptr);
    EXPECT_NE(StgGetSupportedDriverRow(nullptr, count - 1), nullptr);
}

TEST_F(ContextOpenTest, ReleaseOfNullDoesNothing) {
    StgCloseContext(nullptr);
    StgFreeContext(nullptr, kCloseFreeNow);
    // SetUp flushed the caches and this test opened nothing, so a count above 0 would mean that
    // releasing null had put something into the cache.
    EXPECT_EQ(StgCachedContextCount(), 0u);
}

} // namespace

} // namespace context_open_test
