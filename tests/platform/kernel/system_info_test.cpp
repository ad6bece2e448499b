/*
 * Checks what a test machine reports about its version, names, locale and environment through the
 * Win32-style calls. The tests on a machine first read the default facts, then pass a changed
 * MachineFacts to machine.SetFacts and call again, so the expected answers depend on which facts
 * were set last. Two helpers keep the tables short: one turns a locale query into a string, the
 * other asks whether the version reaches a given level. Where an error code is checked,
 * GetLastError is read straight after the failing call, before another call can replace it.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/system_info.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <string>

using namespace zelp::platform;
using zelp::test::MachineTest;

namespace system_info_test {

namespace {

// The count from GetLocaleInfoW includes the terminator, so the string is built from n - 1 units:
// "en" comes back as 3 and gives two characters. A failed query gives "<error>", which differs
// from the texts expected here, so a failure shows up as a plain mismatch.
std::u16string Locale(LCID lcid, DWORD type) {
    WCHAR buf[128];
    int n = GetLocaleInfoW(lcid, type, buf, 128);
    return n > 0 ? std::u16string(buf, n - 1) : u"<error>";
}

// Asks for "this version or later" by giving major, minor and service pack the same
// greater-or-equal condition. The type argument must name the same three fields as the mask, since
// a field left out of it is not compared.
bool AtLeast(DWORD major, DWORD minor, WORD servicePack) {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.dwMajorVersion = major;
    want.dwMinorVersion = minor;
    want.wServicePackMajor = servicePack;
    ULONGLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              mask) != 0;
}

} // namespace

// Callers pass these structures as raw memory, so sizes and offsets must match the Windows layout.
// The short form is five DWORDs (20 bytes) plus 128 two-byte characters, 276 in all; the long form
// adds three WORDs and two BYTEs, which makes 284.
TEST(SystemInfoLayoutTest, VersionStructures) {
    EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
    EXPECT_EQ(sizeof(OSVERSIONINFOEXW), 284u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, dwPlatformId), 16u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, szCSDVersion), 20u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wServicePackMajor), 276u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wServicePackMinor), 278u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wSuiteMask), 280u);
    EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wProductType), 282u);
    // Each condition takes three bits at the place of its type.
    EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_EQUAL), 1u);
    // The shift is three times the bit number of the type: major version is bit 1, so 3; service
    // pack major is bit 5, so 15; suite name is bit 6, so 18.
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
    EXPECT_EQ(VerSetConditionMask(0, VER_SERVICEPACKMAJOR, VER_LESS), 4ull << 15);
    EXPECT_EQ(VerSetConditionMask(0, VER_SUITENAME, VER_AND), 6ull << 18);
    // Without a type bit there is no place to put the condition, and the mask passed in comes back
    // unchanged.
    EXPECT_EQ(VerSetConditionMask(5, 0, VER_AND), 5u);
}

TEST_F(MachineTest, VersionComesFromTheFacts) {
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v)));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    EXPECT_EQ(v.dwBuildNumber, 7601u);
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::u16string(v.szCSDVersion), u"Service Pack 1");
    EXPECT_EQ(v.wServicePackMajor, 1);
    EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(v.wSuiteMask & VER_SUITE_TERMINAL, 0);

    // The short form fills only its 276 bytes.
    struct {
        OSVERSIONINFOW info;
        unsigned char guard[8];
    } small{};
    // The guard is as long as the tail that the long form adds (284 - 276 = 8), so writing the
    // long form into the short one would overwrite the pattern.
    std::memset(small.guard, 0xAB, sizeof small.guard);
    small.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    ASSERT_TRUE(GetVersionExW(&small.info));
    EXPECT_EQ(small.guard[0], 0xAB);
    // The size field selects the form to fill, and 100 matches neither structure, so the call must
    // fail rather than fill part of it.
    small.info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&small.info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // With service pack 0 the text must be empty, not "Service Pack 0". The structure v still
    // holds the earlier "Service Pack 1", so the call has to clear it.
    MachineFacts f;
    f.osMajor = 5;
    f.osMinor = 2;
    f.servicePack = 0;
    f.terminalServer = true;
    machine.SetFacts(f);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v)));
    EXPECT_EQ(std::u16string(v.szCSDVersion), u"");
    EXPECT_EQ(v.wSuiteMask & VER_SUITE_TERMINAL, VER_SUITE_TERMINAL);
}

// The fields are compared in order of weight, not one by one. Against 6.1 service pack 1, a wish
// for 5.2 service pack 4 passes although 2 > 1 and 4 > 1, because major 5 < 6 already decides. For
// 6.1 service pack 2 the first two are equal and the service pack decides against it.
TEST_F(MachineTest, VersionChecksCompareAsOneVersion) {
    // Facts: 6.1 service pack 1.
    struct Case {
        DWORD major, minor;
        WORD sp;
        bool atLeast;
    } cases[] = {
        {5, 0, 0, true}, {5, 2, 4, true},  {6, 0, 9, true},  {6, 1, 0, true},
        {6, 1, 1, true}, {6, 1, 2, false}, {6, 2, 0, false}, {10, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AtLeast(c.major, c.minor, c.sp), c.atLeast)
            << c.major << "." << c.minor << " sp" << c.sp;
    }
    EXPECT_FALSE(AtLeast(7, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));

    // The terminal-server suite test.
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.wSuiteMask = VER_SUITE_TERMINAL;
    ULONGLONG mask = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    EXPECT_FALSE(VerifyVersionInfoW(&want, VER_SUITENAME, mask));
    // The same request and mask now succeed, so the check must use the current facts and not an
    // answer kept from the call above.
    MachineFacts f;
    f.terminalServer = true;
    machine.SetFacts(f);
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_SUITENAME, mask));

    // Exact build and platform checks; a call without a type or condition is refused.
    want.dwBuildNumber = 7601;
    want.dwPlatformId = VER_PLATFORM_WIN32_NT;
    // Conditions build up by passing the previous mask back in; starting the second call from 0
    // would lose the build number condition.
    mask = VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL);
    mask = VerSetConditionMask(mask, VER_PLATFORMID, VER_EQUAL);
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_BUILDNUMBER | VER_PLATFORMID, mask));
    // The mask still holds both conditions, but the type argument names the platform alone, so the
    // matching build number cannot rescue the call.
    want.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_FALSE(VerifyVersionInfoW(&want, VER_PLATFORMID, mask));
    EXPECT_FALSE(VerifyVersionInfoW(&want, 0, mask));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

// The two calls count differently. GetUserNameW reports the terminator on success and on failure,
// while GetComputerNameW leaves it out on success and includes it when the buffer is too small;
// their error codes differ as well.
TEST_F(MachineTest, UserAndComputerNames) {
    WCHAR buf[64];
    DWORD size = 64;
    ASSERT_TRUE(GetUserNameW(buf, &size));
    EXPECT_EQ(std::u16string(buf), u"User");
    EXPECT_EQ(size, 5u); // with the terminator
    // "User" has four characters, so a buffer of four lacks room for the terminator, and size is
    // raised to the five needed.
    size = 4;
    EXPECT_FALSE(GetUserNameW(buf, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 5u);

    size = 64;
    ASSERT_TRUE(GetComputerNameW(buf, &size));
    EXPECT_EQ(std::u16string(buf), u"ZELPHOST");
    EXPECT_EQ(size, 8u); // without the terminator
    // Eight is the length just reported as success, yet it is one short as a buffer size for
    // "ZELPHOST" and its terminator.
    size = 8;
    EXPECT_FALSE(GetComputerNameW(buf, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 9u);

    MachineFacts f;
    f.userName = u"J\u00FCrgen";
    machine.SetFacts(f);
    size = 64;
    ASSERT_TRUE(GetUserNameW(buf, &size));
    EXPECT_EQ(std::u16string(buf), u"J\u00FCrgen");
    // The profile path follows the user name fact, and the variable is found despite its
    // lower-case spelling. The 15 is nine characters of "C:\Users\" plus six of the name, without
    // the terminator.
    EXPECT_EQ(GetEnvironmentVariableW(u"userprofile", buf, 64), 15u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Users\\J\u00FCrgen");
}

TEST_F(MachineTest, LocaleTable) {
    struct Case {
        LCID lcid;
        DWORD type;
        std::u16string text;
    } cases[] = {
        {0x0409, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
        {0x0409, LOCALE_SDECIMAL, u"."},
        {0x0409, LOCALE_IMEASURE, u"1"},
        {0x0409, LOCALE_SISO639LANGNAME, u"en"},
        {0x0409, LOCALE_SISO3166CTRYNAME, u"US"},
        {0x0409, LOCALE_SENGLANGUAGE, u"English"},
        {0x0409, LOCALE_ILANGUAGE, u"0409"},
        {0x0409, LOCALE_IPAPERSIZE, u"1"},
        {0x0407, LOCALE_SDECIMAL, u","},
        {0x0407, LOCALE_IMEASURE, u"0"},
        {0x0407, LOCALE_SENGLANGUAGE, u"German"},
        {0x0407, LOCALE_SISO3166CTRYNAME, u"DE"},
        {0x040C, LOCALE_SISO639LANGNAME, u"fr"},
        {0x040C, LOCALE_STHOUSAND, u"\u00A0"},
        {0x0411, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
        {0x0411, LOCALE_SISO639LANGNAME, u"ja"},
        {0x0419, LOCALE_IDEFAULTANSICODEPAGE, u"1251"},
        {0x0419, LOCALE_SENGLANGUAGE, u"Russian"},
        {0x0804, LOCALE_IDEFAULTANSICODEPAGE, u"936"},
        {0x0804, LOCALE_SISO3166CTRYNAME, u"CN"},
        {0x0804, LOCALE_SENGLANGUAGE, u"Chinese"},
        {0x0804, LOCALE_SNAME, u"zh-CN"},
        {0x0412, LOCALE_IDEFAULTANSICODEPAGE, u"949"},
        {0x0404, LOCALE_IDEFAULTANSICODEPAGE, u"950"},
        {0x0415, LOCALE_IDEFAULTANSICODEPAGE, u"1250"},
        {0x0409 | 0x10000, LOCALE_SISO639LANGNAME, u"en"}, // a sort id changes nothing
        {LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, u"en"},
        {0x0409, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, u"."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Locale(c.lcid, c.type), c.text) << std::hex << c.lcid << " " << c.type;
    }
    // Size query, small buffer, numbers, unknown locale and type.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, nullptr, 0), 8);
    WCHAR buf[4];
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, buf, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    DWORD number = 0;
    // The buffer size is counted in 16-bit characters even when a number is asked for, so a
    // four-byte DWORD is passed as 2 and the result is also 2.
    EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&number), 2),
              2);
    EXPECT_EQ(number, 932u);
    EXPECT_EQ(GetLocaleInfoW(0x0999, LOCALE_SDECIMAL, buf, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, buf, 4), 0);

    // The defaults follow the facts.
    MachineFacts f;
    // The interface language is set apart from the two locales, to show that it does not follow
    // the user locale.
    f.userLcid = 0x0407;
    f.systemLcid = 0x0407;
    f.uiLanguage = 0x0411;
    machine.SetFacts(f);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
    EXPECT_EQ(Locale(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(Locale(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO639LANGNAME), u"de");
}

TEST_F(MachineTest, EnvironmentOfTheMachine) {
    WCHAR buf[64];
    EXPECT_EQ(GetEnvironmentVariableW(u"SystemRoot", buf, 64), 10u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
    // On success the result leaves out the terminator (10 above for the same path), but with a
    // short buffer it is the size to allocate, terminator included.
    EXPECT_EQ(GetEnvironmentVariableW(u"WINDIR", buf, 5), 11u); // size needed
    EXPECT_EQ(GetEnvironmentVariableW(u"COMPUTERNAME", buf, 64), 8u);
    EXPECT_EQ(GetEnvironmentVariableW(u"HOME", buf, 64), 0u); // host variables stay outside
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

} // namespace system_info_test
