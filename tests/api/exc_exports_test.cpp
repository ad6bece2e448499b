// Command-interface lists that need no command engine: the stored
// watermarks as blocks of command lines, and setting values formatted by
// their description node.
#include "api/exc_engine_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "api/exc_text_buffer.h"
#include "config/cfg_stamp_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/api/api_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exc_exports_test {

namespace {

using zelp::api_test::ExcTest;

constexpr SettingItem kStampKindItem = SettingItem::zdmWmKind;
constexpr SettingItem kStampIdItem = SettingItem::zdmWmID;
constexpr SettingItem kStampTextItem = SettingItem::wdmWmChar; // wdmWmChar
const std::string kOrderLine = "@PJL SET WMKORDER = PAPER \r\n";

class ExcExportsTest : public ExcTest {
  protected:
    // Appends a stored stamp of the kind (1 text, 2 image).
    void StoreStamp(LONG_PTR kind) {
        SettingContext* c = session->context;
        StgSetItem(c, kStampKindItem, kind);
        ASSERT_TRUE(CfgSaveStamp(c, CfgGetStampCount(c)));
    }
    // The blocks of a watermark list, asked by size first.
    std::vector<std::string> Blocks(INT kind) {
        INT needed = -1;
        const INT first = ExcReadWaterMarkList(session, kind, 0, nullptr, &needed);
        if (needed == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        std::string text(static_cast<std::size_t>(needed), 'x');
        EXPECT_EQ(ExcReadWaterMarkList(session, kind, needed - 1, text.data(), &needed), 1);
        EXPECT_EQ(ExcReadWaterMarkList(session, kind, needed, text.data(), &needed), 0);
        EXPECT_EQ(text.back(), '\0');
        std::vector<std::string> blocks;
        for (std::size_t at = 0; at + 1 < text.size();) {
            const std::size_t end = text.find('\0', at);
            blocks.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return blocks;
    }
};

TEST_F(ExcExportsTest, WatermarkListsByKind) {
    const INT before = CfgGetStampCount(session->context);
    const size_t text = Blocks(0).size();
    const size_t image = Blocks(1).size();
    StoreStamp(1);
    StoreStamp(2);
    StoreStamp(1);
    ASSERT_EQ(CfgGetStampCount(session->context), before + 3);
    const std::vector<std::string> texts = Blocks(0);
    ASSERT_EQ(texts.size(), text + 2);
    EXPECT_EQ(Blocks(1).size(), image + 1);
    EXPECT_EQ(Blocks(2).size(), image + 1); // any kind but 0 lists the images
    for (const std::string& block : texts) {
        EXPECT_NE(block.find(kOrderLine), std::string::npos) << block;
    }
}

TEST_F(ExcExportsTest, WatermarkListLeavesTheDeviceModeAsItWas) {
    StoreStamp(1);
    StoreStamp(1);
    StgSetItem(session->context, kStampIdItem, 0);
    Blocks(0);
    EXPECT_EQ(StgGetItem(session->context, kStampIdItem), 0);
    INT needed = 3;
    EXPECT_EQ(ExcReadWaterMarkList(nullptr, 0, 0, nullptr, &needed), -1);
    ExcSession foreign{};
    EXPECT_EQ(ExcReadWaterMarkList(&foreign, 0, 0, nullptr, &needed), -1);
}

// A stamp's typed text goes between the quotes of its one line: quotes and
// control bytes in it cannot close them (the stamp list keeps no line ends).
TEST_F(ExcExportsTest, StampTextStaysInsideItsQuotedLine) {
    SettingContext* c = session->context;
    StgSetItemText(c, StgFindItem(c, kStampTextItem), u"A\" HOLD=ON\t\x01\"B");
    StoreStamp(1);
    const std::vector<std::string> texts = Blocks(0);
    ASSERT_FALSE(texts.empty());
    const std::string& block = texts.back();
    EXPECT_NE(block.find("@PJL SET WMKTEXT = \"A' HOLD=ON'B\" \r\n"), std::string::npos) << block;
}

TEST_F(ExcExportsTest, NoStampOfTheKindGivesNothing) {
    if (!Blocks(1).empty()) {
        GTEST_SKIP() << "the printer came with image stamps";
    }
    StoreStamp(1);
    INT needed = 9;
    char buffer[8] = {};
    EXPECT_EQ(ExcReadWaterMarkList(session, 1, sizeof buffer, buffer, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(ExcExportsTest, PrinterOptionValuesAsAList) {
    INT needed = 0;
    ASSERT_EQ(ExcReadPrinterOption(session, "TRAY", 0, nullptr, &needed), 1);
    std::string list(static_cast<std::size_t>(needed), 'x');
    ASSERT_EQ(ExcReadPrinterOption(session, "TRAY", needed, list.data(), &needed), 0);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.substr(list.size() - 2), std::string(2, '\0'));
    EXPECT_NE(list.find(std::string("TRAY1") + '\0'), std::string::npos);
    // A key that is only a command, or no command at all: nothing.
    for (const char* key : {"APLPAGESIZE", "NOSUCHKEY"}) {
        needed = 9;
        EXPECT_EQ(ExcReadPrinterOption(session, key, 0, nullptr, &needed), 0) << key;
        EXPECT_EQ(needed, 0) << key;
    }
    EXPECT_EQ(ExcReadPrinterOption(nullptr, "TRAY", 0, nullptr, &needed), -1);
}

TEST_F(ExcExportsTest, ValuesFormattedByTheirNode) {
    SettingContext* c = session->context;
    const struct {
        DWORD setting;
        DWORD type;
        LONG_PTR value;
        const char* text; // null: no text
    } cases[] = {
        {8, 1, 41, "A4"}, // an option's command text by its option value
        {8, 1, 48, "LETTER"},
        {8, 1, 4242, nullptr}, // no such option
        {12, 8, 3, "3"},       // a number through the node's ratio
        {12, 8, 0, "0"},
        {19, 4, 1, "@PJL SET QTY=ON\r\n"},
        {19, 4, 0, "@PJL SET QTY=OFF\r\n"},
        {12, 2, 3, nullptr},   // a type no node formats
        {1999, 1, 0, nullptr}, // no node
    };
    for (const auto& k : cases) {
        const ItemNode* node = ExcFindItemNode(c, k.setting, 0);
        char out[64] = {};
        const INT size = ExcFormatNodeValue(c, node, k.setting, k.type, k.value, out, sizeof out);
        if (k.text == nullptr) {
            EXPECT_EQ(size, 0) << k.setting << " " << k.value;
            continue;
        }
        EXPECT_EQ(std::string(out), k.text) << k.setting;
        EXPECT_EQ(size, static_cast<INT>(std::string(k.text).size() + 1));
        // Too little room: the size, nothing copied.
        char small[64] = {'z'};
        EXPECT_EQ(ExcFormatNodeValue(c, node, k.setting, k.type, k.value, small, size - 1), size);
        EXPECT_EQ(small[0], 'z');
        // Appended, the buffer grows until the text fits.
        TextBuffer buffer{};
        ASSERT_EQ(ExcInitTextBuffer(&buffer), 0);
        buffer.length = buffer.capacity - 1;
        EXPECT_EQ(ExcAppendNodeValue(&buffer, c, node, k.setting, k.type, k.value), size - 1);
        EXPECT_EQ(std::string(buffer.text + (buffer.length - (size - 1))), k.text);
        ExcFreeTextBuffer(&buffer);
    }
}

} // namespace

} // namespace exc_exports_test
