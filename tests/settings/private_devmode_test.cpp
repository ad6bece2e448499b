// The private device mode: its pinned layout, the stamp, the identity tests
// and version relation on fixture device modes, and the copies between
// device-mode sizes, which never leave the buffers their headers describe
// (the conversion steps: tests/description/devmode_convert_test.cpp).
#include "description/devmode_convert.h"
#include "settings/private_devmode.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"
#include "tests/settings/devmode_buffer.h"
#include "tests/settings/item_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace private_devmode_test {

namespace {

using zelp::test::DevmodeBuffer;
using zelp::test::DriverDevmode;
using zelp::test::SetHeader;

// Ties three descriptions of one byte layout together: the struct, the offset constants and the
// item table. Moving a field in one of them alone breaks this test.
TEST(PrivateDevmodeLayout, OffsetsAndSizesArePinned) {
    EXPECT_EQ(sizeof(PrivateDevmode), 1016u);
    struct Field {
        std::size_t structOffset;
        DWORD devmodeOffset;
    } fields[] = {
        {offsetof(PrivateDevmode, signature), 220},
        {offsetof(PrivateDevmode, workStack), 224},
        {offsetof(PrivateDevmode, iniFileName), 228},
        {offsetof(PrivateDevmode, cdcVersion), 244},
        {offsetof(PrivateDevmode, zpjlVersion), 260},
        {offsetof(PrivateDevmode, commonMark), 276},
        {offsetof(PrivateDevmode, commonVersion), 284},
        {offsetof(PrivateDevmode, commonMember), 285},
        {offsetof(PrivateDevmode, commonCaps), 317},
        {offsetof(PrivateDevmode, tag), 349},
        {offsetof(PrivateDevmode, privateSize), 353},
        {offsetof(PrivateDevmode, version), 357},
        {offsetof(PrivateDevmode, areaOffsets), 361},
        {offsetof(PrivateDevmode, reserved1), 367},
        {offsetof(PrivateDevmode, itemStorage), 368},
        {offsetof(PrivateDevmode, reserved2), 1188},
        {offsetof(PrivateDevmode, environment), 1218},
    };
    // The struct begins where the 220-byte public part ends, so its offsets are shifted before
    // comparing: signature at struct offset 0 is device-mode byte 220, and version at struct
    // offset 137 is byte 357.
    for (const Field& f : fields) {
        EXPECT_EQ(f.structOffset + StgPublicDevmodeSize, f.devmodeOffset);
    }
    EXPECT_EQ(kDevmodeIniNameOffset, 228u);
    EXPECT_EQ(kDevmodeCdcVersionOffset, 244u);
    EXPECT_EQ(kDevmodeZpjlVersionOffset, 260u);
    EXPECT_EQ(kDevmodeCommonMarkOffset, 276u);
    EXPECT_EQ(kDevmodeTagOffset, 349u);
    EXPECT_EQ(kDevmodePrivSizeOffset, 353u);
    EXPECT_EQ(kDevmodeVersionOffset, 357u);
    // These two count from the start of the private part, not of the device mode: 220 + 137 = 357
    // and 220 + 141 = 361. That keeps them usable when the public part is 188 bytes long.
    EXPECT_EQ(kPrivateVersionOffset, 137u);
    EXPECT_EQ(kPrivateAreaWordsOffset, 141u);
    EXPECT_EQ(kDevmodeEnvironmentOffset, EnvOffset(EnvField::MGInstalled));
    // The environment bytes close the device mode: they begin at 1218 and the last one is byte
    // 1235 of 1236.
    EXPECT_EQ(EnvOffset(EnvField::BidiFunc), StgDevmodeSize - 1);
    // The item table places its private items on the same bytes.
    auto f = MakeItemFixture();
    struct ItemPlace {
        SettingItem id;
        DWORD offset, size;
    } items[] = {
        {SettingItem::ZPD_zdmWorkStack, 224, 4}, {SettingItem::zdmIniFileName, 228, 16},
        {SettingItem::zdmiCDCVerStr, 244, 16},   {SettingItem::zdmiZPJLVerStr, 260, 16},
        {SettingItem::zdmZcomMark, 276, 8},      {SettingItem::zdmZcomVersion, 284, 1},
        {SettingItem::zdmZcomMember, 285, 32},   {SettingItem::zdmZcomCaps, 317, 32},
        {SettingItem::zdmMachineID, 368, 1},     {SettingItem::zdmPresetNo, 370, 1},
        {SettingItem::zdmDriverType, 811, 1},    {SettingItem::ZPD_zdmMGInstalled, 1218, 1},
        {SettingItem::ZPD_zdmBidiFunc, 1235, 1}};
    // Place and width are both checked, since an item with the right offset but a wrong size would
    // spill into its neighbour.
    for (const ItemPlace& p : items) {
        const ItemRecord* r = f->Item(p.id);
        ASSERT_NE(r, nullptr) << p.id;
        EXPECT_EQ(ItemFixture::BlockOffset(r), p.offset) << p.id;
        EXPECT_EQ(StgDescriptorSize(StgItemDescriptor(r)), p.size) << p.id;
    }
}

TEST(PrivateDevmodeStamp, WritesTheHeaderAndNothingElse) {
    SettingsBlock block;
    // A non-zero fill makes a stray write visible, including one that stores zeros.
    std::memset(&block, 0xAB, sizeof block);
    SetHeader(block.bytes, kSpecVersion401, 0x400, StgPublicDevmodeSize, StgPrivateDevmodeSize);
    // The snapshot has to follow SetHeader; taken earlier, it would report the header words as
    // changes made by the stamp.
    SettingsBlock before = block;
    auto f = MakeItemFixture(); // a context without a model record: the template's
    StgStampPrivateDevmode(&block, &f->ctx);
    const BYTE* dm = block.bytes;
    EXPECT_EQ(std::memcmp(dm + 220, "ZELP", 4), 0);
    EXPECT_EQ(StgReadU32(dm + 224), 0u);
    // The number is the text "priv" read as a little-endian DWORD: 0x70 'p' comes first in memory
    // and 0x76 'v' last.
    EXPECT_EQ(StgReadU32(dm + 349), 0x76697270u);
    EXPECT_EQ(std::memcmp(dm + 349, "priv", 4), 0);
    EXPECT_EQ(StgReadU32(dm + 353), 1016u);
    EXPECT_EQ(StgReadU32(dm + 357), 322u);
    EXPECT_EQ(StgReadU16(dm + 361), 0u);
    EXPECT_EQ(StgReadU16(dm + 363), 1236u);
    EXPECT_EQ(StgReadU16(dm + 365), 6500u);
    EXPECT_TRUE(StgHasAreaOffsets(dm, sizeof block));
    // Every other byte is untouched.
    std::vector<std::pair<DWORD, DWORD>> written = {{220, 8}, {349, 18}};
    // The second range is the tag, private size and version at 4 bytes each plus three 2-byte area
    // words: 12 + 6 = 18 bytes, 349 to 366. Byte 367 already has to keep its fill, as do the names
    // and version strings between 228 and 348.
    for (DWORD i = 0; i < sizeof block; ++i) {
        bool inside = false;
        for (auto [at, n] : written)
            inside |= i >= at && i < at + n;
        if (!inside) {
            ASSERT_EQ(block.bytes[i], before.bytes[i]) << i;
        }
    }
    // A stamped fixture block is the stamp's area words.
    StgStampPrivateDevmode(nullptr, nullptr);
    // Nothing is asserted for the null stamps; returning without a crash is the whole requirement.
    StgStampAreaOffsets(nullptr);
    EXPECT_FALSE(StgHasAreaOffsets(nullptr, 0));
}

TEST(PrivateDevmodeStamp, AreaWordsOtherThanTheStampAreRefused) {
    DevmodeBuffer d = DriverDevmode();
    EXPECT_TRUE(StgHasAreaOffsets(d.data(), d.size));
    // One word is spoiled at a time in a fresh device mode, so a check that skipped any of the
    // three would show. 0xFFF0 differs from each stamped value (0, 1236 and 6500).
    for (DWORD word : {kArea1OffsetWord, kArea2OffsetWord, kArea3OffsetWord}) {
        DevmodeBuffer bad = DriverDevmode();
        StgWriteU16(bad.data() + word, 0xFFF0);
        EXPECT_FALSE(StgHasAreaOffsets(bad.data(), bad.size)) << word;
        StgStampAreaOffsets(bad.data());
        EXPECT_TRUE(StgHasAreaOffsets(bad.data(), bad.size));
    }
}

// The three tests get weaker from left to right. The exact test wants the current version too, the
// layout test accepts an older or newer one, and the model test also lets the stored private size
// differ. A wrong tag, model code or variant byte fails all three.
TEST(PrivateDevmodeIdentity, TestsOnFixtureDevmodes) {
    struct Case {
        const char* what;
        void (*change)(BYTE* dm);
        BOOL exact, sameLayout, sameModel;
    } cases[] = {
        {"this driver", [](BYTE*) {}, 1, 1, 1},
        {"foreign signature tag", [](BYTE* dm) { std::memcpy(dm + 349, "oops", 4); }, 0, 0, 0},
        {"other model code", [](BYTE* dm) { dm[368] = 185; }, 0, 0, 0},
        {"variant byte 0 with variant 1", [](BYTE* dm) { dm[811] = 0; }, 0, 0, 0},
        {"private size 1020", [](BYTE* dm) { StgWriteU32(dm + 353, 1020); }, 0, 0, 1},
        {"older version", [](BYTE* dm) { StgWriteU32(dm + 357, 310); }, 0, 1, 1},
        {"newer version", [](BYTE* dm) { StgWriteU32(dm + 357, 399); }, 0, 1, 1},
        {"signature text alone does not count", [](BYTE* dm) { std::memset(dm + 224, 0, 1012); }, 0,
         0, 0},
    };
    // Each change is made to a fresh driver device mode, whose header words stay honest, so a
    // refusal comes from the identity bytes and not from the size check. The last change clears
    // bytes 224 to 1235 (224 + 1012 = 1236) and leaves only the four signature bytes of the
    // private part.
    for (const Case& c : cases) {
        DevmodeBuffer d = DriverDevmode();
        c.change(d.data());
        EXPECT_EQ(StgIsDevmodeExact(d.data(), d.size), c.exact) << c.what;
        EXPECT_EQ(StgIsDevmodeSameLayout(d.data(), d.size), c.sameLayout) << c.what;
        EXPECT_EQ(StgIsDevmodeSameModel(d.data(), d.size), c.sameModel) << c.what;
    }
    EXPECT_FALSE(StgIsDevmodeExact(nullptr, 0));
    EXPECT_FALSE(StgIsDevmodeSameLayout(nullptr, 0));
    EXPECT_FALSE(StgIsDevmodeSameModel(nullptr, 0));
    // The context argument changes nothing.
    auto f = MakeItemFixture();
    DevmodeBuffer d = DriverDevmode();
    EXPECT_TRUE(StgIsDevmodeExact(d.data(), d.size, &f->ctx));
}

TEST(PrivateDevmodeIdentity, VariantRuleByModelVariant) {
    // A hand-made model record lets the variant vary without a real model. The tag, code and
    // version slots must agree with what DriverDevmode holds, or every case would fail before the
    // variant counts.
    ModelSlot model[kModelSlotCount]{};
    model[kModelSlotDevmodeTag].number = kDevmodeTag;
    model[kModelSlotModelCode].number = 186;
    model[kModelSlotDevmodeVersion].number = 322;
    struct Case {
        std::uint64_t variant;
        BYTE byte;
        BOOL match;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 1}, {1, 0, 0}, {2, 0, 1}, {2, 7, 1}};
    // Variants 0 and 1 demand the same number in byte 811, while variant 2 matches with 0 as well
    // as with 7.
    for (const Case& c : cases) {
        model[kModelSlotModelVariant].number = c.variant;
        DevmodeBuffer d = DriverDevmode();
        d.data()[811] = c.byte;
        EXPECT_EQ(StgMatchDevmodeIdentity(d.data(), d.size, model, TRUE, TRUE), c.match)
            << c.variant << " " << int(c.byte);
    }
}

