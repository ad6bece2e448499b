// Command-interface sessions: opening and freeing, the handles a program
// may pass, the user code from the job-control component, and the buffer
// exports that need no command engine (driver ini path, driver default
// device mode in the ANSI layout, base and change texts).
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "build_paths.h"
#include "platform/kernel/memory.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/settings_block.h"
#include "tests/api/api_fixture.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exc_session_test {

namespace {

using zelp::api_test::ApiTest;

constexpr SettingItem kUserCodeItem = SettingItem::zdmUserCode;

// Each test opens its session into the shared pointer, and TearDown closes whatever is still
// there. A test that closes its own session must set the pointer back to null.
class ExcSessionTest : public ApiTest {
  protected:
    void TearDown() override {
        // The session is closed before the base fixture's teardown. A test that opened none, or
        // closed its own, passes null here, which the call ignores.
        ExcCloseExclusive(session);
        ApiTest::TearDown();
    }
    // The stand-in job-control component in the driver directory.
    void InstallJobControl() {
        // Must run before the session is opened or reset with TRUE, since that is when the user
        // code is read. Overwriting lets the copy succeed when a file of that name is already
        // there.
        std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libusacc.so",
                                   DriverDirectory() + "/USACC64.DLL",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The user code the component keeps for the printer.
    void KeepUserCode(const std::u16string& code) {
        HKEY key = nullptr;
        // A failed assertion returns from this helper only, so the value is not written through a
        // null key, but the calling test goes on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  u"SOFTWARE\\KAVOL\\JobControl\\Printers\\ZELP Entry", 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        // The size is in bytes and counts the terminator: "U7731" gives (5 + 1) * 2 = 12.
        RegSetValueExW(key, u"1", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.c_str()),
                       static_cast<DWORD>((code.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    std::string UserCode() {
        // The item's number is really a pointer to single-byte text. The returned string is a
        // copy, so it stays valid after a reset or close.
        return reinterpret_cast<const char*>(StgGetItem(session->context, kUserCodeItem));
    }
    // A text copied into the session's global memory, as the engine keeps it.
    static char* Held(const std::string& text) {
        // The extra byte holds the NUL, which the session's length fields count too. The block is
        // left to the session; the tests never free it themselves.
        auto* block = static_cast<char*>(StgAllocZeroed(text.size() + 1));
        std::memcpy(block, text.c_str(), text.size() + 1);
        return block;
    }

    ExcSession* session = nullptr;
};

TEST_F(ExcSessionTest, OpensOnAPrinterWithItsSlots) {
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(ExcIsLiveSession(session));
    // Slots are numbered from 1 to 724; the engine tests see 0 and 725 refused.
    EXPECT_EQ(session->optionCount, 724u);
    ASSERT_NE(session->context, nullptr);
    EXPECT_EQ(session->baseLength, 0u);
    EXPECT_EQ(session->changeText, nullptr);
    for (const char* bad : {"", "No Such Printer"}) {
        EXPECT_EQ(ExcOpenExclusive(bad), nullptr) << bad;
    }
    EXPECT_EQ(ExcOpenExclusive(nullptr), nullptr);
}

TEST_F(ExcSessionTest, OnlyLiveSessionsAreFreed) {
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    // A zeroed session on the stack that was never handed out, so it must be refused however it is
    // filled.
    ExcSession foreign{};
    ExcCloseExclusive(nullptr);
    ExcCloseExclusive(&foreign); // not handed out: ignored
    EXPECT_FALSE(ExcIsLiveSession(&foreign));
    // Keeps the old address for the checks below. No session is opened in between, because a new
    // one could land on the same address and make it live again.
    ExcSession* freed = session;
    ExcCloseExclusive(session);
    session = nullptr;
    EXPECT_FALSE(ExcIsLiveSession(freed));
    ExcCloseExclusive(freed); // a second free is ignored
    INT needed = 5;
    EXPECT_EQ(ExcReadCommandBase(freed, 0, nullptr, &needed), -1);
    EXPECT_EQ(ExcTakeCommandChange(&foreign, 0, nullptr, &needed), -1);
}

TEST_F(ExcSessionTest, WithoutTheComponentTheStoredUserCodeStays) {
    SettingContext* plain = OpenContext();
    // Read through a context opened without a session, this is the reference value that opening a
    // session must leave unchanged.
    const std::string stored = reinterpret_cast<const char*>(StgGetItem(plain, kUserCodeItem));
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(UserCode(), stored);
}

TEST_F(ExcSessionTest, UserCodeComesFromTheComponent) {
    // Component and stored code are both put in place before the open, which reads the code once.
    InstallJobControl();
    KeepUserCode(u"U7731");
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(UserCode(), "U7731");
    // Every reopening reads it again; a longer code is cut to the 8 bytes
    // the setting holds.
    KeepUserCode(u"ABCDEFGHIJKLMN");
    ASSERT_EQ(ExcResetSession(session, TRUE), 0);
    EXPECT_EQ(UserCode(), "ABCDEFGH");
    WCHAR slot[9];
    // The filler makes the last check meaningful: slot[8] can be zero only if the call wrote the
    // terminator after the 8 characters.
    std::memset(slot, 0x55, sizeof slot);
    ASSERT_TRUE(ApiReadJobControlValue(printer, 1, 1, slot));
    EXPECT_EQ(slot[8], 0);
}

TEST_F(ExcSessionTest, ResetClearsSlotsBaseAndChanges) {
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    session->setFlags[7] = 1;
    session->values[7] = 9;
    session->baseText = Held("@PJL SET PAPER = A4 \r\n");
    // 22 characters of text and the NUL.
    session->baseLength = 23;
    session->changeText = Held("x");
    session->changeLength = 2;
    SettingContext* before = session->context;
    // FALSE empties slots and texts but keeps the context, so the pointer must be the same as
    // before.
    ASSERT_EQ(ExcResetSession(session, FALSE), 0);
    EXPECT_EQ(session->context, before);
    EXPECT_EQ(session->setFlags[7], 0);
    EXPECT_EQ(session->values[7], 0);
    EXPECT_EQ(session->baseText, nullptr);
    EXPECT_EQ(session->baseLength, 0u);
    EXPECT_EQ(session->changeText, nullptr);
    EXPECT_EQ(session->changeLength, 0u);
    // After TRUE the test asks only for a context, not for the same one.
    ASSERT_EQ(ExcResetSession(session, TRUE), 0);
    EXPECT_NE(session->context, nullptr);
}

TEST_F(ExcSessionTest, BaseAndChangeTextsByTheBufferConvention) {
    session = ExcOpenExclusive(kPrinterAnsi);
    ASSERT_NE(session, nullptr);
    // Starts at an impossible size, so the 0 below shows that the call wrote it even with no base
    // stored.
    INT needed = -7;
    char buffer[64] = {};
    EXPECT_EQ(ExcReadCommandBase(session, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    const std::string base = "@PJL SET PAPER = A4 \r\n";
    session->baseText = Held(base);
    session->baseLength = static_cast<DWORD>(base.size() + 1);
    EXPECT_EQ(ExcReadCommandBase(session, 0, nullptr, &needed), 1);
    EXPECT_EQ(needed, static_cast<INT>(base.size() + 1));
    // One byte short (22 of 23) copies nothing and still returns 1. The size pointer may be null.
    EXPECT_EQ(ExcReadCommandBase(session, needed - 1, buffer, nullptr), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(ExcReadCommandBase(session, needed, buffer, &needed), 0);
    EXPECT_EQ(std::string(buffer), base);
    EXPECT_NE(session->baseText, nullptr); // the base stays

    const std::string change = "@PJL SET COPIES = 2 \r\n";
    session->changeText = Held(change);
    session->changeLength = static_cast<DWORD>(change.size() + 1);
    // Four bytes are too few: the call reports the full size in needed, which the next call passes
    // as its buffer size.
    EXPECT_EQ(ExcTakeCommandChange(session, 4, buffer, &needed), 1);
    EXPECT_NE(session->changeText, nullptr); // kept while the buffer is too small
    EXPECT_EQ(ExcTakeCommandChange(session, needed, buffer, &needed), 0);
    EXPECT_EQ(std::string(buffer), change);
    EXPECT_EQ(session->changeText, nullptr); // handed out once
    // With the change already taken, the answer is that of an empty text: 0 and a size of 0.
    EXPECT_EQ(ExcTakeCommandChange(session, 64, buffer, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(ExcSessionTest, IniFileNameAskedBySizeFirst) {
    INT needed = 0;
    // A size query returns 1, and the size includes the NUL, as the strlen check below confirms.
    EXPECT_EQ(ExcReadIniFileName(kPrinterAnsi, 0, nullptr, &needed), 1);
    ASSERT_GT(needed, 1);
    std::vector<char> path(static_cast<std::size_t>(needed), 'x');
    INT again = 0;
    EXPECT_EQ(ExcReadIniFileName(kPrinterAnsi, needed, path.data(), &again), 0);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(std::strlen(path.data()) + 1, static_cast<std::size_t>(needed));
    EXPECT_EQ(path[0] != 0 && path[1] == ':', true) << path.data();
    EXPECT_EQ(ExcReadIniFileName("No Such Printer", 260, path.data(), &needed), -1);
    EXPECT_EQ(ExcReadIniFileName(nullptr, 260, path.data(), nullptr), -1);
}

TEST_F(ExcSessionTest, DriverDevmodeInTheAnsiLayout) {
    // The spare bytes past the layout keep their 0xEE filler unless the call writes too far;
    // out[1172] is checked for that below.
    std::vector<BYTE> out(kExcAnsiDevmodeSize + 8, 0xEE);
    INT needed = 0;
    // One byte short of 1172 gives 1 and the needed size, as does a null buffer on the next call.
    // The same request with 2 as its second argument is an error.
    EXPECT_EQ(ExcReadDriverDevmode(kPrinterAnsi, 1, 1171, out.data(), &needed), 1);
    EXPECT_EQ(needed, 1172);
    EXPECT_EQ(ExcReadDriverDevmode(kPrinterAnsi, 1, 1172, nullptr, &needed), 1);
    EXPECT_EQ(ExcReadDriverDevmode(kPrinterAnsi, 2, 1172, out.data(), &needed), -1);
    EXPECT_EQ(ExcReadDriverDevmode("No Such Printer", 1, 1172, out.data(), &needed), -1);
    ASSERT_EQ(ExcReadDriverDevmode(kPrinterAnsi, 1, 1172, out.data(), &needed), 0);

    // The UTF-16 defaults the same road gives, to compare with.
    SettingContext* c = OpenContext();
    const auto* wide = reinterpret_cast<const BYTE*>(StgGetSettingsBlock(c));
    DEVMODEW w;
    // The settings block begins with the public DEVMODEW, so its first bytes are copied out as the
    // reference.
    std::memcpy(&w, wide, sizeof w);
    auto word = [&](std::size_t at) {
        WORD v;
        std::memcpy(&v, out.data() + at, 2);
        return v;
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), kPrinterAnsi);
    // The name field is 32 bytes wide, and the rest after the name must be zeroed, not left as
    // 0xEE.
    for (std::size_t i = std::strlen(kPrinterAnsi); i < 32; ++i) {
        EXPECT_EQ(out[i], 0) << i;
    }
    // The device name takes 32 bytes here instead of 64, so the fields after it sit 32 bytes
    // earlier than in DEVMODEW.
    EXPECT_EQ(word(32), w.dmSpecVersion);
    // DEVMODEW has 220 bytes; its two 32-character names lose one byte per character, and 220 - 64
    // = 156.
    EXPECT_EQ(word(36), 156);             // dmSize of the ANSI layout
    EXPECT_EQ(word(38), w.dmDriverExtra); // dmDriverExtra
    EXPECT_EQ(word(36) + word(38), 1172);
    EXPECT_EQ(word(54), static_cast<WORD>(w.dmCopies));
    EXPECT_EQ(std::memcmp(out.data() + 156, "ZELP", 4), 0) << "private part after the public one";
    EXPECT_EQ(out[1172], 0xEE); // nothing past the layout
    // The form name in single bytes at 70.
    char form[33] = {};
    // The field has 32 bytes and may be full without a NUL; the zeroed 33rd byte of form ends the
    // string.
    std::memcpy(form, out.data() + 70, 32);
    std::string expected;
    for (WCHAR ch : w.dmFormName) {
        if (ch == 0) {
            break;
        }
        expected += static_cast<char>(ch);
    }
    EXPECT_EQ(std::string(form), expected);
}

} // namespace

} // namespace exc_session_test
