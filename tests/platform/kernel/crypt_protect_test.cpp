// Data protection: round trip, entropy, tampering, another machine, the
// rights of the machine secret, and blobs sealed for one user.
#include "platform/kernel/crypt_protect.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "tests/support/older_sealed_value.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zelp::test {
namespace crypt_protect_test {
namespace {

class CryptProtectTest : public MachineTest {
  protected:
    std::vector<BYTE> Protect(const std::string& text, const char* entropy = nullptr) {
        DATA_BLOB in{static_cast<DWORD>(text.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
        DATA_BLOB e{entropy ? static_cast<DWORD>(std::strlen(entropy)) : 0,
                    reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, u"note", entropy ? &e : nullptr, nullptr, nullptr,
                                     CRYPTPROTECT_LOCAL_MACHINE, &out));
        std::vector<BYTE> bytes(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
        return bytes;
    }
    // The text, or "<refused:N>" with the last error.
    std::string Unprotect(std::vector<BYTE> blob, const char* entropy = nullptr) {
        DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
        DATA_BLOB e{entropy ? static_cast<DWORD>(std::strlen(entropy)) : 0,
                    reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
        DATA_BLOB out{};
        WCHAR* description = nullptr;
        if (!CryptUnprotectData(&in, &description, entropy ? &e : nullptr, nullptr, nullptr, 0,
                                &out)) {
            return "<refused:" + std::to_string(::GetLastError()) + ">";
        }
        std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
        EXPECT_EQ(std::u16string(description), u"note");
        LocalFree(out.pbData);
        LocalFree(description);
        return text;
    }
    std::string SecretPath() { return machine.root() + "/" + platform::kMachineSecretFile; }
};

TEST_F(CryptProtectTest, RoundTripWithEntropy) {
    const std::vector<BYTE> blob = Protect("Key42", "wdmAuthenticationNetworkKeySealed");
    EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "ZDP1");
    EXPECT_EQ(std::string(blob.begin(), blob.end()).find("Key42"), std::string::npos);
    EXPECT_EQ(Unprotect(blob, "wdmAuthenticationNetworkKeySealed"), "Key42");
    EXPECT_EQ(Unprotect(Protect("")), "");
    // Two seals of one text differ (fresh nonce) and both open.
    EXPECT_NE(Protect("same"), Protect("same"));
    struct stat st {};
    ASSERT_EQ(::stat(SecretPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CryptProtectTest, RefusesWhatIsNotIntact) {
    const std::vector<BYTE> blob = Protect("secret", "A");
    const std::string refused = "<refused:" + std::to_string(ERROR_INVALID_DATA) + ">";
    EXPECT_EQ(Unprotect(blob, "B"), refused);
    EXPECT_EQ(Unprotect(blob), refused);
    for (std::size_t i : {std::size_t{5}, std::size_t{9}, std::size_t{30}, blob.size() - 1}) {
        std::vector<BYTE> bad = blob;
        bad[i] ^= 0x40;
        EXPECT_EQ(Unprotect(bad, "A"), refused) << i;
    }
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{35}, blob.size() - 1}) {
        EXPECT_EQ(Unprotect(std::vector<BYTE>(blob.begin(), blob.begin() + n), "A"), refused) << n;
    }
    DATA_BLOB out{};
    EXPECT_FALSE(CryptUnprotectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CryptProtectTest, ABlobOfAnotherMachineDoesNotOpen) {
    const std::vector<BYTE> blob = Protect("secret");
    TempMachine other;
    EXPECT_EQ(Unprotect(blob), "<refused:" + std::to_string(ERROR_INVALID_DATA) + ">");
}

TEST_F(CryptProtectTest, ASecretOthersCanReadIsNotUsed) {
    Protect("x");
    ASSERT_EQ(::chmod(SecretPath().c_str(), 0644), 0);
    DATA_BLOB in{1, reinterpret_cast<BYTE*>(const_cast<char*>("x"))};
    DATA_BLOB out{};
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                  CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A link in its place is refused too.
    std::filesystem::remove(SecretPath());
    std::filesystem::create_symlink("/etc/hostname", SecretPath());
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                  CRYPTPROTECT_LOCAL_MACHINE, &out));
}

// The machine's user becomes NAME (an administrator or not), with a profile.
void BecomeUser(const TempMachine& machine, const char16_t* name, bool administrator) {
    platform::MachineFacts facts;
    facts.userName = name;
    facts.administrator = administrator;
    std::string why;
    ASSERT_TRUE(platform::MachineInit(machine.root(), facts, &why)) << why;
    platform::MachineReset();
}

// A blob sealed for its user (no CRYPTPROTECT_LOCAL_MACHINE) opens for that
// user only: not for another user, administrator or not, who has a secret
// of their own and cannot read the first user's.
TEST_F(CryptProtectTest, AUserScopeBlobOpensForItsUserOnly) {
    const std::string text = "4829";
    DATA_BLOB in{static_cast<DWORD>(text.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    const auto seal = [&](DWORD flags) {
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, u"note", nullptr, nullptr, nullptr, flags, &out));
        std::vector<BYTE> bytes(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
        return bytes;
    };
    BecomeUser(machine, u"Alice", false);
    const std::vector<BYTE> alices = seal(CRYPTPROTECT_UI_FORBIDDEN);
    const std::vector<BYTE> machines = seal(CRYPTPROTECT_LOCAL_MACHINE);
    EXPECT_EQ(Unprotect(alices), text);
    const std::string refused = "<refused:" + std::to_string(ERROR_INVALID_DATA) + ">";
    for (const auto& [name, administrator] : {std::pair{u"Bob", false}, std::pair{u"User", true}}) {
        BecomeUser(machine, name, administrator);
        EXPECT_EQ(Unprotect(alices), refused);
        EXPECT_EQ(Unprotect(machines), text); // machine scope opens for every user
        // Alice's secret is hers alone.
        HANDLE key =
            CreateFileW(u"C:\\Users\\Alice\\AppData\\Roaming\\Microsoft\\Protect\\user.key",
                        GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(key, INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // Account names are not case-sensitive: "ALICE" is Alice.
    BecomeUser(machine, u"ALICE", false);
    EXPECT_EQ(Unprotect(alices), text);
}

// Opens a held password with the check that asks whether it should be sealed
// again: its text, or "<refused:N>"; again is set when it should.
std::u16string OpenHeld(std::string_view sealed, bool& again) {
    std::string bytes(sealed);
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    std::u16string name(kOlderSealedName);
    DATA_BLOB entropy{static_cast<DWORD>(name.size() * sizeof(char16_t)),
                      reinterpret_cast<BYTE*>(name.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr,
                            CRYPTPROTECT_VERIFY_PROTECTION, &out)) {
        const std::string why = "<refused:" + std::to_string(::GetLastError()) + ">";
        return std::u16string(why.begin(), why.end());
    }
    again = ::GetLastError() == CRYPT_I_NEW_PROTECTION_REQUIRED;
    std::u16string text(reinterpret_cast<char16_t*>(out.pbData), out.cbData / sizeof(char16_t));
    LocalFree(out.pbData);
    return text;
}

// A password an older version sealed for its user (with the machine secret
// and flag word 0) still opens, and says it should be sealed again; one
// sealed now is its user's (flag word 0x80000000) and says nothing.
TEST_F(CryptProtectTest, AnOlderUserBlobOpensAndAsksToBeSealedAgain) {
    ASSERT_TRUE(PutOlderMachineSecret(machine.root()));
    bool again = false;
    EXPECT_EQ(OpenHeld(kOlderSealedValue, again), kOlderSealedText);
    EXPECT_TRUE(again);

    std::u16string text(kOlderSealedText);
    std::u16string name(kOlderSealedName);
    DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(char16_t)),
                 reinterpret_cast<BYTE*>(text.data())};
    DATA_BLOB entropy{static_cast<DWORD>(name.size() * sizeof(char16_t)),
                      reinterpret_cast<BYTE*>(name.data())};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr,
                                 CRYPTPROTECT_UI_FORBIDDEN, &out));
    const std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    EXPECT_EQ(sealed.substr(kSealedFlagsOffset, 4), std::string("\x00\x00\x00\x80", 4));
    again = true;
    EXPECT_EQ(OpenHeld(sealed, again), kOlderSealedText);
    EXPECT_FALSE(again);
}

} // namespace
} // namespace crypt_protect_test
} // namespace zelp::test
