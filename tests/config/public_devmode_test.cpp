// The public device-mode fields on the sample printer: built-in defaults,
// the validate rule of each field, the merge of a caller's fields (each
// field valid and refused, paper and user sizes, form names, short device
// modes, private bytes never taken), the print-quality merge and the syncs
// between the public fields and the items.
#include "config/cfg_free_sizes.h"
#include "config/cfg_public_devmode.h"
#include "description/host_library.h"
#include "description/paper_geometry.h"
#include "modules/fm_table.h"
#include "settings/private_devmode.h"
#include "settings/public_devmode.h"
#include "settings/units.h"
#include "tests/settings/sample_settings_fixture.h"

#include <cstring>
#include <string>

namespace public_devmode_test {

namespace {

// A caller's device mode of any public size: the fields are set on a whole
// DEVMODEW and the first dmSize bytes handed over, in a buffer of exactly
// that size.
struct CallerDevmode {
    DEVMODEW dm{};
    CallerDevmode() { dm.dmSize = sizeof(DEVMODEW); }
    std::vector<BYTE> Bytes() const {
        std::vector<BYTE> bytes(dm.dmSize);
        std::memcpy(bytes.data(), &dm, std::min<size_t>(dm.dmSize, sizeof dm));
        return bytes;
    }
};

std::u16string FormName(SettingContext* ctx) {
    WCHAR buffer[CCHFORMNAME + 1] = {};
    StgGetItemText(ctx, StgFindItem(ctx, SettingItem::dmFormName), buffer);
    return buffer;
}

class PublicFields : public SampleSettingsTest {
  protected:
    void SetUp() override {
        SampleSettingsTest::SetUp();
        StgApplyPublicFieldDefaults(nullptr, ctx);
    }
    // Merges the caller's fields into the context's block.
    void Merge(const CallerDevmode& caller) {
        const std::vector<BYTE> bytes = caller.Bytes();
        StgMergePublicFields(nullptr, bytes.data(), ctx);
    }
};

TEST_F(PublicFields, BuiltInDefaults) {
    std::memset(f->block.bytes, 0x5A, StgPublicDevmodeSize);
    StgApplyPublicFieldDefaults(nullptr, ctx);
    struct Case {
        SettingItem item;
        LONG_PTR value;
    } cases[] = {
        {SettingItem::dmSpecVersion, 0x401},
        {SettingItem::dmDriverVersion, 0x400},
        {SettingItem::dmSize, 220},
        {SettingItem::dmDriverExtra, 1016},
        {SettingItem::dmFields, 0x7F03},
        {SettingItem::dmOrientation, 1},
        {SettingItem::dmPaperSize, 9},
        {SettingItem::dmPaperLength, 0},
        {SettingItem::dmPaperWidth, 0},
        {SettingItem::dmScale, 100},
        {SettingItem::dmCopies, 1},
        {SettingItem::dmDefaultSource, 7},
        {SettingItem::dmPrintQuality, 600},
        {SettingItem::dmColor, 1},
        {SettingItem::dmDuplex, 1},
        {SettingItem::dmYResolution, 600},
        {SettingItem::dmTTOption, 3},
        {SettingItem::dmCollate, 0},
        {SettingItem::dmLogPixels, 0},
        {SettingItem::dmBitsPerPel, 0},
        {SettingItem::dmDisplayFrequency, 0},
        {SettingItem::dmICMMethod, 1},
        {SettingItem::dmICMIntent, 1},
        {SettingItem::dmMediaType, 1},
        {SettingItem::dmDitherType, 1},
        {SettingItem::dmPanningWidth, 0},
        {SettingItem::dmPanningHeight, 0},
        // The ICC fields have no default.
        {SettingItem::dmICCManufacturer, 0x5A5A5A5A},
        {SettingItem::dmICCModel, 0x5A5A5A5A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.item), c.value) << "item " << c.item;
    }
    EXPECT_EQ(FormName(ctx), u"A4");
    EXPECT_EQ(f->block.bytes[0], 0x5A); // the device name is never written
}

// The validate rule of each field on the sample description, which governs
// orientation, paper, copies, source, colour and collation.
TEST_F(PublicFields, ValidateRuleOfEachField) {
    struct Case {
        SettingItem item;
        LONG_PTR value;
        DWORD fieldsBefore;
        LONG_PTR expected;
        DWORD fieldsAfter;
    } cases[] = {
        {SettingItem::dmOrientation, 2, 0, 2, DM_ORIENTATION},
        {SettingItem::dmOrientation, 3, 0, 1, DM_ORIENTATION},
        {SettingItem::dmPaperSize, 9, 0, 9, DM_PAPERSIZE},
        {SettingItem::dmPaperSize, 256, 0, 256, DM_PAPERSIZE},
        {SettingItem::dmPaperSize, 200, 0, 9, DM_PAPERSIZE},
        {SettingItem::dmPaperSize, -3, 0, 9, DM_PAPERSIZE},
        // A length or width of 0 is left alone; another ungoverned or
        // negative one takes 0 and loses its bit.
        {SettingItem::dmPaperLength, 0, DM_PAPERLENGTH, 0, DM_PAPERLENGTH},
        {SettingItem::dmPaperLength, -5, DM_PAPERLENGTH, 0, 0},
        {SettingItem::dmPaperLength, 2970, DM_PAPERLENGTH, 0, 0},
        {SettingItem::dmPaperWidth, 0, DM_PAPERWIDTH, 0, DM_PAPERWIDTH},
        {SettingItem::dmPaperWidth, -1, DM_PAPERWIDTH | DM_COLOR, 0, DM_COLOR},
        {SettingItem::dmScale, 50, 0, 100, 0},
        {SettingItem::dmCopies, 5, 0, 5, DM_COPIES},
        {SettingItem::dmCopies, 1000, 0, 1, DM_COPIES},
        {SettingItem::dmCopies, 0, 0, 1, DM_COPIES},
        {SettingItem::dmDefaultSource, 3, 0, 3, DM_DEFAULTSOURCE},
        {SettingItem::dmDefaultSource, 260, 0, 260, DM_DEFAULTSOURCE},
        {SettingItem::dmDefaultSource, 20, 0, 7, DM_DEFAULTSOURCE},
        {SettingItem::dmPrintQuality, -3, 0, -3,
         DM_PRINTQUALITY}, // a device-dependent quality stays
        {SettingItem::dmPrintQuality, 300, 0, 600, DM_PRINTQUALITY},
        {SettingItem::dmColor, 2, 0, 2, DM_COLOR},
        {SettingItem::dmColor, 0, 0, 1, 0},
        {SettingItem::dmDuplex, 2, 0, 1, DM_DUPLEX},
        {SettingItem::dmYResolution, 300, 0, 600, 0},
        {SettingItem::dmTTOption, 2, 0, 3, DM_TTOPTION},
        {SettingItem::dmCollate, 1, DM_COLLATE, 1,
         DM_COLLATE}, // the sort type always allows sorting
        {SettingItem::dmICMMethod, 2, 0, 1, 0},
        {SettingItem::dmICMIntent, 2, 0, 1, 0},
        {SettingItem::dmMediaType, 2, DM_MEDIATYPE, 1, DM_MEDIATYPE},
        {SettingItem::dmDitherType, 10, 0, 1, 0},
        {SettingItem::dmSpecVersion, 0x400, 0, 0x401, 0},
        {SettingItem::dmSize, 188, 0, 220, 0},
        {SettingItem::dmDriverExtra, 0, 0, 1016, 0},
        {SettingItem::dmFields, 0x12, 0x12, 0x7F03, 0x7F03},
        {SettingItem::dmLogPixels, 77, 0, 77, 0},
        {SettingItem::dmPanningWidth, 5, 0, 5, 0},
    };
    for (const Case& c : cases) {
        Set(c.item, c.value);
        Set(SettingItem::dmFields, c.fieldsBefore);
        StgValidatePublicField(c.item, ctx);
        EXPECT_EQ(Get(c.item), c.expected) << "item " << c.item << " value " << c.value;
        EXPECT_EQ(Fields(), c.fieldsAfter) << "item " << c.item << " value " << c.value;
    }
}

TEST_F(PublicFields, ValidateFormName) {
    struct Case {
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {{u"Letter", u"A4"}, {u"", u"A4"}};
    for (const Case& c : cases) {
        StgSetItemText(ctx, StgFindItem(ctx, SettingItem::dmFormName), c.name);
        Set(SettingItem::dmFields, DM_FORMNAME);
        StgValidatePublicField(SettingItem::dmFormName, ctx);
        EXPECT_EQ(FormName(ctx), c.expected); // the sample does not govern form names
        EXPECT_EQ(Fields(), 0u);
    }
}

// The whole pass over valid settings keeps them and sets their bits.
TEST_F(PublicFields, ValidatePassKeepsGovernedValues) {
    Set(SettingItem::dmOrientation, 2);
    Set(SettingItem::dmPaperSize, 8);
    Set(SettingItem::dmCopies, 4);
    Set(SettingItem::dmDefaultSource, 3);
    Set(SettingItem::dmColor, 2);
    Set(SettingItem::dmPrintQuality, -4);
    StgValidatePublicFields(0, ctx);
    EXPECT_EQ(Get(SettingItem::dmOrientation), 2);
    EXPECT_EQ(Get(SettingItem::dmPaperSize), 8);
    EXPECT_EQ(Get(SettingItem::dmCopies), 4);
    EXPECT_EQ(Get(SettingItem::dmDefaultSource), 3);
    EXPECT_EQ(Get(SettingItem::dmColor), 2);
    EXPECT_EQ(Get(SettingItem::dmPrintQuality), -4);
    EXPECT_EQ(Get(SettingItem::dmYResolution), 600);
    EXPECT_EQ(Fields(), 0x7F03u | DM_COLLATE); // the sort type always allows sorting
}

// Each field a caller sets, accepted and refused.
TEST_F(PublicFields, MergeOfEachField) {
    struct Case {
        DWORD flag;
        SettingItem item;
        LONG_PTR value;
        LONG_PTR expected;
        bool flagAfter;
    } cases[] = {
        {DM_ORIENTATION, SettingItem::dmOrientation, 2, 2, true},
        {DM_ORIENTATION, SettingItem::dmOrientation, 9, 1, true}, // the description default
        {DM_DEFAULTSOURCE, SettingItem::dmDefaultSource, 3, 3, true},
        {DM_DEFAULTSOURCE, SettingItem::dmDefaultSource, 99, 7, true},
        {DM_SCALE, SettingItem::dmScale, 50, 50, false},
        {DM_SCALE, SettingItem::dmScale, 2000, 100, false},
        {DM_SCALE, SettingItem::dmScale, 0, 100, false},
        {DM_COPIES, SettingItem::dmCopies, 5, 5, true},
        {DM_COPIES, SettingItem::dmCopies, 1000, 1, true},
        {DM_COPIES, SettingItem::dmCopies, -2, 1, true},
        {DM_PRINTQUALITY, SettingItem::dmPrintQuality, 300, 300, true},
        {DM_PRINTQUALITY, SettingItem::dmPrintQuality, 1200, 1200, true},
        {DM_PRINTQUALITY, SettingItem::dmPrintQuality, -3, 600, true}, // no node for the quality
        {DM_PRINTQUALITY, SettingItem::dmPrintQuality, 999, 600,
         true}, // no resolution of the description
        {DM_DUPLEX, SettingItem::dmDuplex, 2, 2, true},
        {DM_DUPLEX, SettingItem::dmDuplex, 7, 1, true},
        {DM_COLOR, SettingItem::dmColor, 2, 1, true}, // the sample prints grey only
        {DM_COLOR, SettingItem::dmColor, 1, 1, true},
        {DM_COLOR, SettingItem::dmColor, 9, 1, true},
        {DM_TTOPTION, SettingItem::dmTTOption, 2, 2, true},
        {DM_TTOPTION, SettingItem::dmTTOption, 9, 3, false},
        {DM_MEDIATYPE, SettingItem::dmMediaType, 2, 2, false},
        {DM_MEDIATYPE, SettingItem::dmMediaType, 99, 1, false},
        {DM_ICMMETHOD, SettingItem::dmICMMethod, 2, 2, true},
        {DM_ICMMETHOD, SettingItem::dmICMMethod, 77, 1, false},
        {DM_ICMINTENT, SettingItem::dmICMIntent, 2, 2, true},
        {DM_ICMINTENT, SettingItem::dmICMIntent, 5, 1, false},
        {DM_DITHERTYPE, SettingItem::dmDitherType, 10, 10, true},
        {DM_DITHERTYPE, SettingItem::dmDitherType, 99, 1, false},
        {DM_COLLATE, SettingItem::dmCollate, 1, 1, true}, // the sort type always allows sorting
        {DM_COLLATE, SettingItem::dmCollate, 0, 0, true},
    };
    for (const Case& c : cases) {
        StgApplyPublicFieldDefaults(nullptr, ctx);
        Set(SettingItem::dmFields, 0);
        CallerDevmode caller;
        caller.dm.dmFields = c.flag;
        std::memcpy(reinterpret_cast<BYTE*>(&caller.dm) + StgFindItem(ctx, c.item)->offset,
                    &c.value, StgFindItem(ctx, c.item)->offset >= 188 ? 4 : 2);
        Merge(caller);
        EXPECT_EQ(Get(c.item), c.expected) << "item " << c.item << " value " << c.value;
        EXPECT_EQ((Fields() & c.flag) != 0, c.flagAfter) << "item " << c.item << " " << c.value;
        // The y resolution always follows the quality.
        EXPECT_EQ(Get(SettingItem::dmYResolution), Get(SettingItem::dmPrintQuality));
        EXPECT_NE(Fields() & DM_YRESOLUTION, 0u);
    }
}

// Paper size, length and width, alone and together.
TEST_F(PublicFields, MergeOfPaperSizes) {
    struct Case {
        const char* what;
        DWORD fields;
        SHORT paper, length, width;
        LONG_PTR oversize, paperBit;
        LONG_PTR paperAfter, lengthAfter, widthAfter;
        DWORD bitsAfter; // of DM_PAPERSIZE, DM_PAPERLENGTH, DM_PAPERWIDTH
    } cases[] = {
        {"a listed paper", DM_PAPERSIZE, 8, 0, 0, 0, 0, 8, 4200, 2970, DM_PAPERSIZE},
        {"an unknown paper", DM_PAPERSIZE, 200, 0, 0, 0, 0, 9, 11, 22, DM_PAPERSIZE},
        {"the user size", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 256, 2970, 2100, 0, 0, 256,
         2970, 2100, DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"the user size with the paper bit", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 256,
         2970, 2100, 0, 1, 256, 2970, 2100, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"a size without its paper", DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 2000, 1500, 0, 0, 256, 2000,
         1500, DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"a size of a custom paper", DM_PAPERLENGTH | DM_PAPERWIDTH, 384, 2000, 1500, 0, 0, 384,
         2000, 1500, DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"a lone length", DM_PAPERLENGTH, 9, 2970, 0, 0, 0, 9, 0, 22, 0},
        {"a lone width", DM_PAPERWIDTH, 9, 0, -5, 0, 0, 9, 11, 0, 0},
        {"a negative length with a width", DM_PAPERLENGTH | DM_PAPERWIDTH, 9, -5, 2100, 0, 0, 9, 0,
         0, 0},
        {"orientation and a length", DM_ORIENTATION | DM_PAPERLENGTH, 9, 3000, 0, 0, 0, 9, 0, 22,
         0},
        {"a stored custom paper", DM_PAPERSIZE, 385, 0, 0, 0, 0, 385, 2970, 2100,
         DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"an oversize custom paper", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 385, 500, 500,
         1, 0, 385, 0, 0, DM_PAPERSIZE},
    };
    StgGetFreeSizeSlotRecord(ctx, 1)->width = 9921;
    StgGetFreeSizeSlotRecord(ctx, 1)->length = 14031;
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent); // the table is current
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StgApplyPublicFieldDefaults(nullptr, ctx);
        Set(SettingItem::dmPaperLength, 11);
        Set(SettingItem::dmPaperWidth, 22);
        Set(SettingItem::dmFields, 0);
        Set(SettingItem::zdmFuncSelectFreeShortOver, c.oversize);
        Set(SettingItem::zdmHidden2Func24, c.paperBit);
        Set(SettingItem::zdmPaperFreeSizeWidth, 0);
        Set(SettingItem::zdmPaperFreeSizeLength, 0);
        events().clear();
        CallerDevmode caller;
        caller.dm.dmFields = c.fields;
        caller.dm.dmPaperSize = c.paper;
        caller.dm.dmPaperLength = c.length;
        caller.dm.dmPaperWidth = c.width;
        caller.dm.dmOrientation = 1;
        Merge(caller);
        EXPECT_EQ(Get(SettingItem::dmPaperSize), c.paperAfter);
        EXPECT_EQ(Get(SettingItem::dmPaperLength), c.lengthAfter);
        EXPECT_EQ(Get(SettingItem::dmPaperWidth), c.widthAfter);
        EXPECT_EQ(Fields() & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH), c.bitsAfter);
        const bool userSize = c.paperAfter == 256 || c.paperAfter == 384;
        EXPECT_EQ(CountEvents(kEventCustomSizeTaken), userSize ? 1u : 0u);
        // A user size is also kept in 1/1200 inch.
        EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeLength),
                  userSize ? LONG_PTR{StgDisplayToDots(1, static_cast<DWORD>(c.length), 1200)} : 0);
    }
}

