// The clipboard as programs read it: only while they hold it open, in the
// format they ask for, and gone once they close it.
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "tests/window/window_fixture.h"

#include <cstring>

namespace zelp::window_test {
namespace window_clipboard_test {
namespace {

// Checks the clipboard calls against text placed directly with SetClipboardText, with no owner
// window. A test sets the text, opens the clipboard, reads handles through GlobalLock and closes
// it again. The clipboard is state shared between tests, so the fixture closes and empties it
// after each one.
class ClipboardTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // A failed ASSERT leaves the test body with the clipboard still held, which would make the
        // next OpenClipboard fail. After a passing test this call just returns FALSE, so its
        // result is ignored.
        CloseClipboard();
        SetClipboardText(u"");
    }
};

TEST_F(ClipboardTest, TextOnlyWhileOpen) {
    SetClipboardText(u"AB12");
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // held already
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    // Four characters plus the terminating NUL make 5 bytes.
    EXPECT_EQ(GlobalSize(ansi), 5u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "AB12");
    GlobalUnlock(ansi);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"AB12");
    GlobalUnlock(wide);
    EXPECT_EQ(GetClipboardData(2), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(ClipboardTest, EmptyClipboardHasNoText) {
    SetClipboardText(u"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, AnsiTextIsInTheSystemCodePage) {
    SetClipboardText(u"caf\u00e9");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    char expected[8] = {};
    // The expected bytes come from the same code page conversion, so the test holds whatever the
    // system code page is; length -1 converts the NUL too.
    WideCharToMultiByte(CP_ACP, 0, u"caf\u00e9", -1, expected, sizeof expected, nullptr, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), expected);
    GlobalUnlock(ansi);
    EXPECT_TRUE(CloseClipboard());
}

} // namespace
} // namespace window_clipboard_test
} // namespace zelp::window_test
