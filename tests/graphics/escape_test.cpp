// Printer escapes: the support rule, the standard escapes, the private
// texts and queries, and inputs and outputs checked against their sizes.
#include "tests/graphics/graphics_fixture.h"

#include "graphics/gr_escape.h"
#include "platform/kernel/errors.h"
#include "tests/graphics/stream_fixture.h"

#include <cstring>

namespace escape_test {

namespace {

// Drives DrvEscape on an enabled device and checks what it answers, what it writes to the output
// buffer and what it changes in the device and its settings. SetUp puts the enabled device behind
// the dhpdev of a bare SURFOBJ, and the tests reach it through Esc, or through Query for the
// support question. Stored settings are read back from e.pdev->context, as text with ItemText or
// as numbers with StgGetItem. A test that needs an output channel hooks a sink into the device,
// and TearDown unhooks it before the device is disabled.
class EscapeTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        e = Enable(nullptr);
        ASSERT_NE(e.pdev, nullptr);
        so.dhpdev = reinterpret_cast<DHPDEV>(e.pdev);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no device
        // to disable.
        if (e.pdev != nullptr) {
            // A sink is a local of the test body and is gone by now, so the channel must not name
            // it or its write function while the device is being disabled.
            e.pdev->channel.moduleInstance = nullptr;
            e.pdev->channel.write = nullptr;
            DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
        }
        GraphicsTest::TearDown();
    }
    // Takes a buffer before its size, while DrvEscape wants the size first; the defaults mean no
    // output buffer.
    ULONG Esc(ULONG escape, const void* in, ULONG inSize, void* out = nullptr, ULONG outSize = 0) {
        return DrvEscape(&so, escape, inSize, const_cast<void*>(in), outSize, out);
    }
    ULONG Query(WORD escape) { return Esc(kEscQuerySupport, &escape, sizeof escape); }
    // Only for text items: the value is the address of a string, and a numeric item's value would
    // be taken for one.
    std::string ItemText(SettingItem id) {
        return reinterpret_cast<const char*>(StgGetItem(e.pdev->context, id));
    }

    Enabled e;
    SURFOBJ so{};
};

