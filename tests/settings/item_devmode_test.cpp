// The public items 1 to 34 lie at the fields of the public device mode (items
// 25, 31 and 32 on the display-flags and ICC words, here dmNup and the two
// reserved words).
#include "item_fixture.h"

#include <gtest/gtest.h>

namespace item_devmode_test {

namespace {

TEST(ItemDevmode, PublicItemsAtDevmodeFields) {
    struct Case {
        SettingItem id;
        size_t offset, size;
    } cases[] = {
#define FIELD(item, name) {item, offsetof(DEVMODEW, name), sizeof(DEVMODEW::name)}
        FIELD(SettingItem::dmDeviceName, dmDeviceName),
        FIELD(SettingItem::dmSpecVersion, dmSpecVersion),
        FIELD(SettingItem::dmDriverVersion, dmDriverVersion),
        FIELD(SettingItem::dmSize, dmSize),
        FIELD(SettingItem::dmDriverExtra, dmDriverExtra),
        FIELD(SettingItem::dmFields, dmFields),
        FIELD(SettingItem::dmOrientation, dmOrientation),
        FIELD(SettingItem::dmPaperSize, dmPaperSize),
        FIELD(SettingItem::dmPaperLength, dmPaperLength),
        FIELD(SettingItem::dmPaperWidth, dmPaperWidth),
        FIELD(SettingItem::dmScale, dmScale),
        FIELD(SettingItem::dmCopies, dmCopies),
        FIELD(SettingItem::dmDefaultSource, dmDefaultSource),
        FIELD(SettingItem::dmPrintQuality, dmPrintQuality),
        FIELD(SettingItem::dmColor, dmColor),
        FIELD(SettingItem::dmDuplex, dmDuplex),
        FIELD(SettingItem::dmYResolution, dmYResolution),
        FIELD(SettingItem::dmTTOption, dmTTOption),
        FIELD(SettingItem::dmCollate, dmCollate),
        FIELD(SettingItem::dmFormName, dmFormName),
        FIELD(SettingItem::dmLogPixels, dmLogPixels),
        FIELD(SettingItem::dmBitsPerPel, dmBitsPerPel),
        FIELD(SettingItem::dmPelsWidth, dmPelsWidth),
        FIELD(SettingItem::dmPelsHeight, dmPelsHeight),
        FIELD(SettingItem::dmDisplayFlags, dmNup),
        FIELD(SettingItem::dmDisplayFrequency, dmDisplayFrequency),
        FIELD(SettingItem::dmICMMethod, dmICMMethod),
        FIELD(SettingItem::dmICMIntent, dmICMIntent),
        FIELD(SettingItem::dmMediaType, dmMediaType),
        FIELD(SettingItem::dmDitherType, dmDitherType),
        FIELD(SettingItem::dmICCManufacturer, dmReserved1),
        FIELD(SettingItem::dmICCModel, dmReserved2),
        FIELD(SettingItem::dmPanningWidth, dmPanningWidth),
        FIELD(SettingItem::dmPanningHeight, dmPanningHeight),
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
    StgSetItemText(&f->ctx, f->Item(SettingItem::dmDeviceName), u"Office printer");
    DEVMODEW dm;
    std::memcpy(&dm, f->block.bytes, sizeof dm);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(std::u16string(dm.dmDeviceName), u"Office printer");
    EXPECT_EQ(sizeof(DEVMODEW), StgPublicDevmodeSize);
}

} // namespace

} // namespace item_devmode_test