TEST_F(PublicFields, UserSizeInTwelveHundredthsOfAnInch) {
    CallerDevmode caller;
    caller.dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    caller.dm.dmPaperSize = 256;
    caller.dm.dmPaperLength = 2970;
    caller.dm.dmPaperWidth = 2100;
    Merge(caller);
    EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeLength), 14030); // 297 mm
    EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeWidth), 9920);   // 210 mm
    ASSERT_EQ(CountEvents(kEventCustomSizeTaken), 1u);
    EXPECT_EQ(events()[0].block, ctx->settings);
}

// A user size handed back as the block gave it out keeps its stored size to
// the dot; another size is taken in 1/1200 inch.
TEST_F(PublicFields, AUserSizeHandedBackKeepsItsStoredSize) {
    struct Case {
        const char* what;
        LONG_PTR storedLength, storedWidth;
        SHORT length, width;
        LONG_PTR lengthAfter, widthAfter;
    } cases[] = {
        {"the size it shows (odd dots)", 14031, 9921, 2970, 2100, 14031, 9921},
        {"the size it shows (even dots)", 14030, 9920, 2970, 2100, 14030, 9920},
        {"another width", 14031, 9921, 2970, 2000, 14031, 9448},
        {"another length and width", 14031, 9921, 2000, 1500, 9448, 7086},
        {"nothing stored", 0, 0, 2970, 2100, 14030, 9920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StgApplyPublicFieldDefaults(nullptr, ctx);
        Set(SettingItem::zdmPaperFreeSizeLength, c.storedLength);
        Set(SettingItem::zdmPaperFreeSizeWidth, c.storedWidth);
        CallerDevmode caller;
        caller.dm.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
        caller.dm.dmPaperSize = 256;
        caller.dm.dmPaperLength = c.length;
        caller.dm.dmPaperWidth = c.width;
        Merge(caller);
        EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeLength), c.lengthAfter);
        EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeWidth), c.widthAfter);
    }
}

