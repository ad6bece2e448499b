// UTF-16 to the system code page for the job stream.
#include "graphics/gr_text_convert.h"
#include "tests/support/test_machine.h"

#include <string>

using zelp::test::MachineTest;

namespace text_convert_test {

namespace {

struct Conversion {
    std::uint32_t codePage;
    std::u16string text;
    ULONG sourceBytes; // 0: the whole text
    std::string bytes;
};

TEST_F(MachineTest, UnicodeToMultiByteForTheStream) {
    const Conversion cases[] = {
        {1252, u"Arial", 0, "Arial"},
        {1252, u"\u0080", 0, "\x80"},
        {932, u"\u0080", 0, "\x80"}, // whatever the code page
        {1252, u"abcd", 7, "abc"},   // a half character is not converted
        {932, u"\u660E\u671D", 0, "\x96\xBE\x92\xA9"},
        {1252, u"\u00E9\u20AC\u2122\u0152", 0, "\xE9\x80\x99\x8C"},
        {932, u"A\uFF71B", 0,
         "A\xB1"
         "B"},
        {1252, u"", 0, ""},
    };
    for (const Conversion& c : cases) {
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        machine.SetFacts(facts);
        char out[64] = {};
        const ULONG bytes =
            c.sourceBytes != 0 ? c.sourceBytes : static_cast<ULONG>(c.text.size() * 2);
        const ULONG n = GrUnicodeToMultiByte(out, c.text.data(), bytes);
        EXPECT_EQ(std::string(out, n), c.bytes) << c.codePage;
    }
}

} // namespace

} // namespace text_convert_test
