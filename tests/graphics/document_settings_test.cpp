// The settings of a document: what survives its preparation, the paper
// sets, and what a device reset carries from the old device record's
// settings to the new one.
#include "context/context_open.h"
#include "graphics/gr_document_settings.h"
#include "platform/kernel/errors.h"
#include "tests/graphics/graphics_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace document_settings_test {

namespace {

constexpr SettingItem kUserCode = SettingItem::zdmUserCode, kOwner = SettingItem::zdmOwnerName,
                      kAuthUser = SettingItem::wdmAuthenticationUserName;
constexpr SettingItem kCopies = SettingItem::dmCopies, kNup = SettingItem::zdmFuncSelectNup,
                      kImagePrint = SettingItem::zdmImagePrint;
constexpr SettingItem kSort = SettingItem::zdmFuncSelectSort,
                      kOutPaper = SettingItem::zdmOutPaperSize,
                      kScale = SettingItem::zdmFuncSelectScale,
                      kScaleType = SettingItem::zdmScaleType,
                      kPreviewFlag = SettingItem::zdmFunc2SelectPreviewFlag,
                      kTelLine = SettingItem::zdmTelLine;

class DocumentSettingsTest : public GraphicsTest {
  protected:
    // EXPECT is used because ASSERT cannot return from a function with a result. Callers test for
    // null themselves and must release the context with StgFreeContext.
    SettingContext* Open() {
        SettingContext* c =
            StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Reads the storage as text up to its terminator. An item without storage gives a marker that
    // matches no expected text, so the comparison fails instead of reading through null.
    static std::string Text(SettingContext* c, SettingItem id) {
        ItemRecord* r = StgFindItem(c, id);
        const BYTE* storage = StgItemStorage(c, r);
        return storage != nullptr ? reinterpret_cast<const char*>(storage) : "<no item>";
    }
    // StgWriteRaw gets an address and no length, so the buffer has the item's full size and is
    // zero behind the text. The text must be shorter than the item, or the copy would run past the
    // buffer and leave no terminator.
    static void SetText(SettingContext* c, SettingItem id, const char* text) {
        ItemRecord* r = StgFindItem(c, id);
        std::string value(StgDescriptorSize(StgItemDescriptor(r)), '\0');
        std::memcpy(value.data(), text, std::strlen(text));
        StgWriteRaw(c, r, reinterpret_cast<LONG_PTR>(value.data()));
    }
    // Reads an item from a bare device mode by copying the bytes into a fixture context. The
    // vector must hold at least StgDevmodeSize bytes.
    static LONG_PTR Field(const std::vector<BYTE>& dm, SettingItem id) {
        ItemFixture f;
        std::memcpy(f.block.bytes, dm.data(), StgDevmodeSize);
        return StgGetItem(&f.ctx, id);
    }
};

TEST_F(DocumentSettingsTest, PreparationKeepsWhatTheApplicationSet) {
    SettingContext* ctx = Open();
    ASSERT_NE(ctx, nullptr);
    // The input asks for sorting in the private item while its public part does not claim
    // DM_COLLATE, so the two halves disagree on purpose.
    std::vector<BYTE> dm = Devmode({{kSort, 1}});
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    devmode->dmFields &= ~DM_COLLATE;
    SetText(ctx, kUserCode, "APP1");
    SetText(ctx, kOwner, "Someone");
    StgSetItem(ctx, kTelLine, 3);
    ASSERT_TRUE(GrPrepareDocSettings(ctx, devmode, 0x20008, printer, 1));
    EXPECT_EQ(Text(ctx, kUserCode), "APP1");
    EXPECT_EQ(Text(ctx, kOwner), "Someone");
    EXPECT_EQ(StgGetItem(ctx, kTelLine), 3);
    // The sample offers sorting: the merge gives the context's device mode
    // DM_COLLATE with the sort the application chose.
    EXPECT_EQ(StgGetItem(ctx, kSort), 1);
    EXPECT_EQ(StgGetItem(ctx, kPreviewFlag), 1);

    // The rule itself, on the context's device mode: without DM_COLLATE
    // sorting goes off; with it, the collation decides.
    auto* own = reinterpret_cast<DEVMODEW*>(ctx->settings->bytes);
    own->dmFields &= ~DM_COLLATE;
    GrApplyDocPaperSettings(ctx);
    EXPECT_EQ(StgGetItem(ctx, kSort), 0);
    own->dmFields |= DM_COLLATE;
    own->dmCollate = 1;
    GrApplyDocPaperSettings(ctx);
    EXPECT_EQ(StgGetItem(ctx, kSort), 1);
    // With DM_COLLATE present, a dmCollate of 1 turns sorting on, but 0 does not turn it off: the
    // 1 set by the step before stays.
    own->dmCollate = 0;
    GrApplyDocPaperSettings(ctx);
    EXPECT_EQ(StgGetItem(ctx, kSort), 1); // unchanged
    StgFreeContext(ctx, kCloseFreeNow);
}

// Set 1 holds the output paper, the scale selection and the scale type. All three are changed
// between saving and restoring, so a member left out of the set would keep its changed value.
TEST_F(DocumentSettingsTest, PaperSets) {
    SettingContext* ctx = Open();
    ASSERT_NE(ctx, nullptr);
    StgSetItem(ctx, kOutPaper, 1025);
    StgSetItem(ctx, kScale, 0);
    StgSetItem(ctx, kScaleType, 1);
    EXPECT_EQ(GrIsPaperSet1Saved(ctx), 0u);
    GrSavePaperSet1(ctx, TRUE);
    EXPECT_EQ(GrIsPaperSet1Saved(ctx), 1u);
    StgSetItem(ctx, kOutPaper, 9);
    StgSetItem(ctx, kScale, 1);
    StgSetItem(ctx, kScaleType, 2);
    GrRestorePaperSet1(ctx);
    EXPECT_EQ(StgGetItem(ctx, kOutPaper), 1025);
    EXPECT_EQ(StgGetItem(ctx, kScale), 0);
    EXPECT_EQ(StgGetItem(ctx, kScaleType), 1);
    // FALSE withdraws the saved mark. The restore after it must leave the 9 alone, although 1025
    // was saved earlier.
    GrSavePaperSet1(ctx, FALSE);
    StgSetItem(ctx, kOutPaper, 9);
    GrRestorePaperSet1(ctx); // not saved: nothing
    EXPECT_EQ(StgGetItem(ctx, kOutPaper), 9);
    EXPECT_EQ(GrIsPaperSet2Saved(ctx), 0u);

    // An output paper outside 1024 to 1028: neither rule does anything.
    StgSetItem(ctx, kOutPaper, 1000);
    // Set 1 was marked as not saved above, so the zeros below also show that neither rule saved a
    // set on its way.
    GrApplyPaperFitRule(ctx);
    GrApplyPaperZoomRule(ctx);
    EXPECT_EQ(StgGetItem(ctx, kOutPaper), 1000);
    EXPECT_EQ(GrIsPaperSet1Saved(ctx), 0u);
    EXPECT_EQ(GrIsPaperSet2Saved(ctx), 0u);
    StgFreeContext(ctx, kCloseFreeNow);
}

TEST_F(DocumentSettingsTest, AResetKeepsTheOldSettingsButThePageLevelOnes) {
    // Each item differs between the two device modes, so the value found afterwards tells which
    // side it came from.
    std::vector<BYTE> oldDm = Devmode({{kCopies, 5}, {kNup, 1}, {kImagePrint, 0}});
    std::vector<BYTE> newDm = Devmode({{kCopies, 2}, {kNup, 0}, {kImagePrint, 1}});
    auto* o = reinterpret_cast<DEVMODEW*>(oldDm.data());
    auto* n = reinterpret_cast<DEVMODEW*>(newDm.data());
    ASSERT_EQ(o->dmSize + o->dmDriverExtra, StgDevmodeSize);
    ASSERT_TRUE(GrSameDevmodeClass(o, n));
    // The result is written into the new device mode: copies stay 2 and not 5, image print stays
    // 1, and the page layout item goes from 0 to the old 1.
    ASSERT_TRUE(GrCarryResetDevmode(o, n));
    EXPECT_EQ(Field(newDm, kCopies), 2);     // page level: the new value
    EXPECT_EQ(Field(newDm, kImagePrint), 1); // page level: the new value
    EXPECT_EQ(Field(newDm, kNup), 1);        // the document's: the old value
}

TEST_F(DocumentSettingsTest, AResetOfAnotherClassOrAShortCopyCarriesNothing) {
    std::vector<BYTE> oldDm = Devmode({{kNup, 1}});
    std::vector<BYTE> newDm = Devmode({{kNup, 0}});
    auto* o = reinterpret_cast<DEVMODEW*>(oldDm.data());
    auto* n = reinterpret_cast<DEVMODEW*>(newDm.data());
    // Picks the other of the two colour values, so the classes differ whatever colour the sample
    // device mode starts with.
    n->dmColor = static_cast<SHORT>(o->dmColor == 1 ? 2 : 1);
    const std::vector<BYTE> before = newDm;
    EXPECT_FALSE(GrSameDevmodeClass(o, n));
    EXPECT_FALSE(GrCarryResetDevmode(o, n));
    EXPECT_EQ(newDm, before);
    // A copy of the public part only.
    n->dmColor = o->dmColor;
    n->dmDriverExtra = 0;
    const std::vector<BYTE> publicOnly = newDm;
    EXPECT_FALSE(GrCarryResetDevmode(o, n));
    EXPECT_EQ(newDm, publicOnly);
    EXPECT_FALSE(GrCarryResetDevmode(nullptr, n));
}

TEST_F(DocumentSettingsTest, TheJobIdentityMovesToTheNewContext) {
    SettingContext* oldCtx = Open();
    SettingContext* newCtx = Open();
    ASSERT_NE(oldCtx, nullptr);
    ASSERT_NE(newCtx, nullptr);
    SetText(oldCtx, kUserCode, "U77");
    SetText(oldCtx, kAuthUser, "alice");
    StgSetItem(oldCtx, kTelLine, 2);
    // The target comes first here, while GrCarryResetDevmode and DrvResetPDEV take the old side
    // first. Swapped arguments would compile and overwrite the old job's identity.
    GrCarryJobIdentity(newCtx, oldCtx);
    EXPECT_EQ(Text(newCtx, kUserCode), "U77");
    EXPECT_EQ(Text(newCtx, kAuthUser), "alice");
    EXPECT_EQ(StgGetItem(newCtx, kTelLine), 2);
    StgFreeContext(oldCtx, kCloseFreeNow);
    StgFreeContext(newCtx, kCloseFreeNow);
}

// Shared between Capture and the test, as the write function has no other way to hand its bytes
// over. It must be cleared before use.
std::vector<BYTE> gWritten;

// Takes the place of the channel's write function. It appends, so several packets add up in order,
// and it reports the whole length as written.
BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
    const auto* b = static_cast<const BYTE*>(bytes);
    gWritten.insert(gWritten.end(), b, b + length);
    *written = length;
    return TRUE;
}

TEST_F(DocumentSettingsTest, AResetMidDocumentCarriesTheDocumentOver) {
    std::vector<BYTE> oldDm = Devmode({{kNup, 1}});
    std::vector<BYTE> newDm = Devmode({{kNup, 0}});
    Enabled o = Enable(&oldDm);
    Enabled n = Enable(&newDm);
    ASSERT_NE(o.pdev, nullptr);
    ASSERT_NE(n.pdev, nullptr);
    Pdev* oldPdev = o.pdev;
    Pdev* newPdev = n.pdev;

    // Without an open document nothing moves.
    oldPdev->pageCount = 3;
    // The call succeeds even though there is no open document: the count of 3 stays behind and the
    // new record is not marked as continued.
    EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
    EXPECT_EQ(newPdev->pageCount, 0);
    EXPECT_EQ(newPdev->flags & kPdevContinued, 0u);

    // Between pages 3 and 4 of a document.
    gWritten.clear();
    oldPdev->flags |= kPdevDocOpen;
    oldPdev->jobId = 17;
    // The address of gWritten gives both handles a value other than null, which can be compared
    // after the reset. They must be cleared again before the records are disabled.
    oldPdev->channel.moduleInstance = reinterpret_cast<HMODULE>(&gWritten);
    oldPdev->channel.moduleHandle = reinterpret_cast<HANDLE>(&gWritten);
    oldPdev->channel.write = Capture;
    // Static storage that the record does not own, which is why the pointer is set to null before
    // the old record is disabled. The length of 6 leaves out the terminator.
    static char jobName[] = "Report";
    oldPdev->jobName = jobName;
    oldPdev->jobNameLength = 6;
    oldPdev->takeOver = 1;
    oldPdev->passThrough = 1;
    oldPdev->printMethod = 4;
    // Leaves a record waiting in the old channel. The reset has to send it before the new record
    // takes over, or the output of pages already drawn would be lost or come out of order.
    BYTE* record = GrReserveRecord(&oldPdev->channel, 8);
    ASSERT_NE(record, nullptr);
    std::memset(record, 0xAB, 8);
    newPdev->imagePrint = 1;
    SetText(oldPdev->context, kUserCode, "U42");
    ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
    EXPECT_EQ(newPdev->pageCount, 3);
    EXPECT_EQ(newPdev->jobId, 17u);
    EXPECT_NE(newPdev->flags & kPdevDocOpen, 0u);
    EXPECT_NE(newPdev->flags & kPdevContinued, 0u);
    // Both sides carry the mark, so the old record can also tell that its document went on
    // elsewhere.
    EXPECT_NE(oldPdev->flags & kPdevContinued, 0u);
    EXPECT_EQ(newPdev->channel.write, Capture);
    EXPECT_EQ(newPdev->channel.moduleHandle, oldPdev->channel.moduleHandle);
    ASSERT_NE(newPdev->jobName, nullptr);
    EXPECT_NE(newPdev->jobName, oldPdev->jobName); // its own copy
    EXPECT_EQ(std::string(newPdev->jobName, 6), "Report");
    EXPECT_EQ(Text(newPdev->context, kUserCode), "U42");
    EXPECT_EQ(newPdev->passThrough, 1);
    EXPECT_EQ(newPdev->printMethod, 4u);
    // At least 16 bytes for a record of 8: the packet puts its own data, starting with the packet
    // kind, in front of the records.
    ASSERT_GE(gWritten.size(), 16u); // the old records went out first
    EXPECT_EQ(gWritten[0], kPacketRecords);
    EXPECT_EQ(
        Field(std::vector<BYTE>(reinterpret_cast<BYTE*>(newPdev->devmodeCopy),
                                reinterpret_cast<BYTE*>(newPdev->devmodeCopy) + StgDevmodeSize),
              kNup),
        1);

    // After the reset both records refer to the same write function and handles, and the old one
    // to the static name. All of this is removed first, so that disabling the records does not try
    // to release it.
    oldPdev->jobName = nullptr;
    oldPdev->channel = {};
    // The assignment before this also cleared the channel's pointer to its record, which is set
    // again for DrvDisablePDEV.
    oldPdev->channel.pdev = oldPdev;
    newPdev->channel.moduleInstance = nullptr;
    newPdev->channel.write = nullptr;
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(oldPdev));
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(newPdev));
    EXPECT_FALSE(DrvResetPDEV(nullptr, nullptr));
}

} // namespace

} // namespace document_settings_test