// The graphics library takes a user size with a custom paper and turns
// custom sizes with a landscape page.
TEST_F(PublicFields, GraphicsLibraryTurnsCustomSizes) {
    StgGetFreeSizeSlotRecord(ctx, 1)->width = 9921;
    StgGetFreeSizeSlotRecord(ctx, 1)->length = 14031;
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent); // the table is current
    struct Case {
        const char* what;
        DscHostLibrary host;
        DWORD fields;
        LONG_PTR blockPaper;
        LONG_PTR paper, length, width;
        LONG_PTR lengthAfter, widthAfter, freeLength, freeWidth;
    } cases[] = {
        {"a user size with a custom paper", kDscHostGraphics,
         DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 385, 2970, 2100, 2970,
         2100, 9920, 14030},
        {"the same elsewhere takes the slot", kDscHostInterface,
         DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 385, 1000, 1000, 2970,
         2100, 0, 0},
        {"a stored custom paper", kDscHostGraphics, DM_ORIENTATION | DM_PAPERSIZE, 9, 385, 0, 0,
         2100, 2970, 0, 0},
        {"the orientation of a user size", kDscHostGraphics, DM_ORIENTATION, 256, 0, 0, 0, 2970,
         2100, 9920, 14030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DscSetHostLibrary(c.host);
        Page(c.blockPaper, 1, 600);
        Set(SettingItem::dmPaperLength, 2970);
        Set(SettingItem::dmPaperWidth, 2100);
        Set(SettingItem::dmFields, DM_PAPERLENGTH | DM_PAPERWIDTH);
        Set(SettingItem::zdmPaperFreeSizeWidth, 0);
        Set(SettingItem::zdmPaperFreeSizeLength, 0);
        CallerDevmode caller;
        caller.dm.dmFields = c.fields;
        caller.dm.dmOrientation = 2;
        caller.dm.dmPaperSize = static_cast<SHORT>(c.paper);
        caller.dm.dmPaperLength = static_cast<SHORT>(c.length);
        caller.dm.dmPaperWidth = static_cast<SHORT>(c.width);
        Merge(caller);
        EXPECT_EQ(Get(SettingItem::dmPaperLength), c.lengthAfter);
        EXPECT_EQ(Get(SettingItem::dmPaperWidth), c.widthAfter);
        EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeLength), c.freeLength);
        EXPECT_EQ(Get(SettingItem::zdmPaperFreeSizeWidth), c.freeWidth);
    }
}

