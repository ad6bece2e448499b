// Code pages and local time as the engine gives them to drivers.
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <string>

using namespace zelp::test;

namespace gdi_locale_test {

namespace {

// One conversion and its result. The limit is the room for output in bytes, not characters.
struct Conversion {
    std::uint32_t codePage;
    std::u16string text;
    ULONG limit;
    std::string bytes;
};

TEST_F(MachineTest, UnicodeToMultiByteUsesTheMachineCodePage) {
    // A character that does not fit whole is left out: with a limit of 4, "A" takes one byte and
    // the next character two, and the third would need byte 5, so 3 bytes are written.
    const Conversion table[] = {
        {1252, u"Arial", 64, "Arial"},
        {1252, u"\u00E9\u20AC\u2122", 64, "\xE9\x80\x99"},
        {1252, u"\u00E9\u20AC\u2122", 2, "\xE9\x80"},
        {932, u"\u660E\u671D", 64, "\x96\xBE\x92\xA9"},
        {932, u"A\u660E\u671D", 4, "A\x96\xBE"}, // the second character would be split
        {932, u"\uFF71", 64, "\xB1"},            // half-width katakana: one byte
        {932, u"", 64, ""},
    };
    for (const Conversion& c : table) {
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        // The code page must be in place before the calls below, which take no code page argument.
        machine.SetFacts(facts);
        USHORT oem = 0, ansi = 0;
        EngGetCurrentCodePage(&oem, &ansi);
        EXPECT_EQ(ansi, c.codePage);
        char out[64] = {};
        // Starts at a value no row expects, so the empty text shows that the call really stores 0.
        ULONG written = 99;
        std::u16string text = c.text;
        EngUnicodeToMultiByteN(out, c.limit, &written, text.data(),
                               static_cast<ULONG>(text.size() * 2));
        EXPECT_EQ(std::string(out, written), c.bytes) << c.codePage;
    }
}

TEST_F(MachineTest, UnicodeToMultiByteCountsWholeCharacters) {
    std::u16string text = u"abc";
    char out[8] = {};
    ULONG written = 0;
    EngUnicodeToMultiByteN(out, sizeof out, &written, text.data(), 5); // two and a half characters
    EXPECT_EQ(std::string(out, written), "ab");
    // Without an output buffer nothing is converted, and the count is set back to 0.
    EngUnicodeToMultiByteN(nullptr, 8, &written, text.data(), 6);
    EXPECT_EQ(written, 0u);
}

TEST_F(MachineTest, MultiByteToUnicodeRoundTrip932) {
    zelp::platform::MachineFacts facts;
    facts.codePage = 932;
    machine.SetFacts(facts);
    char bytes[] = "\x96\xBE\x92\xA9";
    WCHAR out[8] = {};
    ULONG written = 0;
    EngMultiByteToUnicodeN(out, sizeof out, &written, bytes, 4);
    // The count is in bytes: two UTF-16 characters of two bytes.
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(std::u16string(out, 2), u"\u660E\u671D");
}

TEST(GdiClock, LocalTimeCanBeFixed) {
    ENG_TIME_FIELDS fixed{2026, 12, 13, 18, 5, 30, 250, 0};
    zelp::platform::GdiSetLocalTime(&fixed);
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    // Comparing raw memory works because the structure is eight 16-bit fields without padding.
    EXPECT_EQ(std::memcmp(&now, &fixed, sizeof now), 0);
    // Null lifts the fixed time. Without it, later tests in the same process would go on reading
    // the fixed clock.
    zelp::platform::GdiSetLocalTime(nullptr);
    EngQueryLocalTime(&now);
    EXPECT_GE(now.usYear, 2024);
    EXPECT_GE(now.usMonth, 1);
    EXPECT_LE(now.usMonth, 12);
    EXPECT_LE(now.usWeekday, 6);
}

} // namespace

} // namespace gdi_locale_test