TEST_F(EscapeTest, SupportRule) {
    struct Row {
        WORD escape;
        bool passThrough;
        ULONG answer;
    };
    // 19 is the row that depends on passThrough, 0 without it and 1 with it. 17 answers 999
    // instead of 1, the same number at which CopyCountIsClamped sees the count stop.
    const Row rows[] = {
        {17, false, 999}, {19, false, 0},  {19, true, 1},   {20, false, 1},  {42, false, 1},
        {111, false, 1},  {126, false, 1}, {127, false, 0}, {130, false, 0}, {140, false, 1},
        {141, false, 1},  {8, false, 1},   {110, false, 0},
    };
    for (const Row& row : rows) {
        e.pdev->passThrough = row.passThrough ? 1 : 0;
        EXPECT_EQ(Query(row.escape), row.answer) << row.escape;
    }
    e.pdev->passThrough = 0;
    EXPECT_EQ(Esc(130, nullptr, 0), 0u);
    BYTE one = 8;
    EXPECT_EQ(Esc(kEscQuerySupport, &one, 1), 0u); // a short input is refused
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(EscapeTest, CopyCountIsClamped) {
    // Asked and resulting count: 0 is raised to 1, and 1000 is cut to 999. 0xFFFFFFFF must be
    // compared unsigned; taken as -1 it would end at 1.
    const std::pair<DWORD, DWORD> rows[] = {{0, 1},     {1, 1},      {5, 5},
                                            {999, 999}, {1000, 999}, {0xFFFFFFFF, 999}};
    for (const auto& [asked, set] : rows) {
        DWORD out = 0;
        EXPECT_EQ(Esc(kEscSetCopyCount, &asked, 4, &out, 4), 1u);
        EXPECT_EQ(out, set);
        EXPECT_EQ(static_cast<DWORD>(e.pdev->copies), set);
        EXPECT_EQ(StgGetItem(e.pdev->context, SettingItem::dmCopies), static_cast<LONG_PTR>(set));
    }
    // Refusal is -1 as a ULONG here, not the 0 of the support query.
    EXPECT_EQ(Esc(kEscSetCopyCount, nullptr, 0), 0xFFFFFFFFu);
    const DWORD two = 2;
    EXPECT_EQ(Esc(kEscSetCopyCount, &two, 2), 0xFFFFFFFFu); // short input: no value read
}

TEST_F(EscapeTest, PassThroughFollowsPendingRecordsAndChecksItsCount) {
    StreamSink sink;
    e.pdev->passThrough = 1;
    e.pdev->channel.moduleInstance = reinterpret_cast<HMODULE>(&sink);
    e.pdev->channel.moduleHandle = &sink;
    e.pdev->channel.write = StreamSinkWrite;
    RECTL r{0, 0, 1, 1};
    // Leaves a record waiting in the channel, so that the escape has something to send ahead of
    // the raw bytes.
    ASSERT_NE(GrWriteRectRecord(&e.pdev->channel, &r, &r, 0), nullptr);
    // The first two bytes are the count, low byte first: 10, 0 announces ten bytes, which with the
    // count fill the array of 12. The escape returns that 10.
    BYTE in[12] = {10, 0, 'R', 'A', 'W', ' ', 'B', 'Y', 'T', 'E', 'S', '!'};
    EXPECT_EQ(Esc(kEscPassThrough, in, sizeof in), 10u);
    ASSERT_GE(sink.bytes.size(), 10u);
    EXPECT_EQ(sink.bytes[0], kPacketRecords); // the pending record went first
    EXPECT_EQ(std::string(sink.bytes.end() - 10, sink.bytes.end()), "RAW BYTES!");
    // A count beyond the input is refused; nothing is written.
    const std::size_t before = sink.bytes.size();
    // Claims 200 bytes with only two behind the count.
    BYTE claims[4] = {200, 0, 'x', 'y'};
    EXPECT_EQ(Esc(kEscPassThrough, claims, sizeof claims), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(sink.bytes.size(), before);
    // A failed write latches the output.
    sink.refuse = true;
    EXPECT_EQ(Esc(kEscPassThrough, in, sizeof in), 0xFFFFFFFFu);
    EXPECT_NE(e.pdev->flags & kPdevOutputFailed, 0u);
}

TEST_F(EscapeTest, QueriesFillOnlyBuffersThatHoldThem) {
    char text[64] = {};
    EXPECT_EQ(Esc(kEscGetTechnology, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "ZELP");
    // The terminator counts: "ZELP" needs five bytes, so four are refused.
    EXPECT_EQ(Esc(kEscGetTechnology, nullptr, 0, text, 4), 0u);
    EXPECT_EQ(Esc(kEscGetTechnology, nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(Esc(kEscLibraryVersion, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "PGBASE.LIB MASTER 1.26c");
    // The version text has 23 characters and needs 24 bytes; 12 bytes for the 12 characters of the
    // module name fall short in the same way.
    EXPECT_EQ(Esc(kEscLibraryVersion, nullptr, 0, text, 23), 0u);
    EXPECT_EQ(Esc(kEscOutputModuleName, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "ZLOUTPUT.DLL");
    EXPECT_EQ(Esc(kEscOutputModuleName, nullptr, 0, text, 12), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Starts at -1 so that the 0 expected in geometry[2] can only have been written by the query.
    float geometry[4] = {-1, -1, -1, -1};
    e.pdev->offsetX = 50;
    EXPECT_EQ(Esc(kEscPageGeometry, nullptr, 0, geometry, sizeof geometry), 1u);
    EXPECT_EQ(geometry[0], static_cast<float>(e.pdev->pageWidth));
    EXPECT_EQ(geometry[2], 0.0F); // no page open: no offsets
    e.pdev->flags |= kPdevPageOpen;
    EXPECT_EQ(Esc(kEscPageGeometry, nullptr, 0, geometry, sizeof geometry), 1u);
    EXPECT_EQ(geometry[2], 50.0F);
    e.pdev->flags &= ~kPdevPageOpen;
    // Room for three of the four floats is refused as a whole.
    EXPECT_EQ(Esc(kEscPageGeometry, nullptr, 0, geometry, 12), 0u);
    // Optional outputs: 1 with or without a buffer.
    WORD word = 0xAAAA;
    EXPECT_EQ(Esc(120, nullptr, 0, &word, sizeof word), 1u);
    EXPECT_EQ(word, static_cast<WORD>(StgGetItem(e.pdev->context, SettingItem::zdmPrnMethod)));
    EXPECT_EQ(Esc(119, nullptr, 0), 1u);
    EXPECT_EQ(Esc(126, nullptr, 0, &word, 1), 1u);
}

TEST_F(EscapeTest, TextsAreCutToTheItemAndToTheInput) {
    // A longer text than the item holds is cut and terminated.
    const std::string longCode = "123456789012";
    EXPECT_EQ(Esc(111, longCode.c_str(), static_cast<ULONG>(longCode.size() + 1)), 1u);
    EXPECT_EQ(ItemText(SettingItem::zdmUserCode), "12345678");
    // The input's size bounds what is read, whatever follows it.
    const char owner[] = "Alice and more";
    // The five bytes hold no terminator, so the stored text has to be ended by the escape.
    EXPECT_EQ(Esc(112, owner, 5), 1u);
    EXPECT_EQ(ItemText(SettingItem::zdmOwnerName), "Alice");
    EXPECT_EQ(Esc(115, "Report", 7), 1u);
    EXPECT_EQ(ItemText(SettingItem::zdmDocumentName), "Report");
    // The number ends at the first character that is no digit, so "42xyz" gives 42.
    EXPECT_EQ(Esc(117, "42xyz", 5), 1u);
    EXPECT_EQ(StgGetItem(e.pdev->context, SettingItem::zdmTelLine), 42);
    EXPECT_EQ(Esc(111, nullptr, 8), 0u);
    // Escape 121: UTF-16 text into the work area, bounded and terminated.
    std::u16string wide(400, u'w');
    EXPECT_EQ(Esc(121, wide.c_str(), static_cast<ULONG>(wide.size() * 2)), 1u);
    EXPECT_EQ(std::u16string(e.pdev->context->work->escapeText),
              std::u16string(kEscapeTextChars - 1, u'w'));
    EXPECT_EQ(Esc(121, u"odd", 3), 1u); // one whole character
    // The long text of the call before was in this buffer, so reading back just "o" also shows
    // that a new terminator was written.
    EXPECT_EQ(std::u16string(e.pdev->context->work->escapeText), u"o");
}

TEST_F(EscapeTest, EscapeStringsFillTheOwnTableByPosition) {
    // Keys and ids differ from those expected in the table, so copying them would show: own[0]
    // would read 735 and 1. The zero record lies behind the unterminated third text and is not
    // counted in the size passed.
    GrEscapeStringRecord input[4] = {{735, 1, {}}, {731, 2, {}}, {733, 3, {}}, {0, 0, {}}};
    const char16_t* texts[] = {u"first", u"second", u"third"};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(input[i].text, texts[i],
                    (std::char_traits<char16_t>::length(texts[i]) + 1) * 2);
    }
    // An unterminated text is cut at 260 characters.
    for (WCHAR& c : input[2].text) {
        c = u'z';
    }
    EXPECT_EQ(Esc(kEscEscapeStrings, input, 3 * sizeof(GrEscapeStringRecord)), 1u);
    const GrEscapeStringRecord* own = GrEscapeStringTable();
    EXPECT_EQ(own[0].key, 731);
    EXPECT_EQ(own[0].stringId, 15000);
    EXPECT_EQ(std::u16string(own[0].text), u"first");
    EXPECT_EQ(std::u16string(own[1].text), u"second");
    // The string is built up to a terminator, so one must stand right after the 260th character.
    EXPECT_EQ(std::u16string(own[2].text), std::u16string(260, u'z'));
    EXPECT_EQ(Esc(kEscEscapeStrings, input, 2 * sizeof(GrEscapeStringRecord)), 0u);
}

TEST_F(EscapeTest, BadPdevIsRefused) {
    // Zeroed, so its dhpdev is null.
    SURFOBJ bad{};
    EXPECT_EQ(DrvEscape(&bad, kEscGetTechnology, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DrvEscape(nullptr, kEscQuerySupport, 0, nullptr, 0, nullptr), 0u);
}

} // namespace

} // namespace escape_test