// The orientation alone turns a listed paper's size, not a user size.
TEST_F(PublicFields, OrientationAloneTurnsAStandardPaper) {
    struct Case {
        LONG_PTR paper;
        DWORD blockFields;
        LONG_PTR length, width;
    } cases[] = {
        {9, DM_PAPERSIZE, 2100, 2970},
        {256, DM_PAPERLENGTH | DM_PAPERWIDTH, 1000, 500},
        {9, DM_PAPERLENGTH | DM_PAPERWIDTH, 1000, 500},
        {385, DM_PAPERSIZE, 1000, 500},
    };
    for (const Case& c : cases) {
        Page(c.paper, 1, 600);
        Set(SettingItem::dmPaperLength, 1000);
        Set(SettingItem::dmPaperWidth, 500);
        Set(SettingItem::dmFields, c.blockFields);
        CallerDevmode caller;
        caller.dm.dmFields = DM_ORIENTATION;
        caller.dm.dmOrientation = 2;
        Merge(caller);
        EXPECT_EQ(Get(SettingItem::dmOrientation), 2);
        EXPECT_EQ(Get(SettingItem::dmPaperLength), c.length) << c.paper;
        EXPECT_EQ(Get(SettingItem::dmPaperWidth), c.width) << c.paper;
    }
}

