// Text values: ANSI and UTF-16 items cut to their size with the terminator.
#include "item_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace item_text_test {

namespace {

// Copies the item's whole stored size instead of stopping at the first zero, so a comparison also
// covers the terminator and any bytes after it.
std::string StoredAnsi(ItemFixture& f, SettingItem id) {
    ItemRecord* r = f.Item(id);
    const BYTE* p = StgItemStorage(&f.ctx, r);
    return std::string(reinterpret_cast<const char*>(p), StgDescriptorSize(StgItemDescriptor(r)));
}

TEST(ItemText, CutToSize) {
    auto f = MakeItemFixture();
    struct Case {
        SettingItem id;     // item
        std::u16string in;  // text set
        // One unit of the size is kept for the terminator: 9 ANSI bytes leave 8 characters, and 64
        // UTF-16 bytes are 32 units, which leave 31.
        std::u16string out; // text read back
    } cases[] = {
        {SettingItem::zdmUserID, u"ABCDEFGHIJKL", u"ABCDEFGH"}, // ANSI, 9 bytes
        {SettingItem::zdmUserID, u"ABCDEFGH", u"ABCDEFGH"},
        {SettingItem::zdmUserID, u"abc", u"abc"},
        {SettingItem::zdmUserID, u"", u""},
        {SettingItem::zdmZcomMark, u"ZCOMMON", u"ZCOMMON"}, // ANSI, 8 bytes
        {SettingItem::zdmZcomMark, u"ZCOMMONX", u"ZCOMMON"},
        {SettingItem::dmDeviceName, u"Printer", u"Printer"}, // UTF-16, 64 bytes
        {SettingItem::dmDeviceName, std::u16string(40, u'p'), std::u16string(31, u'p')},
        {SettingItem::dmFormName, std::u16string(31, u'f'), std::u16string(31, u'f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemRecord* r = f->Item(c.id);
        BYTE* p = StgItemStorage(&f->ctx, r);
        const DWORD size = StgDescriptorSize(StgItemDescriptor(r));
        // The nonzero fill exposes stale bytes. If setting "abc" wrote only the text and one
        // terminator, bytes 4 to 8 would still be 0x55 and the zero check below would fail.
        std::memset(p, 0x55, size);
        // All cases share one fixture, so without this reset the flag set by the previous case
        // would satisfy the check.
        f->work.settingsDirty = 0;
        EXPECT_EQ(StgSetItemText(&f->ctx, r, c.in.c_str()), p);
        EXPECT_EQ(f->work.settingsDirty, 1);
        EXPECT_EQ(r->flags & kItemChangeMark, 1u);
        WCHAR buffer[64];
        // Text returned without its terminator would run on into the # units and differ from the
        // expected string.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(StgGetItemText(&f->ctx, r, buffer), p);
        EXPECT_EQ(std::u16string(buffer), c.out);
        // Everything after the text is zero, the last unit a terminator.
        if (StgIsAnsiType(StgDescriptorType(StgItemDescriptor(r)))) {
            // Starts at the first byte after the text: for "abc" in 9 bytes it checks 3 to 8, for
            // a full "ABCDEFGH" only byte 8.
            for (DWORD i = static_cast<DWORD>(c.out.size()); i < size; ++i) {
                EXPECT_EQ(p[i], 0) << i;
            }
        } else {
            // Offsets are in bytes, two per unit: "Printer" is checked from byte 14, while 31
            // characters leave just bytes 62 and 63.
            for (DWORD i = static_cast<DWORD>(c.out.size()) * 2; i < size; ++i) {
                EXPECT_EQ(p[i], 0) << i;
            }
        }
    }
    // Twelve characters into nine bytes: eight and the terminator.
    StgSetItemText(&f->ctx, f->Item(SettingItem::zdmUserID), u"ABCDEFGHIJKL");
    // The explicit length 9 keeps the zero in the expected string; built from the literal alone,
    // it would end after 8 characters.
    EXPECT_EQ(StoredAnsi(*f, SettingItem::zdmUserID), std::string("ABCDEFGH\0", 9));
}

// A stored ANSI value without its terminator is read within its size only.
TEST(ItemText, UnterminatedValuesStayInside) {
    auto f = MakeItemFixture();
    ItemRecord* r = f->Item(
        SettingItem::ZPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD); // last ANSI item of area 3, 9 bytes
    BYTE* p = StgItemStorage(&f->ctx, r);
    std::memset(p, 'Z', 9);
    // Exactly 8 characters and a terminator fit. The getter is given no buffer length, so the
    // caller must provide room for the item's full text.
    WCHAR buffer[9];
    StgGetItemText(&f->ctx, r, buffer);
    EXPECT_EQ(std::u16string(buffer), u"ZZZZZZZZ");
    ItemRecord* wide = f->Item(SettingItem::dmFormName);
    BYTE* w = StgItemStorage(&f->ctx, wide);
    // Makes 32 nonzero units, so the reader has to stop at 31 by size alone.
    std::memset(w, 'A', 64);
    WCHAR wbuffer[64];
    StgGetItemText(&f->ctx, wide, wbuffer);
    EXPECT_EQ(std::u16string(wbuffer).size(), 31u);
}

TEST(ItemText, NonTextAndMissing) {
    auto f = MakeItemFixture();
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    ItemRecord* number = f->Item(SettingItem::dmCopies);
    // A nonzero start value proves that the later 0 comes from the text call.
    StgSetItem(&f->ctx, SettingItem::dmCopies, 7);
    EXPECT_NE(StgGetItemText(&f->ctx, number, buffer), nullptr);
    EXPECT_EQ(buffer[0], 0); // an empty text, never more than the buffer
    EXPECT_EQ(buffer[1], u'x');
    EXPECT_NE(StgSetItemText(&f->ctx, number, u"12"), nullptr);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmCopies), 0); // zero-filled
    EXPECT_EQ(StgGetItemText(&f->ctx, nullptr, buffer), nullptr);
    EXPECT_EQ(StgGetItemText(&f->ctx, number, nullptr), nullptr);
    EXPECT_EQ(StgGetItemText(nullptr, number, buffer), nullptr);
    EXPECT_EQ(StgSetItemText(&f->ctx, nullptr, u"x"), nullptr);
    // A null text only clears the value.
    ItemRecord* user = f->Item(SettingItem::zdmUserID);
    // Stores a nonzero first byte, so the zero found afterwards must come from the null text.
    StgSetItemText(&f->ctx, user, u"abc");
    StgSetItemText(&f->ctx, user, nullptr);
    EXPECT_EQ(StgItemStorage(&f->ctx, user)[0], 0);
}

TEST(ItemText, ByControl) {
    auto f = MakeItemFixture();
    ControlRecord controls[1] = {};
    controls[0].controlId = ControlId(UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE);
    controls[0].item = f->Item(SettingItem::zdmOwnerName); // zdmOwnerName, 17 bytes
    PageRecord pages[2] = {};
    pages[1].controls = controls;
    pages[1].controlCount = 1;
    // The context now refers to these local arrays, so they must outlive every lookup by control
    // below. Page 0 stays zeroed and the only control sits on page 1.
    f->ctx.pages = {2, pages};
    EXPECT_NE(StgSetControlText(&f->ctx, UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE,
                                u"Owner of the job"),
              nullptr);
    // The 16 characters of the text and the terminator fill both the item and this buffer exactly,
    // so nothing is cut.
    WCHAR buffer[17];
    EXPECT_NE(StgGetControlText(&f->ctx, UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE, buffer),
              nullptr);
    EXPECT_EQ(std::u16string(buffer), u"Owner of the job");
    // This control is in no page's table, so there is no item to reach and both directions return
    // null.
    EXPECT_EQ(StgGetControlText(&f->ctx, UiControl::ZPD_IDC_FINISH_CHOICE_PUNCH, buffer), nullptr);
    EXPECT_EQ(StgSetControlText(&f->ctx, UiControl::ZPD_IDC_FINISH_CHOICE_PUNCH, u"x"), nullptr);
}

} // namespace

} // namespace item_text_test