// Relation 0 is usable as it is, 1 is older and 2 is incompatible. The cases put a floor at 300:
// stored 300 against 322 gives 1 and 290 gives 2. Below the floor even a stored version newer than
// the current one gives 2, as with 260 against 250. 0xFFFFFFFF gives 0, so the numbers must be
// compared unsigned.
TEST(PrivateDevmodeVersion, RelationOfVersionNumbers) {
    struct Case {
        DWORD stored, current;
        INT relation;
    } cases[] = {{322, 322, 0}, {321, 322, 1}, {310, 322, 1},       {300, 322, 1}, {399, 322, 0},
                 {410, 322, 0}, {422, 322, 0}, {222, 322, 2},       {290, 322, 2}, {0, 322, 2},
                 {250, 260, 2}, {260, 250, 2}, {0xFFFFFFFF, 322, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(StgCompareVersionNumbers(c.stored, c.current), c.relation)
            << c.stored << " " << c.current;
    }
}

// A null device mode gives -1, which differs from 2 for one that is readable but holds no usable
// version.
TEST(PrivateDevmodeVersion, RelationOfDevmodesStaysInsideTheBuffer) {
    EXPECT_EQ(StgCompareDevmodeVersion(nullptr, 0), -1);
    struct Case {
        const char* what;
        WORD publicSize, privateSize;
        DWORD version; // written at the private offset 137 when it fits
        INT relation;
    } cases[] = {
        {"current", 220, 1016, 322, 0},
        {"older", 220, 1016, 320, 1},
        {"incompatible", 220, 1016, 250, 2},
        {"188-byte public part", 188, 1016, 321, 1},
        {"private part just holding the version", 220, 141, 321, 1},
        {"private part one byte short", 220, 140, 321, 2},
        {"public only", 220, 0, 0, 2},
    };
    for (const Case& c : cases) {
        DevmodeBuffer d(static_cast<std::size_t>(c.publicSize) + c.privateSize);
        SetHeader(d.data(), kSpecVersion401, 0x400, c.publicSize, c.privateSize);
        // The version takes private bytes 137 to 140, so 141 is the smallest private part that
        // holds it. With 140 the write would run past the buffer, and the expected relation is 2.
        if (c.privateSize >= 141) {
            // The position follows the header's public size: 188 + 137 = 325 in the short form,
            // 357 in the full one. A reader with a fixed offset of 357 would miss the version in
            // the 188-byte case.
            StgWriteU32(d.data() + c.publicSize + 137, c.version);
        }
        EXPECT_EQ(StgCompareDevmodeVersion(d.data(), d.size), c.relation) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Copies.

TEST(PrivateDevmodeCopy, SpecVersionBySize) {
    // For the sizes 188, 212 and 220 the size decides and the stored word is ignored: 220 bytes
    // marked 0x320 still count as 0x401. The unlisted size 156 keeps its stored word.
    struct Case {
        WORD size, stored, expected;
    } cases[] = {{188, 0x777, 0x320},
                 {212, 0, 0x400},
                 {220, 0x320, 0x401},
                 {156, 0x300, 0x300},
                 {1000, 0, 0}};
    for (const Case& c : cases) {
        // The buffer stays at 220 bytes for each case, so the header with 1000 claims more than is
        // held.
        DevmodeBuffer d(220);
        SetHeader(d.data(), c.stored, 0, c.size, 0);
        EXPECT_EQ(StgDevmodeSpecVersion(d.data(), d.size), c.expected) << c.size;
    }
    EXPECT_EQ(StgDevmodeSpecVersion(nullptr, 0), 0);
}

TEST(PrivateDevmodeCopy, GeneralCopyKeepsTheDestinationHeader) {
    DevmodeBuffer src = DriverDevmode();
    // A value no stamp writes, so a full copy that merely carried the source's area words over
    // would be caught below.
    StgWriteU16(src.data() + kArea2OffsetWord, 77); // restamped by the copy
    struct Case {
        const char* what;
        WORD size, extra;
        // The public and private parts are each cut to the smaller side and then added: 188 + 1016
        // = 1204, 220 + 100 = 320. The larger destination still gets 1236, because the source has
        // no more than 1016 private bytes.
        INT copied;
    } cases[] = {
        {"full", 220, 1016, 1236},
        {"188-byte public part", 188, 1016, 1204},
        {"short private part", 220, 100, 320},
        {"public only", 220, 0, 220},
        {"larger destination", 220, 1100, 1236},
    };
    for (const Case& c : cases) {
        DevmodeBuffer dst(static_cast<std::size_t>(c.size) + c.extra);
        // 0x1234 is a spec version the copy has to replace with the one belonging to the
        // destination's size. The driver version 0x0321 and both sizes have to survive.
        SetHeader(dst.data(), 0x1234, 0x0321, c.size, c.extra);
        ASSERT_EQ(StgCopyDevmode(src.data(), src.size, dst.data(), dst.size), c.copied) << c.what;
        EXPECT_EQ(dst.U16(64), StgDevmodeSpecVersion(dst.data(), dst.size)) << c.what;
        EXPECT_EQ(dst.U16(66), 0x0321) << c.what;
        EXPECT_EQ(dst.U16(68), c.size) << c.what;
        EXPECT_EQ(dst.U16(70), c.extra) << c.what;
        const DWORD priv = std::min<DWORD>(c.extra, 1016);
        // The private parts are aligned by their own starts, not by offset: source byte 220 lands
        // at 188 in the short form. The comparison stops at private byte 141, where the area words
        // begin, because the copy restamps them.
        EXPECT_EQ(std::memcmp(dst.data() + c.size, src.data() + 220, std::min<DWORD>(priv, 141)), 0)
            << c.what;
        if (priv == 1016) {
            EXPECT_EQ(dst.U16(c.size + 141), 0);
            EXPECT_EQ(dst.U16(c.size + 143), 1236) << c.what;
            EXPECT_EQ(dst.U16(c.size + 145), 6500);
            // Picks up again behind the three area words: 141 + 6 = 147 in the private part, which
            // is byte 367 of the source.
            EXPECT_EQ(std::memcmp(dst.data() + c.size + 147, src.data() + 367, 1016 - 147), 0);
        } else if (priv > 143) {
            EXPECT_EQ(dst.U16(c.size + 143), 77) << c.what;
        }
    }
}

// A refusal is -1, never 0 or a partial count. For a source of an unlisted size the stored spec
// version decides: 156 bytes are refused with 0 and taken with 0x320.
TEST(PrivateDevmodeCopy, GeneralCopyRefusals) {
    DevmodeBuffer good = DriverDevmode();
    DevmodeBuffer dst(1236);
    SetHeader(dst.data(), 0x401, 0x400, 220, 1016);
    EXPECT_EQ(StgCopyDevmode(nullptr, 0, dst.data(), dst.size), -1);
    EXPECT_EQ(StgCopyDevmode(good.data(), good.size, nullptr, 0), -1);
    struct Case {
        const char* what;
        WORD release, size;
    } cases[] = {
        {"unknown size with dmSpecVersion 0", 0, 156},
        {"212-byte source", 0x400, 212},
        {"unknown size with another dmSpecVersion", 0x401, 300},
        {"no room for the header", 0x320, 40},
    };
    for (const Case& c : cases) {
        // SetHeader writes the words up to byte 72, so the buffer needs that much even when the
        // header claims only 40.
        DevmodeBuffer src(std::max<std::size_t>(c.size, 72));
        SetHeader(src.data(), c.release, 0x400, c.size, 0);
        EXPECT_EQ(StgCopyDevmode(src.data(), src.size, dst.data(), dst.size), -1) << c.what;
    }
    // A destination whose header describes no device mode.
    DevmodeBuffer tiny(72);
    // A dmSize of 16 ends before the size words themselves, which sit at 68 and 70, so it cannot
    // be true.
    SetHeader(tiny.data(), 0x320, 0, 16, 0);
    EXPECT_EQ(StgCopyDevmode(good.data(), good.size, tiny.data(), tiny.size), -1);
    // A source of another size with dmSpecVersion 0x320 is taken.
    DevmodeBuffer old(156);
    SetHeader(old.data(), 0x320, 0x400, 156, 0);
    // The result is the smaller public size, 156 against 220, plus nothing private, since the
    // source has no private part.
    EXPECT_EQ(StgCopyDevmode(old.data(), old.size, dst.data(), dst.size), 156);
}

TEST(PrivateDevmodeCopy, InputCopyTakesOnlyAPrivatePartOfThisDriver) {
    struct Case {
        const char* what;
        WORD size, driverVersion, extra;
        INT result;
        bool privateTaken;
    } cases[] = {
        {"this driver", 220, 0x400, 1016, 1236, true},
        {"public only", 220, 0x400, 0, -1, false},
        {"other private size", 220, 0x400, 1020, -1, false},
        {"other driver version", 220, 0x350, 1016, -1, false},
        {"188-byte form: general copy", 188, 0x350, 1016, 1204, true},
        {"212-byte public part", 212, 0x400, 1016, 1228, true},
    };
    // The result and the effect are separate matters here: -1 says that the private part was not
    // taken, yet the public bytes have been copied. A 220-byte source with driver version 0x350
    // loses its private part, while the 188-byte form with the same version keeps it.
    for (const Case& c : cases) {
        DevmodeBuffer src(static_cast<std::size_t>(c.size) + c.extra);
        SetHeader(src.data(), 0, c.driverVersion, c.size, c.extra);
        src.data()[10] = 0x5A; // a public byte
        if (c.extra > 0)
            std::memset(src.data() + c.size, 0xC3, 100);
        // The destination starts as a complete driver device mode, so when the private part is
        // refused its own private bytes and area words remain in place.
        DevmodeBuffer dst = DriverDevmode();
        EXPECT_EQ(StgCopyInputDevmode(src.data(), src.size, dst.data(), dst.size), c.result)
            << c.what;
        EXPECT_EQ(dst.data()[10], 0x5A) << c.what;
        EXPECT_EQ(dst.U16(68), 220) << c.what;
        EXPECT_EQ(dst.U16(70), 1016) << c.what;
        // Source private bytes start at c.size but must arrive at 220; in the 188-byte case the
        // 0xC3 from byte 188 has to show up at byte 220.
        EXPECT_EQ(dst.data()[220] == 0xC3, c.privateTaken) << c.what;
        // The loop writes no area words into the source, so a taken private part passes this only
        // if the copy stamps them afterwards.
        EXPECT_TRUE(StgHasAreaOffsets(dst.data(), dst.size)) << c.what;
    }
    DevmodeBuffer dst = DriverDevmode();
    EXPECT_EQ(StgCopyInputDevmode(nullptr, 0, dst.data(), dst.size), -1);
}

TEST(PrivateDevmodeCopy, LimitedCopyTakesTheSmallerSizes) {
    DevmodeBuffer src = DriverDevmode();
    // A missing destination gives -1, whereas a missing or refused source below gives 0.
    EXPECT_EQ(StgCopyDevmodeLimited(src.data(), src.size, nullptr, 0, nullptr, 0), -1);
    {
        DevmodeBuffer dst(1236);
        EXPECT_EQ(StgCopyDevmodeLimited(nullptr, 0, src.data(), src.size, dst.data(), dst.size), 0);
        EXPECT_EQ(StgCopyDevmodeLimited(nullptr, 0, nullptr, 0, dst.data(), dst.size), 0);
        // A refused source copies nothing.
        DevmodeBuffer odd(300);
        SetHeader(odd.data(), 0x401, 0x400, 300, 0);
        // A 300-byte source marked 0x401 is the combination the general copy refuses too; a good
        // reference does not rescue it.
        EXPECT_EQ(
            StgCopyDevmodeLimited(odd.data(), odd.size, src.data(), src.size, dst.data(), dst.size),
            0);
    }
    {
        DevmodeBuffer dst(1236);
        // Without a reference the source's own sizes apply, so all 1236 bytes come over unchanged,
        // header included.
        EXPECT_EQ(StgCopyDevmodeLimited(src.data(), src.size, nullptr, 0, dst.data(), dst.size), 1);
        EXPECT_EQ(std::memcmp(dst.data(), src.data(), 1236), 0);
    }
    {
        // A 188-byte reference with a short private part limits both.
        DevmodeBuffer ref(188 + 200);
        SetHeader(ref.data(), 0x320, 0x350, 188, 200);
        DevmodeBuffer dst(188 + 200);
        // Each part takes the smaller size: 188 of 220 public and 200 of 1016 private bytes, 388
        // in all, which is exactly what dst holds. The header has to describe that result, so the
        // spec and driver versions are the reference's.
        EXPECT_EQ(
            StgCopyDevmodeLimited(src.data(), src.size, ref.data(), ref.size, dst.data(), dst.size),
            1);
        EXPECT_EQ(dst.U16(64), 0x320);
        EXPECT_EQ(dst.U16(66), 0x350);
        EXPECT_EQ(dst.U16(68), 188);
        EXPECT_EQ(dst.U16(70), 200);
        EXPECT_EQ(std::memcmp(dst.data() + 188, src.data() + 220, 200), 0);
    }
    {
        // A larger reference: the source's sizes.
        DevmodeBuffer ref(220 + 2000);
        SetHeader(ref.data(), 0x401, 0x500, 220, 2000);
        DevmodeBuffer dst(1236);
        EXPECT_EQ(
            StgCopyDevmodeLimited(src.data(), src.size, ref.data(), ref.size, dst.data(), dst.size),
            1);
        // The driver version is the source's 0x400 and not the reference's 0x500, and the private
        // size stays 1016 rather than 2000.
        EXPECT_EQ(dst.U16(66), 0x400);
        EXPECT_EQ(dst.U16(70), 1016);
    }
}

// Device modes as callers hand them in: each in a heap buffer of exactly
// the bytes held, whatever its header claims, given to every entry point as
// the device mode read, as the destination and as the reference.  Under the
// address sanitizer a read or write past any of them fails the test.
struct HostileCase {
    const char* what;
    std::size_t held;
    int publicSize, extra; // header words written when they fit; -1 keeps the driver's
    WORD spec;             // StgDevmodeSpecVersion
    INT relation;          // StgCompareDevmodeVersion
    BOOL identity;         // all three identity tests and the area words
    INT copyFrom;          // StgCopyDevmode from it into a full device mode
    INT copyInto;          // StgCopyDevmode from a full device mode into it
    INT input;             // StgCopyInputDevmode from it into a full device mode
    INT limitedAlone;      // StgCopyDevmodeLimited from it without a reference, into 1236 bytes
    INT limitedBy;         // StgCopyDevmodeLimited of a full device mode with it as reference
    INT convertFrom;       // StgConvertDevmode CDM_CONVERT from it into 1236 bytes
    INT convertInto;       // StgConvertDevmode CDM_CONVERT into it, with its length
};

// Starts from the driver's own bytes so that the sizes are what is wrong, not the contents. If
// more than 1236 bytes are held, the rest stays as DevmodeBuffer made it.
DevmodeBuffer HostileDevmode(const HostileCase& c) {
    DevmodeBuffer full = DriverDevmode();
    DevmodeBuffer d(c.held);
    std::memcpy(d.data(), full.data(), std::min<std::size_t>(c.held, full.size));
    // The last header word ends at byte 72. In a shorter buffer these writes would themselves run
    // past the end, so such a case keeps whatever part of the header fits.
    if (c.held >= kDevmodeHeaderEnd) {
        if (c.publicSize >= 0)
            StgWriteU16(d.data() + kDevmodeSizeOffset, static_cast<WORD>(c.publicSize));
        if (c.extra >= 0)
            StgWriteU16(d.data() + kDevmodeDriverExtraOffset, static_cast<WORD>(c.extra));
    }
    return d;
}

// The one size check every road applies names what is wrong with the sizes,
// and what they claim.
TEST(PrivateDevmodeSizes, TheCheckSaysWhatTheSizesClaim) {
    // The claim is dmSize plus dmDriverExtra, and it is reported even when refused: 40 + 1016 =
    // 1056. The sum needs more than 16 bits: 0xFFFF + 1016 = 66551, which a WORD would wrap to
    // 1015 and so make look acceptable. Holding more than the claim is no fault.
    const struct {
        const char* what;
        std::size_t held;
        int publicSize; // -1 keeps the driver's 220
        DevmodeSizeFault fault;
        DWORD claimed;
    } cases[] = {
        {"whole", 1236, -1, DevmodeSizeFault::None, 1236},
        {"more held than claimed", 1300, -1, DevmodeSizeFault::None, 1236},
        {"cut in the header words", 71, -1, DevmodeSizeFault::HeaderCut, 0},
        {"dmSize under its header", 1236, 40, DevmodeSizeFault::PublicTooSmall, 1056},
        {"dmSize 221", 1236, 221, DevmodeSizeFault::ClaimsMore, 1237},
        {"dmSize 400", 1236, 400, DevmodeSizeFault::ClaimsMore, 1416},
        {"dmSize 0xFFFF", 1236, 0xFFFF, DevmodeSizeFault::ClaimsMore, 66551},
        {"dmSize 221, all held", 1237, 221, DevmodeSizeFault::None, 1237},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DevmodeBuffer full = DriverDevmode();
        DevmodeBuffer d(c.held);
        std::memcpy(d.data(), full.data(), std::min(c.held, full.size));
        if (c.publicSize >= 0) {
            StgWriteU16(d.data() + kDevmodeSizeOffset, static_cast<WORD>(c.publicSize));
        }
        const DevmodeSizeCheck check = StgCheckDevmodeSizes(d.data(), d.size);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.claimed, c.claimed);
        // This form reduces the check to one number, 0 for any fault, so callers cannot mistake a
        // false claim for a length.
        EXPECT_EQ(StgDevmodeBytes(d.data(), d.size),
                  c.fault == DevmodeSizeFault::None ? c.claimed : 0);
        // StgClaimedDevmodeBytes gets no length and cannot tell whether the header is there, so it
        // may be called only once 72 bytes are known to be held.
        if (c.held >= kDevmodeHeaderEnd) {
            EXPECT_EQ(StgClaimedDevmodeBytes(d.data()), c.claimed);
        }
    }
    // A null pointer counts as a cut header whatever length comes with it.
    EXPECT_EQ(StgCheckDevmodeSizes(nullptr, 1236).fault, DevmodeSizeFault::HeaderCut);
    EXPECT_EQ(StgClaimedDevmodeBytes(nullptr), 0u);
}

TEST(PrivateDevmodeHostile, EveryEntryPointStaysInsideWhatIsHeld) {
    std::vector<HostileCase> cases;
    // Too short to hold the header words: nothing is read.
    for (std::size_t n : {0, 1, 2, 63, 64, 66, 68, 69, 70, 71}) {
        cases.push_back({"shorter than the header", n, -1, -1, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0});
    }
    // The first five rows claim more than is held or less than a header, and every road refuses
    // them. The others are honest but unusual. The 4220-byte one passes the identity tests, yet
    // its 4000 private bytes are not this driver's 1016, so the input copy gives -1, and it does
    // not fit into 1236 bytes when copied without a reference.
    const HostileCase more[] = {
        {"header only, claiming 1236", 72, -1, -1, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0},
        {"one byte short of its claim", 1235, -1, -1, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0},
        {"dmSize 0xFFFF", 1236, 0xFFFF, -1, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0},
        {"dmDriverExtra 0xFFFF", 1236, -1, 0xFFFF, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0},
        {"dmSize below its own header", 1236, 40, -1, 0, -1, 0, -1, -1, -1, 0, 0, 0, 0},
        {"public only", 220, 220, 0, 0x401, 2, 0, 220, 220, -1, 1, 1, 1, 1},
        {"public part up to dmFields", 72, 72, 0, 0x401, 2, 0, -1, 72, -1, 1, 1, 0, 1},
        {"private part without the version", 340, 220, 120, 0x401, 2, 0, 340, 340, -1, 1, 1, 1, 1},
        {"this driver", 1236, -1, -1, 0x401, 0, 1, 1236, 1236, 1236, 1, 1, 1, 1},
        {"honest and large", 4220, 220, 4000, 0x401, 0, 1, 1236, 1236, -1, 0, 1, 1, 1},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    // The 72-byte public part keeps its stored spec version (0x401), which
    // the general copy refuses as a source of that size.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " (" << c.held << " bytes)");
        // Only read from in the blocks below. Each block makes its own destinations, so one call's
        // writes cannot influence the next expectation.
        DevmodeBuffer d = HostileDevmode(c);
        EXPECT_EQ(StgDevmodeSpecVersion(d.data(), d.size), c.spec);
        EXPECT_EQ(StgCompareDevmodeVersion(d.data(), d.size), c.relation);
        EXPECT_EQ(StgIsDevmodeExact(d.data(), d.size), c.identity);
        EXPECT_EQ(StgIsDevmodeSameLayout(d.data(), d.size), c.identity);
        EXPECT_EQ(StgIsDevmodeSameModel(d.data(), d.size), c.identity);
        EXPECT_EQ(StgHasAreaOffsets(d.data(), d.size), c.identity);
        {
            DevmodeBuffer full = DriverDevmode();
            EXPECT_EQ(StgCopyDevmode(d.data(), d.size, full.data(), full.size), c.copyFrom);
        }
        {
            DevmodeBuffer full = DriverDevmode();
            // Now the false header belongs to the destination. The copy takes its limits from
            // there, so it has to check them against into.size before writing.
            DevmodeBuffer into = HostileDevmode(c);
            EXPECT_EQ(StgCopyDevmode(full.data(), full.size, into.data(), into.size), c.copyInto);
        }
        {
            DevmodeBuffer full = DriverDevmode();
            EXPECT_EQ(StgCopyInputDevmode(d.data(), d.size, full.data(), full.size), c.input);
        }
        {
            DevmodeBuffer dst(StgDevmodeSize);
            // The fill proves that a refused copy leaves the destination alone, rather than
            // failing halfway.
            std::memset(dst.data(), 0xEE, dst.size);
            const INT r = StgCopyDevmodeLimited(d.data(), d.size, nullptr, 0, dst.data(), dst.size);
            EXPECT_EQ(r, c.limitedAlone);
            if (r == 0) {
                for (std::size_t i = 0; i < dst.size; ++i)
                    ASSERT_EQ(dst.data()[i], 0xEE) << "byte " << i << " written";
            }
            // As the source with a reference of this driver.
            DevmodeBuffer ref = DriverDevmode();
            // The driver's reference caps both parts at 220 + 1016, so the 4220-byte source
            // succeeds here although it was too large alone. The 72-byte source goes the other
            // way, because the general copy refuses it.
            EXPECT_EQ(
                StgCopyDevmodeLimited(d.data(), d.size, ref.data(), ref.size, dst.data(), dst.size),
                c.copyFrom > 0 ? 1 : 0);
        }
        {
            DevmodeBuffer full = DriverDevmode();
            DevmodeBuffer dst(StgDevmodeSize);
            EXPECT_EQ(StgCopyDevmodeLimited(full.data(), full.size, d.data(), d.size, dst.data(),
                                            dst.size),
                      c.limitedBy);
            // A destination too small for the limited sizes takes nothing.
            DevmodeBuffer small(StgPublicDevmodeSize);
            // With 220 bytes of room only a reference without a private part can succeed: 220 + 0
            // or 72 + 0. The reference with 120 private bytes would need 340.
            EXPECT_EQ(StgCopyDevmodeLimited(full.data(), full.size, d.data(), d.size, small.data(),
                                            small.size),
                      c.limitedBy != 0 && c.extra == 0 ? 1 : 0);
        }
        {
            DevmodeBuffer out = DriverDevmode();
            LONG needed = static_cast<LONG>(out.size);
            // Cleared first, so that the error code checked below must come from this call.
            SetLastError(0);
            const INT r =
                StgConvertDevmode(u"P", d.data(), d.size, out.data(), &needed, CDM_CONVERT);
            EXPECT_EQ(r, c.convertFrom);
            if (r == 0) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            }
            DevmodeBuffer out351(kConvert351Size);
            // The length is passed in and out through the same variable, so it is set again before
            // each conversion.
            needed = kConvert351Size;
            EXPECT_EQ(
                StgConvertDevmode(u"P", d.data(), d.size, out351.data(), &needed, CDM_CONVERT351),
                c.convertFrom);
        }
        {
            DevmodeBuffer full = DriverDevmode();
            // CDM_CONVERT relies on the header already in the output buffer, so a false one there
            // must make the call fail even though the source is good.
            DevmodeBuffer into = HostileDevmode(c);
            LONG needed = static_cast<LONG>(into.size);
            EXPECT_EQ(
                StgConvertDevmode(u"P", full.data(), full.size, into.data(), &needed, CDM_CONVERT),
                c.convertInto);
        }
    }
}

TEST(PrivateDevmodeHostile, UpgradeReadsOnlyAnHonestVersion) {
    auto f = MakeItemFixture();
    // The version in the context's block is the witness: a refused upgrade must leave it as it
    // was.
    const DWORD stamped = StgReadU32(f->block.bytes + kDevmodeVersionOffset);
    // The version occupies bytes 357 to 360. 357 held bytes end just before it and 360 cut off its
    // last byte, while the header claims 1236 in both cases.
    for (std::size_t held : {0, 40, 71, 72, 357, 360}) {
        DevmodeBuffer d(held);
        if (held >= kDevmodeHeaderEnd)
            SetHeader(d.data(), 0x401, 0x400, 220, 1016); // claims more than is held
        EXPECT_FALSE(StgUpgradeDevmode(d.data(), d.size, &f->ctx)) << held;
        EXPECT_EQ(StgReadU32(f->block.bytes + kDevmodeVersionOffset), stamped) << held;
    }
}

TEST(PrivateDevmodeConvertMode, ConvertDevmodeModes) {
    DevmodeBuffer in = DriverDevmode();
    LONG needed = 0;
    SetLastError(0);
    // Without a length there is nothing to check the output against, so the call fails as an
    // invalid parameter.
    EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, nullptr, nullptr, CDM_CONVERT), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The 188-byte public form.
    {
        DevmodeBuffer out(1203);
        // One byte less than the 188 + 1016 = 1204 that this form needs. The call must fail and
        // report the full size through needed.
        needed = 1203;
        SetLastError(0);
        EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, out.data(), &needed, CDM_CONVERT351),
                  0);
        EXPECT_EQ(needed, 1204);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        needed = 5000;
        // A null output is a size query: the result is 0 even though 5000 would be ample, and
        // needed is lowered to 1204.
        EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, nullptr, &needed, CDM_CONVERT351), 0);
        EXPECT_EQ(needed, 1204);
    }
    {
        DevmodeBuffer out(1204);
        needed = 1204;
        EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, out.data(), &needed, CDM_CONVERT351),
                  1);
        EXPECT_EQ(needed, 1204);
        EXPECT_EQ(out.U16(64), 0x320);
        EXPECT_EQ(out.U16(66), 0x350);
        EXPECT_EQ(out.U16(68), 188);
        EXPECT_EQ(out.U16(70), 1016);
        // Compared from 72 on because the header words before it are rewritten for the older form.
        EXPECT_EQ(std::memcmp(out.data() + 72, in.data() + 72, 188 - 72), 0);
        EXPECT_EQ(std::memcmp(out.data() + 188, "ZELP", 4), 0);
        EXPECT_EQ(out.U16(188 + 141), 0);
        EXPECT_EQ(out.U16(188 + 143), 1236);
        EXPECT_EQ(out.U16(188 + 145), 6500);
        EXPECT_EQ(std::memcmp(out.data() + 188, in.data() + 220, 1016), 0);
        // ... and back into a full device mode.
        DevmodeBuffer back(1236);
        // This mode works from the header in the output buffer, so it must be set before the call.
        // The CDM_CONVERT351 output above needed none.
        SetHeader(back.data(), 0x401, 0x400, 220, 1016);
        needed = 1236;
        EXPECT_EQ(StgConvertDevmode(u"P", out.data(), out.size, back.data(), &needed, CDM_CONVERT),
                  1);
        EXPECT_EQ(needed, 1236);
        // Only the private part can be compared in full: public bytes 188 to 219 have no place in
        // the 188-byte form and are lost on the way.
        EXPECT_EQ(std::memcmp(back.data() + 220, in.data() + 220, 1016), 0);
        EXPECT_TRUE(StgIsDevmodeExact(back.data(), back.size));
    }
    // Mode 1: the output must fit in the size passed in.
    {
        DevmodeBuffer out(1236);
        SetHeader(out.data(), 0x401, 0x400, 220, 1016);
        // The output's header describes 1236 bytes, one more than the length allows. Unlike
        // CDM_CONVERT351, this mode reports an invalid parameter rather than a short buffer.
        needed = 1235;
        SetLastError(0);
        EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, out.data(), &needed, CDM_CONVERT), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        needed = 1236;
        EXPECT_EQ(StgConvertDevmode(u"P", nullptr, 0, out.data(), &needed, CDM_CONVERT), 0);
        // A negative length must be refused before it is used as an unsigned size, where -1 would
        // look like plenty of room.
        needed = -1;
        EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, out.data(), &needed, CDM_CONVERT), 0);
    }
    // Mode 4 leaves the defaults to the caller.
    {
        DevmodeBuffer out(1236);
        needed = 1000;
        SetLastError(0);
        EXPECT_EQ(StgConvertDevmode(u"P", nullptr, 0, out.data(), &needed, CDM_DRIVER_DEFAULT), 0);
        EXPECT_EQ(needed, 1236);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        // Uses the 1236 that the failed call just stored in needed, the usual ask-then-call
        // sequence. The result 2 hands the work to the caller, so a null input is no error here.
        EXPECT_EQ(StgConvertDevmode(u"P", nullptr, 0, out.data(), &needed, CDM_DRIVER_DEFAULT), 2);
        EXPECT_EQ(needed, 1236);
    }
    // Another mode: left to the caller, nothing touched.
    needed = 17;
    // The null output and the small length do not matter, since an unhandled mode returns before
    // either is looked at.
    EXPECT_EQ(StgConvertDevmode(u"P", in.data(), in.size, nullptr, &needed, 8), 2);
    EXPECT_EQ(needed, 17);
}

} // namespace

} // namespace private_devmode_test