TEST_F(PublicFields, MergeOfFormNames) {
    const std::u16string unterminated(CCHFORMNAME, u'X');
    struct Case {
        std::u16string caller, block, expected;
        bool flag;
    } cases[] = {
        {u"Letter", u"A4", u"Letter", true},
        {u"Letter", u"", u"", false}, // dropped at a block without a name
        {u"", u"A4", u"", false},
        {unterminated, u"A4", std::u16string(CCHFORMNAME - 1, u'X'), true},
    };
    for (const Case& c : cases) {
        StgSetItemText(ctx, StgFindItem(ctx, SettingItem::dmFormName), c.block.c_str());
        Set(SettingItem::dmFields, 0);
        CallerDevmode caller;
        caller.dm.dmFields = DM_FORMNAME;
        std::memcpy(caller.dm.dmFormName, c.caller.data(),
                    std::min<size_t>(c.caller.size(), CCHFORMNAME) * sizeof(WCHAR));
        Merge(caller);
        EXPECT_EQ(FormName(ctx), c.expected);
        EXPECT_EQ((Fields() & DM_FORMNAME) != 0, c.flag);
        // The block's field keeps its terminator.
        const BYTE* stored = StgItemStorage(ctx, StgFindItem(ctx, SettingItem::dmFormName));
        EXPECT_EQ(stored[2 * CCHFORMNAME - 2] | stored[2 * CCHFORMNAME - 1], 0);
    }
}

