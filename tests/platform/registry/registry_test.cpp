/*
 * Checks the registry calls on a test machine: values, enumeration, deletion, access rights,
 * refused handles and paths, and the ANSI forms. Much of it concerns several processes, so a step
 * is run in a child and its outcome comes back as an exit code, while the parent reads the same
 * key. The helpers near the top write and check one shared set of values of different types for
 * that purpose. The last two tests alternate writes and reads, to show that a read reflects the
 * latest change. Keys opened here are owned by the test and closed with RegCloseKey.
 */
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/support/fixture_printer.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::RunInChild;

namespace registry_test {

namespace {

// Gives the raw bytes a string value is stored as: two per character, then two zero bytes unless
// the terminator is declined. "one" becomes 8 bytes.
std::string Bytes(std::u16string_view text, bool terminator = true) {
    std::string b(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    if (terminator) {
        b.append(2, '\0');
    }
    return b;
}

// One value to store, with its data already in raw bytes so that all types can be written and
// compared in the same way.
struct TypedValue {
    const char16_t* name;
    DWORD type;
    std::string data;
};

// The set covers cases that are easily lost in storage: text outside ASCII, zero bytes inside
// binary data, data of length 0, and the default value, whose name is empty. The blob gives its
// length explicitly, because a string built from the literal alone would stop at its first zero
// byte.
std::vector<TypedValue> EveryType() {
    DWORD dword = 0xDEADBEEF;
    // A multi-string ends with an empty string, so Bytes(u"") adds the closing two zero bytes: 8 +
    // 8 + 2 = 18 bytes.
    std::string multi = Bytes(u"one") + Bytes(u"two") + Bytes(u"");
    return {
        {u"Text", REG_SZ, Bytes(u"Grüße, ZELP")},
        {u"Expand", REG_EXPAND_SZ, Bytes(u"%SystemRoot%\\temp")},
        {u"Multi", REG_MULTI_SZ, multi},
        {u"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&dword), 4)},
        {u"Blob", REG_BINARY, std::string("\x00\x01\xff\x00zz", 6)},
        {u"Empty", REG_BINARY, std::string()},
        {u"", REG_SZ, Bytes(u"default value")},
    };
}

// The caller owns the returned handle and must close it. A failed create is recorded but does not
// stop the test, and the handle returned then may be null.
HKEY Create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// Reads a value with the size query first, as callers do.
LONG Read(HKEY key, const char16_t* name, DWORD& type, std::string& data) {
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    data.assign(size, '\0');
    rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // The second call reports how many bytes it delivered, and the string is cut to that, so the
    // comparison does not include padding.
    data.resize(size);
    return rc;
}

// Reports failure by return value because it also runs in a child, where the exit code is what
// reaches the parent: 1 for the create, 2 for a value, 3 for the close.
int WriteAll(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return 1;
    }
    for (const auto& v : EveryType()) {
        if (RegSetValueExW(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                           static_cast<DWORD>(v.data.size())) != ERROR_SUCCESS) {
            return 2;
        }
    }
    return RegCloseKey(key) == ERROR_SUCCESS ? 0 : 3;
}

// The result tells which value went wrong: 10 means the key did not open, 10 + n the n-th entry of
// EveryType. A 14, for example, points to "Number". The numbers do not overlap with those of
// WriteAll.
int CheckAll(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 10;
    }
    // Counted before the comparison, so the first value reports 11 and stays distinct from the
    // failed open.
    int n = 0;
    for (const auto& v : EveryType()) {
        ++n;
        DWORD type = 0;
        std::string data;
        if (Read(key, v.name, type, data) != ERROR_SUCCESS || type != v.type || data != v.data) {
            return 10 + n;
        }
    }
    RegCloseKey(key);
    return 0;
}

} // namespace

TEST_F(MachineTest, EveryTypeRoundTripsBetweenProcesses) {
    // Both roots go through both directions, since a value that its own writer can read back might
    // still be missing for another process.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // Written by a child, read here; written here, read by a child.
        EXPECT_EQ(RunInChild([&] { return WriteAll(root, u"Software\\KAVOL\\FromChild"); }), 0);
        EXPECT_EQ(CheckAll(root, u"Software\\KAVOL\\FromChild"), 0);
        EXPECT_EQ(WriteAll(root, u"Software\\KAVOL\\FromParent"), 0);
        EXPECT_EQ(RunInChild([&] { return CheckAll(root, u"Software\\KAVOL\\FromParent"); }), 0);
    }
    // A handle opened before a fork serves the child as well.
    HKEY inherited = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\KAVOL\\FromParent", 0, KEY_READ, &inherited),
        ERROR_SUCCESS);
    // The child uses the handle value it got from the parent without opening the key itself. A
    // size query is enough to prove that the handle works: a DWORD must report 4 bytes.
    EXPECT_EQ(RunInChild([&] {
                  DWORD size = 0;
                  return RegQueryValueExW(inherited, u"Number", nullptr, nullptr, nullptr, &size) ==
                                     ERROR_SUCCESS &&
                                 size == 4
                             ? 0
                             : 1;
              }),
              0);
    RegCloseKey(inherited);

    // The two hives are apart.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\KAVOL", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The same path exists under both roots. Deleting it under the current user must leave the
    // machine's copy with all its values.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\KAVOL\\FromChild"), ERROR_SUCCESS);
    EXPECT_EQ(CheckAll(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\FromChild"), 0);
}

// Two processes write to one key at the same time, and neither may lose or overwrite what the
// other stored.
TEST_F(MachineTest, ConcurrentWritersBothKeepTheirValues) {
    auto writer = [](const char16_t* prefix) {
        HKEY key = nullptr;
        LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv", 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS) {
            // An exit status carries just eight bits, so the error is folded into 100 to 199,
            // clear of the 2 used for a failed write. Error 5, for example, is reported as 105.
            return 100 + static_cast<int>(rc % 100); // the error, for the report
        }
        for (DWORD i = 0; i < 40; ++i) {
            std::u16string name = prefix;
            // Two digits are built by hand, so i = 7 gives "first07" and names stay distinct from
            // 00 to 39.
            name += static_cast<char16_t>(u'0' + i / 10);
            name += static_cast<char16_t>(u'0' + i % 10);
            if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4) !=
                ERROR_SUCCESS) {
                return 2;
            }
        }
        return 0;
    };
    // This child is started without waiting, so it can run alongside the second writer. It leaves
    // through _exit, so it does not go on into the rest of the test or run the parent's exit
    // handlers.
    pid_t first = fork();
    if (first == 0) {
        _exit(writer(u"first"));
    }
    EXPECT_EQ(RunInChild([&] { return writer(u"second"); }), 0);
    int status = 0;
    // The first writer must have ended before the values are counted; otherwise the count could be
    // taken while it is still writing.
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Two writers with 40 names each; the prefixes keep the names apart, so a smaller count means
    // a lost write.
    EXPECT_EQ(values, 80u);
    RegCloseKey(key);
}

