// Several registry calls kept as one change: all of them, or none.
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_change.h"
#include "tests/support/test_machine.h"

#include <string>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::RunInChild;

namespace registry_change_test {

namespace {

constexpr const char16_t* kKey = u"Software\\KAVOL\\Change";

LONG SetNumber(const char16_t* path, const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
        RegCloseKey(key);
    }
    return rc;
}

// The value, or -1 when it or its key is missing.
long Number(const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return -1;
    }
    DWORD value = 0, size = sizeof value;
    const LONG rc =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? static_cast<long>(value) : -1;
}

} // namespace

TEST_F(MachineTest, AChangeNotCommittedLeavesEveryKeyAndValueAsItWas) {
    ASSERT_EQ(SetNumber(kKey, u"Kept", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(u"Software\\KAVOL\\Change\\Below", u"Deep", 2), ERROR_SUCCESS);
    {
        RegistryChange change;
        EXPECT_EQ(SetNumber(kKey, u"Kept", 10), ERROR_SUCCESS);
        EXPECT_EQ(SetNumber(kKey, u"Fresh", 11), ERROR_SUCCESS);
        EXPECT_EQ(SetNumber(u"Software\\KAVOL\\New", u"Any", 12), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\Change\\Below"),
                  ERROR_SUCCESS);
        // The change reads its own writes while it lasts.
        EXPECT_EQ(Number(kKey, u"Kept"), 10);
        EXPECT_EQ(Number(u"Software\\KAVOL\\Change\\Below", u"Deep"), -1);
    }
    EXPECT_EQ(Number(kKey, u"Kept"), 1);
    EXPECT_EQ(Number(kKey, u"Fresh"), -1);
    EXPECT_EQ(Number(u"Software\\KAVOL\\New", u"Any"), -1);
    EXPECT_EQ(Number(u"Software\\KAVOL\\Change\\Below", u"Deep"), 2);
    // Another process finds the same.
    EXPECT_EQ(RunInChild([] { return Number(kKey, u"Fresh") == -1 ? 0 : 1; }), 0);
}

TEST_F(MachineTest, ACommittedChangeKeepsEveryWriteAndAnInnerOneWaitsForTheOuter) {
    {
        RegistryChange outer;
        EXPECT_EQ(SetNumber(kKey, u"One", 1), ERROR_SUCCESS);
        {
            RegistryChange inner;
            EXPECT_EQ(SetNumber(kKey, u"Two", 2), ERROR_SUCCESS);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(Number(kKey, u"Two"), 2);
        // A call that fails inside the change takes back only its own part.
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\Missing"),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(
        RunInChild([] { return Number(kKey, u"One") == 1 && Number(kKey, u"Two") == 2 ? 0 : 1; }),
        0);
    {
        RegistryChange outer;
        {
            RegistryChange inner;
            EXPECT_EQ(SetNumber(kKey, u"Three", 3), ERROR_SUCCESS);
            EXPECT_TRUE(inner.Commit());
        }
        // The outer change ends without its commit: the inner one's write goes too.
    }
    EXPECT_EQ(Number(kKey, u"Three"), -1);
    EXPECT_EQ(Number(kKey, u"One"), 1);
}

} // namespace registry_change_test