// A device mode shorter than the public size gives only the fields that
// lie in it; nothing beyond dmSize is read (the buffer ends there).
TEST_F(PublicFields, ShortDeviceModes) {
    struct Field {
        SettingItem item;
        DWORD end; // offset after the field
        LONG_PTR caller, builtIn;
    } fields[] = {
        {SettingItem::dmOrientation, 78, 2, 1},      {SettingItem::dmPaperSize, 80, 8, 9},
        {SettingItem::dmCopies, 88, 3, 1},           {SettingItem::dmDefaultSource, 90, 3, 7},
        {SettingItem::dmPrintQuality, 92, 300, 600}, {SettingItem::dmColor, 94, 1, 2},
        {SettingItem::dmDuplex, 96, 2, 1},           {SettingItem::dmTTOption, 100, 2, 3},
        {SettingItem::dmICMMethod, 192, 2, 1},       {SettingItem::dmICMIntent, 196, 2, 1},
        {SettingItem::dmMediaType, 200, 2, 1},       {SettingItem::dmDitherType, 204, 10, 1},
    };
    for (WORD size : {WORD{72}, WORD{76}, WORD{80}, WORD{90}, WORD{101}, WORD{166}, WORD{188},
                      WORD{200}, WORD{212}, WORD{220}, WORD{1236}}) {
        StgApplyPublicFieldDefaults(nullptr, ctx);
        // The grey sample takes monochrome only: the block starts in colour
        // so that the caller's monochrome shows.
        Set(SettingItem::dmColor, 2);
        CallerDevmode caller;
        caller.dm.dmSize = size;
        caller.dm.dmFields = 0xFFFFFFFF & ~DM_FORMNAME;
        caller.dm.dmOrientation = 2;
        caller.dm.dmPaperSize = 8;
        caller.dm.dmCopies = 3;
        caller.dm.dmDefaultSource = 3;
        caller.dm.dmPrintQuality = 300;
        caller.dm.dmColor = 1;
        caller.dm.dmDuplex = 2;
        caller.dm.dmTTOption = 2;
        caller.dm.dmICMMethod = 2;
        caller.dm.dmICMIntent = 2;
        caller.dm.dmMediaType = 2;
        caller.dm.dmDitherType = 10;
        std::vector<BYTE> bytes = caller.Bytes();
        bytes.resize(std::min<size_t>(size, sizeof(DEVMODEW)));
        StgMergePublicFields(nullptr, bytes.data(), ctx);
        for (const Field& field : fields) {
            const LONG_PTR expected = field.end <= size ? field.caller : field.builtIn;
            EXPECT_EQ(Get(field.item), expected) << "dmSize " << size << " item " << field.item;
        }
    }
}