TEST_F(MachineTest, OpeningAMissingKeyCreatesNothing) {
    // Starts as a non-null value, so the check below proves that a failed open sets the handle to
    // null.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\ZelpDrv", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\ZelpDrv", &key),
              ERROR_FILE_NOT_FOUND);
    // Starts at 99 so that the 0 must come from the call. It also shows that the failed opens left
    // no parent key such as SOFTWARE behind.
    DWORD subKeys = 99;
    EXPECT_EQ(RegQueryInfoKeyW(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);

    // RegCreateKeyW makes the whole path, and says so through the Ex form.
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\ZelpDrv", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD disposition = 0;
    // The same path in lower case finds the key made above, so the disposition says it was opened,
    // not created.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\kavol\\zelpdrv", 0, nullptr, 0,
                              KEY_READ, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

// Writing a value again under another spelling replaces its data but keeps the name as first
// written.
TEST_F(MachineTest, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zelp\\MixedCase");
    const char16_t text[] = u"first";
    ASSERT_EQ(RegSetValueExW(key, u"SpoolDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof text),
              ERROR_SUCCESS);
    const char16_t other[] = u"second";
    ASSERT_EQ(RegSetValueExW(key, u"SPOOLDIRECTORY", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(other), sizeof other),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\zelp\\mixedcase", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(Read(key, u"spooldirectory", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes(u"second"));
    char16_t name[64];
    DWORD cch = 64;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"SpoolDirectory");
    // Nothing at index 1 shows that the second write did not add a separate value.
    EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\ZELP", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The enumeration calls use this count both as buffer size and as result, so it is set back to
    // the full size before the next use.
    cch = 64;
    ASSERT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"MixedCase");
    EXPECT_EQ(cch, 9u);
    RegCloseKey(key);
}

TEST_F(MachineTest, EnumerationAndKeyInfoCountAndMeasure) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpPlugins\\Filter");
    // The subkeys are created out of alphabetical order, so the sorted list below cannot simply be
    // the order of creation.
    for (const char16_t* sub : {u"b-plugin", u"A", u"ccc-longest-name"}) {
        HKEY child = Create(key, sub);
        RegCloseKey(child);
    }
    const BYTE blob[10] = {};
    ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_BINARY, blob, 10), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"LongerName", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxValue = 0, cchClass = 8;
    // Filled beforehand to show that the query writes an empty class name over it.
    char16_t cls[8] = u"junk";
    FILETIME written{};
    // The lengths come from different entries: 16 characters from "ccc-longest-name", 10 from
    // "LongerName", and 10 bytes of data from "Count", whose name is the shorter one.
    ASSERT_EQ(RegQueryInfoKeyW(key, cls, &cchClass, nullptr, &subKeys, &maxSub, nullptr, &values,
                               &maxName, &maxValue, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 16u); // characters, no terminator
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 10u);
    EXPECT_EQ(maxValue, 10u);
    EXPECT_EQ(cls[0], u'\0');
    EXPECT_NE(written.dwHighDateTime, 0u);

    // Alphabetical without case; a short buffer is ERROR_MORE_DATA and the
    // caller may go on with the next index.
    std::vector<std::u16string> names;
    // The loop ends on ERROR_NO_MORE_ITEMS, not on the known number of subkeys. Buffer and count
    // are fresh in each round, because a call changes the count.
    for (DWORD i = 0;; ++i) {
        char16_t name[8];
        DWORD cch = 8;
        LONG rc = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // "b-plugin" has exactly eight characters and so does not fit in eight with its
        // terminator. On success the count leaves out the terminator and serves directly as the
        // string length.
        names.push_back(rc == ERROR_MORE_DATA ? u"(long)" : std::u16string(name, cch));
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"(long)", u"(long)"}));
    char16_t exact[17];
    DWORD cch = 16; // room for the name but not its terminator
    EXPECT_EQ(RegEnumKeyExW(key, 2, exact, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    cch = 17;
    EXPECT_EQ(RegEnumKeyExW(key, 2, exact, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(cch, 16u);

    // A handle without the enumerate right may not list.
    HKEY valuesOnly = nullptr;
    // A null path opens the same key again, here with fewer rights. The new handle is limited by
    // its own rights although the first one may do everything.
    ASSERT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_QUERY_VALUE, &valuesOnly), ERROR_SUCCESS);
    cch = 17;
    EXPECT_EQ(RegEnumKeyExW(valuesOnly, 0, exact, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(valuesOnly);
    RegCloseKey(key);
}

TEST_F(MachineTest, ValueQueryReportsSizesAndMoreData) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv");
    const char16_t text[] = u"C:\\ZELP\\Spool";
    ASSERT_EQ(RegSetValueExW(key, u"SpoolDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof text),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"SpoolDirectory", nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The text has 13 characters and a terminator, so 28 bytes are stored and reported.
    EXPECT_EQ(size, sizeof text);
    BYTE small[8];
    size = sizeof small;
    // A buffer that is too small still yields the type and the full size, so a caller can allocate
    // 28 bytes and ask again.
    EXPECT_EQ(RegQueryValueExW(key, u"SpoolDirectory", nullptr, &type, small, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A data buffer without a size pointer is refused, since the call could not know how much it
    // may write.
    EXPECT_EQ(RegQueryValueExW(key, u"SpoolDirectory", nullptr, &type, small, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(MachineTest, DeletingValuesAndKeys) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zelp\\Doomed\\Child");
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, u"Software\\Zelp\\Doomed");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_SUCCESS);
    // The value was written as "V" and is removed as "v"; the second attempt proves that it is
    // really gone.
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_FILE_NOT_FOUND);

    // A key with subkeys stays; its leaf goes first.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Zelp\\Doomed"), ERROR_ACCESS_DENIED);
    // The child goes through the open parent handle, again in another case. With it gone the
    // parent is a leaf and can be deleted, while the handle in key stays open for the checks
    // below.
    EXPECT_EQ(RegDeleteKeyW(key, u"CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, u"CHILD"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Zelp\\Doomed"), ERROR_SUCCESS);

    // The handle of a deleted key answers, but only that the key is gone.
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_KEY_DELETED);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_READ, &again), ERROR_KEY_DELETED);
    // The handle outlives its key and still has to be closed, which succeeds.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelp\\Doomed", 0, KEY_READ, &again),
              ERROR_FILE_NOT_FOUND);
}

// The account's rights are checked when a key is opened and again for changes made directly under
// the root. What the administrator stored stays readable.
TEST_F(MachineTest, NonAdministratorCannotWriteTheMachineHive) {
    // Prepared by the administrator.
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv");
    const char16_t text[] = u"C:\\Work";
    ASSERT_EQ(RegSetValueExW(key, u"_ZELPDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof text),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The change of account comes after the key is prepared, because creating it needs the right
    // to write to the machine hive.
    MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);

    struct Case {
        const char* what;
        REGSAM sam;
        // Asking for a right that the account lacks fails the whole open instead of granting the
        // rest: "set value" also asks for a permitted query right and is still denied.
        // MAXIMUM_ALLOWED asks for whatever is available and therefore succeeds.
        LONG expected;
    } const opens[] = {
        {"read", KEY_READ, ERROR_SUCCESS},
        {"write", KEY_WRITE, ERROR_ACCESS_DENIED},
        {"set value", KEY_QUERY_VALUE | KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {"all", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {"generic write", GENERIC_WRITE, ERROR_ACCESS_DENIED},
        {"maximum", MAXIMUM_ALLOWED, ERROR_SUCCESS},
    };
    for (const auto& c : opens) {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv", 0, c.sam, &k),
                  c.expected)
            << c.what;
        // The "read" and "maximum" cases get here. Trying a write shows that the handle for the
        // maximum did not quietly receive more than reading.
        if (k) {
            // Whatever was granted, it is not the right to write.
            EXPECT_EQ(RegSetValueExW(k, u"_ZELPDirectory", 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(text), sizeof text),
                      ERROR_ACCESS_DENIED)
                << c.what;
            RegCloseKey(k);
        }
    }
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\New", &k), ERROR_ACCESS_DENIED);
    // Creating a key changes the hive, so it is denied even though the handle itself would have
    // been for reading.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\New", 0, nullptr, 0, KEY_READ,
                              nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"X", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpDrv"), ERROR_ACCESS_DENIED);
    // The answer is "not found" and not "access denied", which shows that the refused creates left
    // nothing behind.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\New", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);

    // The user's own hive stays writable.
    HKEY mine = Create(HKEY_CURRENT_USER, u"Software\\KAVOL\\DRIVER\\SETTINGS");
    DWORD enabled = 1;
    EXPECT_EQ(RegSetValueExW(mine, u"Enabled", 0, REG_DWORD, reinterpret_cast<BYTE*>(&enabled), 4),
              ERROR_SUCCESS);
    RegCloseKey(mine);
}

// The account may write to this hive, so the refusals here come from the rights asked for at open
// time, not from who the user is.
TEST_F(MachineTest, AHandleWritesOnlyWithTheRightsItWasOpenedWith) {
    HKEY created = Create(HKEY_CURRENT_USER, u"Software\\Zelp");
    RegCloseKey(created);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelp", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD v = 7;
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, u"V"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    // The KEY_READ asked for here concerns the child. What is missing is the right of the parent
    // handle to create subkeys.
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);

    // The opposite case: a handle opened just to set values can store one but may not read it
    // back.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelp", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(MachineTest, BadHandlesAndPathsAreRefused) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zelp");
    // Closed on purpose; the variable keeps the old value and serves below as an example of a
    // handle that is no longer valid.
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    // Covers null, a handle already closed, a made-up number and a value with all bits set. For
    // the closed one, the RegCloseKey in the loop is a second close, which must be reported and do
    // no harm.
    for (HKEY bad : {static_cast<HKEY>(nullptr), key, reinterpret_cast<HKEY>(0x1234),
                     reinterpret_cast<HKEY>(~std::uintptr_t(0))}) {
        EXPECT_EQ(RegQueryValueExW(bad, u"V", nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        HKEY out = nullptr;
        EXPECT_EQ(RegOpenKeyExW(bad, u"X", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    }
    // The predefined roots were not opened by a caller, yet closing one reports success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    // A single key name may have at most 255 characters, so 256 is the first length to be refused.
    std::u16string tooLong(256, u'x');
    // A high surrogate followed by an ordinary letter is not valid UTF-16, and the name is refused
    // rather than altered.
    std::u16string unpaired = u"Soft\xD800ware";
    struct Case {
        std::u16string path;
        LONG expected;
    } const cases[] = {
        {u"\\Software", ERROR_BAD_PATHNAME},  {u"Software\\\\Zelp", ERROR_INVALID_PARAMETER},
        {tooLong, ERROR_INVALID_PARAMETER},   {unpaired, ERROR_INVALID_PARAMETER},
        {u"Software\\Zelp\\", ERROR_SUCCESS},
    };
    // The position of the backslash matters: at the front it is a bad path name, doubled it is an
    // invalid parameter, and a single one at the end is accepted.
    for (const auto& c : cases) {
        HKEY out = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_READ,
                                  nullptr, &out, nullptr),
                  c.expected);
        // The result is not checked, because a refused path leaves no key to close.
        RegCloseKey(out);
    }
}

// Uses plain TEST, as the MachineTest fixture would supply the machine that has to be absent here.
// Which error comes back is left open; what counts is that the open fails and the handle is null.
TEST(RegistryNoMachineTest, WithoutAMachineRootNothingOpens) {
    unsetenv(kMachineEnv);
    MachineReset();
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
}

TEST_F(MachineTest, AnsiFormsSpellNamesInTheMachineCodePage) {
    MachineFacts japanese;
    japanese.codePage = 932;
    machine.SetFacts(japanese);
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpPlugins\\Filter");
    HKEY child = Create(key, u"\u30D7\u30EA\u30F3\u30BF"); // four characters, eight bytes
    RegCloseKey(child);
    child = Create(key, u"ab");
    RegCloseKey(child);
    DWORD subKeys = 0, maxA = 0, maxW = 0;
    // The ANSI form measures names in bytes of the machine's code page and the wide form in
    // characters. The same four-character name therefore gives 8 here and 4 below.
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxA, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxW, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxA, 8u);
    EXPECT_EQ(maxW, 4u);

    char name[16];
    // Just enough for "ab" and its terminator; on success the count drops to 2.
    DWORD cch = 3;
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), "ab");
    EXPECT_EQ(cch, 2u);
    // The second name takes eight bytes, so eight leaves no room for the terminator and nine is
    // the smallest size that works.
    cch = 8;
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    cch = 9;
    ASSERT_EQ(RegEnumKeyExA(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // Each character takes two bytes, and some second bytes, such as 0x76 and 0x5E, are also ASCII
    // characters. Code that treats bytes singly would misread them.
    EXPECT_EQ(std::string(name), "\x83\x76\x83\x8A\x83\x93\x83\x5E");
    EXPECT_EQ(cch, 8u);
    cch = 9;
    EXPECT_EQ(RegEnumKeyExA(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyExA(reinterpret_cast<HKEY>(0x99), 0, name, &cch, nullptr, nullptr, nullptr,
                            nullptr),
              ERROR_INVALID_HANDLE);
    RegCloseKey(key);
}

// A printer's record is read with all its values at once within one call;
// what another process (or this one) writes between calls is seen by the
// next call all the same.
TEST_F(MachineTest, PrinterValuesWrittenBetweenCallsAreSeenByTheNextRead) {
    // The three driver files are put in place before the printer is added. Their content is just
    // their own name, as nothing in this test loads them.
    for (const char* name : {"fixgr.dll", "fixui.dll", "FIX.ZPD"}) {
        zelp::test::WriteHostFile(
            machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\") + "/" + name, name);
    }
    std::u16string printerName = u"Shared Queue";
    HANDLE printer = zelp::test::AddFixturePrinter(printerName, u"ZELP Fixture", u"FIX.ZPD",
                                                   u"fixgr.dll", u"fixui.dll");
    ASSERT_NE(printer, nullptr);

    // Reads the printer in the usual two steps: the first call is expected to fail and supplies
    // the size, the second fills the buffer. It returns false if the second call fails.
    auto record = [&](std::u16string& comment, std::u16string& location) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
            return false;
        }
        const auto* info2 = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // The structure points to text inside the buffer, which ends with this lambda, so the
        // strings are copied out. A null pointer counts as empty text.
        comment = info2->pComment ? info2->pComment : u"";
        location = info2->pLocation ? info2->pLocation : u"";
        return true;
    };
    // Goes past the spooler and writes straight into the printer's registry key, where
    // "Description" holds what the spooler reports as the comment. It returns 1 if the key does
    // not open and 2 if a write fails, so that it can serve as a child's exit code.
    auto writeValues = [](const char16_t* comment, const char16_t* location) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Shared Queue", 0,
                          KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            return 1;
        }
        std::string c = Bytes(comment), l = Bytes(location);
        LONG rc =
            RegSetValueExW(key, u"Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.data()),
                           static_cast<DWORD>(c.size()));
        if (rc == ERROR_SUCCESS) {
            rc =
                RegSetValueExW(key, u"Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(l.data()),
                               static_cast<DWORD>(l.size()));
        }
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 2;
    };

    std::u16string comment, location;
    // This read comes before any change, so if the spooler kept the record between calls, the
    // steps below would get the old text.
    ASSERT_TRUE(record(comment, location));
    EXPECT_EQ(comment, u"");
    const struct {
        bool inChild;
        const char16_t* comment;
        const char16_t* location;
    } steps[] = {
        {true, u"from the child", u"room 1"},
        {false, u"from the parent", u"room 2"},
        {true, u"from the child again", u"room 3"},
    };
    // Writes from a child and from this process alternate, with new texts each time, so an answer
    // left over from the step before cannot pass.
    for (const auto& step : steps) {
        if (step.inChild) {
            EXPECT_EQ(RunInChild([&] { return writeValues(step.comment, step.location); }), 0);
        } else {
            EXPECT_EQ(writeValues(step.comment, step.location), 0);
        }
        ASSERT_TRUE(record(comment, location));
        EXPECT_EQ(comment, step.comment);
        EXPECT_EQ(location, step.location);
        // Printer data of the same printer, also read through the spooler.
        DWORD type = 0, needed = 0;
        // A mutable string is used because the call takes a non-const name pointer.
        std::u16string valueName = u"Missing";
        EXPECT_EQ(GetPrinterDataW(printer, valueName.data(), &type, nullptr, 0, &needed),
                  static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    ClosePrinter(printer);
}

// Reads repeated while nothing changes are answered from the process's read
// cache; a change by another process (or by this one) is seen by the very
// next read, whether it changes a value, removes it, or removes and
// re-creates the key the path names.
TEST_F(MachineTest, RepeatedReadsSeeEveryChangeAtOnce) {
    const char16_t* path = u"Software\\KAVOL\\Cached";
    // Takes a number and returns 0 on success, as do the two removing lambdas, which ignore the
    // number. The shared signature lets one table hold all three, and the result can be a child's
    // exit code.
    auto set = [&](DWORD value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return 1;
        LONG rc = RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 2;
    };
    auto removeValue = [&](DWORD) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return 1;
        LONG rc = RegDeleteValueW(key, u"Number");
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 2;
    };
    auto removeKey = [&](DWORD) {
        return RegDeleteKeyW(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS ? 0 : 1;
    };
    // The value read through a key opened afresh: its number, -1 without
    // the value, -2 without the key.
    auto read = [&]() -> long long {
        // The key is opened anew for each read, so the path lookup is tested along with the value.
        // The wide return type keeps -1 and -2 apart from any DWORD, even 0xFFFFFFFF.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -2;
        DWORD value = 0, size = 4;
        LONG rc = RegQueryValueExW(key, u"Number", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
    };
    ASSERT_EQ(set(1), 0);
    // The steps walk through 2, no value, 3, no key, 4, 5, no key and 6. Setting a value after the
    // key was removed creates it again, so a cache tied to the old key would show up. Both kinds
    // of process get to write and to remove the key.
    const struct {
        bool inChild;
        std::function<int(DWORD)> change;
        DWORD value;
        long long expected;
    } steps[] = {
        {true, set, 2, 2},         {true, removeValue, 0, -1}, {true, set, 3, 3},
        {true, removeKey, 0, -2},  {true, set, 4, 4},          {false, set, 5, 5},
        {false, removeKey, 0, -2}, {true, set, 6, 6},
    };
    for (const auto& step : steps) {
        // Besides comparing, these two reads make sure the old state was read just before the
        // change, so the cache has an outdated answer to give if it misses the change.
        EXPECT_EQ(read(), read()); // the cache answers alike
        if (step.inChild) {
            EXPECT_EQ(RunInChild([&] { return step.change(step.value); }), 0);
        } else {
            EXPECT_EQ(step.change(step.value), 0);
        }
        EXPECT_EQ(read(), step.expected);
        // The second read must agree too; otherwise the first could be right while the old answer
        // was still kept for later.
        EXPECT_EQ(read(), step.expected);
    }
}

} // namespace registry_test
