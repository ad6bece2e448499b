/*
 * Checks the table of interface pages, each with its array of controls, and the searches over it
 * by id, name, symbol and window. The searches take a span of pages, so the same functions serve
 * the static table and a copy of it. For controls, an optional page narrows the search; without
 * one, the pages are searched in order and the first match wins. The last test follows the links
 * between symbols, settings, pages and controls, so a change to one table that leaves another
 * behind fails there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/item_table.h"
#include "settings/vocab_lookup.h"

namespace vocab_pages_test {

namespace {

// Makes a distinct non-null handle from a number. It belongs to no real window and is good only
// for comparing.
HWND FakeWindow(std::uintptr_t n) {
    return reinterpret_cast<HWND>(n);
}

TEST(VocabPages, StaticTableShape) {
    // The pages' symbols follow one another from 484 in table order; the
    // controls' symbols come after the last page's.
    const auto pages = StgStaticPages();
    ASSERT_EQ(pages.size(), kPageCount);
    int controls = 0;
    // Carries over from the first loop to the second. After the pages it holds the number behind
    // the last page's symbol, which is then the lowest number a control may have.
    std::uint16_t symbol = 484;
    for (const PageRecord& p : pages) {
        // The macro evaluates its arguments once, so the counter moves on by exactly one for each
        // page.
        EXPECT_EQ(p.symbol, symbol++) << p.name;
        EXPECT_STREQ(StgFindSymbolById(SymbolOf(p))->name, p.name);
    }
    for (const PageRecord& p : pages) {
        ASSERT_GT(p.controlCount, 0);
        controls += p.controlCount;
        for (std::int16_t i = 0; i < p.controlCount; ++i) {
            const SymbolRecord* s = StgFindSymbolById(SymbolOf(p.controls[i]));
            ASSERT_NE(s, nullptr);
            EXPECT_GE(SymbolNumber(s->number), symbol) << s->name;
            // The static controls carry no window; tests that need windows set them in a copy.
            EXPECT_EQ(p.controls[i].hwnd, nullptr);
        }
    }
    EXPECT_EQ(controls, kControlCount);
}

TEST(VocabPages, FindPage) {
    const auto pages = StgStaticPages();
    // Comparing with the address of the first record shows that the search returns the table's own
    // record and not a copy.
    EXPECT_EQ(StgFindPage(pages, UiPage::ZPD_IDD_PRESET), &pages[0]);
    EXPECT_STREQ(StgFindPage(pages, UiPage::ZPD_IDD_DIALOG_FOLDING)->name,
                 "ZPD_IDD_DIALOG_FOLDING");
    EXPECT_EQ(StgFindPage(pages, UiPage::ZPD_IDD_CVRMARK)->helpId, 24001);
    EXPECT_EQ(StgFindPage(pages, UiPageFromNumber(4035)), nullptr);
    // A number past 16 bits names no page (it is not cut to a page's id).
    EXPECT_EQ(StgFindPage(pages, UiPageFromNumber(0x10000 + 1001)), nullptr);
    EXPECT_EQ(StgFindPageByName(pages, "ZPD_FILEOPEN")->pageId, 4001);
    EXPECT_EQ(StgFindPageByName(pages, "ZPD_IDD_NOPE"), nullptr);
    EXPECT_EQ(StgFindPageByName(pages, nullptr), nullptr);
    EXPECT_EQ(StgFindPageByWindow(pages, nullptr), nullptr);
    EXPECT_EQ(StgFindPage(std::span<const PageRecord>{}, UiPage::ZPD_IDD_PRESET), nullptr);
}

// A context-like copy of two pages whose windows can be set.
struct PageCopy {
    // These hold the copied controls. A page record only points at its controls, so copying the
    // record alone would leave it sharing the static ones, and setting a window would write to
    // them.
    std::vector<ControlRecord> a, b;
    PageRecord pages[2];
    // The vectors are filled before their addresses are taken, since filling may move their
    // storage. They must not grow afterwards, and the object must stay in place: the pages of a
    // copied PageCopy would still point into the first one's vectors.
    PageCopy() {
        const auto stat = StgStaticPages();
        const PageRecord* p1 = StgFindPage(stat, UiPage::ZPD_IDD_BASIC);
        const PageRecord* p2 = StgFindPage(stat, UiPage::ZPD_IDD_EDIT);
        a.assign(p1->controls, p1->controls + p1->controlCount);
        b.assign(p2->controls, p2->controls + p2->controlCount);
        pages[0] = *p1;
        // Turns the copied record away from the static controls and towards this object's own.
        pages[0].controls = a.data();
        pages[1] = *p2;
        pages[1].controls = b.data();
    }
};

TEST(VocabPages, FindByWindowInACopy) {
    PageCopy copy;
    copy.pages[1].hwnd = FakeWindow(0x40);
    copy.b[3].hwnd = FakeWindow(0x41);
    std::span<PageRecord> pages(copy.pages);
    EXPECT_EQ(StgFindPageByWindow(pages, FakeWindow(0x40)), &copy.pages[1]);
    // The window belongs to a control, and the page search looks only at the windows of the pages
    // themselves.
    EXPECT_EQ(StgFindPageByWindow(pages, FakeWindow(0x41)), nullptr);
    EXPECT_EQ(StgFindControlByWindow(pages, nullptr, FakeWindow(0x41)), &copy.b[3]);
    // The window is on the second page, so limiting the search to the first finds nothing.
    EXPECT_EQ(StgFindControlByWindow(pages, &copy.pages[0], FakeWindow(0x41)), nullptr);
    // The other controls in the copy still have a null window, so a plain comparison would return
    // the first of them. A null window must therefore count as no match.
    EXPECT_EQ(StgFindControlByWindow(pages, nullptr, nullptr), nullptr);
}

TEST(VocabControls, GetPageControl) {
    const PageRecord* page = StgFindPage(StgStaticPages(), UiPage::ZPD_IDD_DIALOG_STATUS);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->controlCount, 3);
    EXPECT_EQ(StgGetPageControl(page, 0), &page->controls[0]);
    EXPECT_EQ(StgGetPageControl(page, 2), &page->controls[2]);
    // Valid indexes run from 0 to controlCount - 1, here 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(StgGetPageControl(page, 3), nullptr);
    EXPECT_EQ(StgGetPageControl(nullptr, 0), nullptr);
}

TEST(VocabControls, FindAcrossPagesInPageOrder) {
    const auto pages = StgStaticPages();
    // Control 2039 (the preview) sits on pages 1002, 1003 and later ones: the
    // first in page order wins when no page is given.
    ControlRecord* preview =
        StgFindControl(pages, nullptr, UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW);
    ASSERT_NE(preview, nullptr);
    const PageRecord* basic = StgFindPage(pages, UiPage::ZPD_IDD_BASIC);
    // The address lies within the basic page's own array, which proves on which page the control
    // was found.
    EXPECT_TRUE(preview >= basic->controls && preview < basic->controls + basic->controlCount);
    const PageRecord* edit = StgFindPage(pages, UiPage::ZPD_IDD_EDIT);
    ControlRecord* onEdit = StgFindControl(pages, edit, UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW);
    ASSERT_NE(onEdit, nullptr);
    EXPECT_NE(onEdit, preview);
    // Each page has its own record for a shared control, but the symbol is the same on both, so a
    // symbol alone does not tell which page is meant.
    EXPECT_EQ(onEdit->symbol, preview->symbol);
    EXPECT_EQ(StgFindControl(pages, edit, UiControl::ZPD_IDC_PRESET_ICONLIST),
              nullptr); // not on that page
    EXPECT_EQ(StgFindControl(pages, nullptr, UiControlFromNumber(65000)), nullptr);
    EXPECT_EQ(StgFindControl(std::span<const PageRecord>{}, nullptr,
                             UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW),
              nullptr);
}

TEST(VocabControls, FindBySymbolAndName) {
    const auto pages = StgStaticPages();
    ControlRecord* media = StgFindControlByName(pages, nullptr, "ZPD_IDC_PRESET_CHOICE_MEDIATYPE");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->controlId, 2009);
    EXPECT_EQ(media->kind, 48);
    // Name to record to symbol and back ends at the same record, which works because this is the
    // first control with that symbol.
    EXPECT_EQ(StgFindControlBySymbol(pages, nullptr, SymbolOf(*media)), media);
    // Radio buttons share one name and symbol: the first button is found.
    ControlRecord* radio = StgFindControlByName(pages, nullptr, "ZPD_RADIOLIST_1");
    ASSERT_NE(radio, nullptr);
    // This is the value of the constant IDC_PRESET_RADIO_PORTRAIT for item 7, the item that the
    // shared name is bound to.
    EXPECT_EQ(radio->controlId, 2026);
    EXPECT_EQ(StgFindControlByName(pages, nullptr, "ZPD_IDC_NO_SUCH"), nullptr);
    EXPECT_EQ(StgFindControlByName(pages, nullptr, nullptr), nullptr);
}

TEST(VocabControls, InterfaceNamesBindTheirItems) {
    struct Case {
        const char* name;
        std::uint16_t item;
    };
    // The last two rows, a static text and a page, have item 0 because they show no setting.
    const Case cases[] = {
        {"ZPD_IDC_PRESET_CHOICE_MEDIATYPE", 54},
        {"ZPD_IDC_PRESET_CHOICE_SOURCETRAY", 13},
        {"ZPD_IDC_PRESET_ICONLIST", 37},
        {"ZPD_RADIOLIST_1", 7},
        {"ZPD_IDC_BASIC_CHOICE_COVER", 65},
        {"ZPD_IDC_MAINTENANCE_ICONLIST", 1544},
        {"ZPD_ITEM_1152", 1152},
        {"ZPD_IDC_PRESET_STATIC_MEDIATYPE", 0},
        {"ZPD_IDD_PRESET", 0},
    };
    for (const auto& c : cases) {
        const SymbolRecord* s = StgFindSymbolByName(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->itemId, c.item) << c.name;
    }
    // Every name that binds a setting binds one of the item table, and the
    // control of every bound interface name is on a page.
    const auto& symbols = StgGetSymbolTable();
    for (std::uint16_t i = 0; i < symbols.count; ++i) {
        const SymbolRecord& s = symbols.first[i];
        if (s.itemId == 0) {
            continue;
        }
        EXPECT_NE(StgFindItemRow(s.itemId), nullptr) << s.name;
        // Only names with this prefix must have a control. Bound names without it, such as
        // ZPD_PrintQuality, are checked against the item table alone.
        if (std::strncmp(s.name, "ZPD_IDC_", 8) == 0) {
            EXPECT_NE(StgFindControlByName(StgStaticPages(), nullptr, s.name), nullptr) << s.name;
        }
    }
    // The item-to-control map points at real controls of the interface.
    for (std::uint32_t i = 0; i < StgItemControlMapCount(); ++i) {
        const ItemControlMapRecord& m = StgGetItemControlMap()[i];
        const PageRecord* page = StgFindPage(StgStaticPages(), UiPageFromNumber(m.pageId));
        // Has to be fatal: a null page would make the control search below cover all pages, and a
        // control on the wrong page would then pass.
        ASSERT_NE(page, nullptr) << m.item;
        EXPECT_NE(StgFindControl(StgStaticPages(), page, UiControlFromNumber(m.controlId)), nullptr)
            << m.item;
    }
}

} // namespace

} // namespace vocab_pages_test