// Nothing of the private part, and no access byte, comes from the caller.
TEST_F(PublicFields, PrivateBytesNeverTaken) {
    std::vector<BYTE> caller(StgDevmodeSize, 0xFF);
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = StgPrivateDevmodeSize;
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    dm.dmOrientation = 2;
    dm.dmCopies = 2;
    std::memcpy(caller.data(), &dm, sizeof dm);
    const auto before = std::make_unique<SettingsBlock>(f->block);
    StgMergePublicFields(nullptr, caller.data(), ctx);
    EXPECT_EQ(Get(SettingItem::dmOrientation), 2);
    for (DWORD at : {DWORD{852}, DWORD{853}, DWORD{854}, DWORD{855}, DWORD{1178}}) {
        EXPECT_EQ(f->block.bytes[at], before->bytes[at]) << at;
    }
    for (DWORD at = kDevmodeEnvironmentOffset; at < StgDevmodeSize; ++at) {
        EXPECT_EQ(f->block.bytes[at], before->bytes[at]) << at;
    }
}

// A page too long for 1200 dpi brings the quality down, except on the
// settings-file road.
TEST_F(PublicFields, PrintQualityFollowsThePageLimit) {
    struct Case {
        LONG length;
        DWORD mergeFlags;
        LONG_PTR quality;
    } cases[] = {
        {14031, 0, 1200},
        {30709, 0, 600},
        {30709, 0x10000000, 1200},
    };
    Set(SettingItem::zdmLoadShare, 16); // load share: the 30708-dot limit
    for (const Case& c : cases) {
        Set(SettingItem::zdmPrintFreeSizeWidth, 9921);
        Set(SettingItem::zdmPrintFreeSizeLength, c.length);
        Set(SettingItem::zdmOutPaperSize, 448);
        f->work.mergeFlags = c.mergeFlags;
        CallerDevmode caller;
        caller.dm.dmFields = DM_PRINTQUALITY;
        caller.dm.dmPrintQuality = 1200;
        Merge(caller);
        EXPECT_EQ(Get(SettingItem::dmPrintQuality), c.quality) << c.length << " " << c.mergeFlags;
        EXPECT_NE(Fields() & DM_PRINTQUALITY, 0u);
    }
}

