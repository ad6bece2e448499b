// The public items 1 to 34 lie at the fields of the public device mode (items
// 25, 31 and 32 on the display-flags and ICC words, here dmNup and the two
// reserved words).
#include "item_fixture.h"

#include <gtest/gtest.h>

namespace item_devmode_test {

namespace {

TEST(ItemDevmode, PublicItemsAtDevmodeFields) {
    struct Case {
        DWORD id;
        size_t offset, size;
    } cases[] = {
#define FIELD(id, name) {id, offsetof(DEVMODEW, name), sizeof(DEVMODEW::name)}
        FIELD(1, dmDeviceName),     FIELD(2, dmSpecVersion),
        FIELD(3, dmDriverVersion),  FIELD(4, dmSize),
        FIELD(5, dmDriverExtra),    FIELD(6, dmFields),
        FIELD(7, dmOrientation),    FIELD(8, dmPaperSize),
        FIELD(9, dmPaperLength),    FIELD(10, dmPaperWidth),
        FIELD(11, dmScale),         FIELD(12, dmCopies),
        FIELD(13, dmDefaultSource), FIELD(14, dmPrintQuality),
        FIELD(15, dmColor),         FIELD(16, dmDuplex),
        FIELD(17, dmYResolution),   FIELD(18, dmTTOption),
        FIELD(19, dmCollate),       FIELD(20, dmFormName),
        FIELD(21, dmLogPixels),     FIELD(22, dmBitsPerPel),
        FIELD(23, dmPelsWidth),     FIELD(24, dmPelsHeight),
        FIELD(25, dmNup),           FIELD(26, dmDisplayFrequency),
        FIELD(27, dmICMMethod),     FIELD(28, dmICMIntent),
        FIELD(29, dmMediaType),     FIELD(30, dmDitherType),
        FIELD(31, dmReserved1),     FIELD(32, dmReserved2),
        FIELD(33, dmPanningWidth),  FIELD(34, dmPanningHeight),
#undef FIELD
    };
    auto f = MakeItemFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemRecord* r = f->Item(c.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(StgDescriptorArea(StgItemDescriptor(r)), 1u);
        EXPECT_EQ(r->offset, c.offset);
        EXPECT_EQ(StgDescriptorSize(StgItemDescriptor(r)), c.size);
        EXPECT_EQ(StgItemStorage(&f->ctx, r), f->block.bytes + c.offset);
    }
    // A value written by item is the device mode's field.
    StgSetItem(&f->ctx, SettingItem::dmCopies, 3);
    StgSetItemText(&f->ctx, f->Item(1), u"Office printer");
    DEVMODEW dm;
    std::memcpy(&dm, f->block.bytes, sizeof dm);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(std::u16string(dm.dmDeviceName), u"Office printer");
    EXPECT_EQ(sizeof(DEVMODEW), StgPublicDevmodeSize);
}

} // namespace

} // namespace item_devmode_test