// An unknown quality goes to the modules first; their answer stands.
TEST_F(PublicFields, ModulesAnswerAnUnknownQuality) {
    FmSetModuleEventHook([](SettingContext*, DWORD event, void* argument) -> BOOL {
        if (event == kEventPrintQualityUnknown) {
            static_cast<StgPrintQualityEvent*>(argument)->value = 300;
        }
        return TRUE;
    });
    CallerDevmode caller;
    caller.dm.dmFields = DM_PRINTQUALITY;
    caller.dm.dmPrintQuality = 999;
    Merge(caller);
    EXPECT_EQ(Get(SettingItem::dmPrintQuality), 300);
}

TEST_F(PublicFields, DuplexFollowsTheDuplexItems) {
    struct Case {
        LONG_PTR duplexOn, customFunc0, duplexBefore, duplexType, orientation;
        LONG_PTR duplex;
    } cases[] = {
        {0, 0, 3, 17, 1, 1}, {1, 0, 1, 0, 1, 1},  {1, 0, 1, 17, 1, 3}, {1, 0, 1, 17, 2, 2},
        {1, 0, 1, 1, 1, 3},  {1, 0, 1, 20, 2, 2}, {1, 0, 1, 2, 1, 2},  {1, 0, 1, 19, 2, 3},
        {1, 1, 1, 17, 1, 1}, {1, 1, 2, 17, 1, 3},
    };
    for (const Case& c : cases) {
        Set(SettingItem::zdmFuncSelectDuplex, c.duplexOn);
        Set(SettingItem::wdmCustomFunc0, c.customFunc0);
        Set(SettingItem::dmDuplex, c.duplexBefore);
        Set(SettingItem::zdmDuplexType, c.duplexType);
        Set(SettingItem::dmOrientation, c.orientation);
        StgSyncPublicDuplex(nullptr, ctx);
        EXPECT_EQ(Get(SettingItem::dmDuplex), c.duplex)
            << c.duplexOn << c.customFunc0 << " type " << c.duplexType << " orientation "
            << c.orientation;
    }
}

// Public fields and items in both directions.
TEST_F(PublicFields, ExchangeWithTheItems) {
    Set(SettingItem::zdmMediaType, 263);
    StgSyncPublicMediaType(nullptr, ctx);
    EXPECT_EQ(Get(SettingItem::dmMediaType), 263);

    Set(SettingItem::dmPrintQuality, 1200);
    StgSyncResolutionFromQuality(nullptr, ctx);
    EXPECT_EQ(Get(SettingItem::dmYResolution), 1200);
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionW), 1200);
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionH), 1200);
    EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), 18);

    Set(SettingItem::zdmDstResolutionW, 300);
    StgSyncQualityFromResolution(nullptr, ctx);
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionH), 300);
    EXPECT_EQ(Get(SettingItem::dmPrintQuality), 300);
    EXPECT_EQ(Get(SettingItem::dmYResolution), 300);
}

TEST_F(PublicFields, BalanceMacroFollowsTheQuality) {
    struct Case {
        DWORD quality;
        LONG_PTR locked, userMacro, macro;
    } cases[] = {
        {200, 0, 0, 17},  {300, 0, 0, 17}, {400, 0, 0, 17}, {600, 0, 0, 17},
        {1200, 0, 0, 18}, {150, 0, 0, 18}, {600, 1, 0, 5},  {600, 0, 1, 5},
    };
    for (const Case& c : cases) {
        Set(SettingItem::zdmBalanceMacro, 5);
        Set(SettingItem::zdmLock000InfoBitResolution, c.locked);
        Set(SettingItem::zdmUseUserMacro, c.userMacro);
        StgSetBalanceMacroFromQuality(c.quality, ctx);
        EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), c.macro)
            << c.quality << c.locked << c.userMacro;
    }
}

} // namespace

} // namespace public_devmode_test
