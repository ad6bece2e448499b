// Fuzz target: a security descriptor read back from storage as any program
// may have left it beside a file or folder: read for the file itself and
// for a child that inherits from its folder, changed with SetFileSecurityW
// (which merges what is stored), and the descriptor read back used in an
// access check.
//
// Input: one control byte (bit 0: stored on the folder, read for a child
// file), then the stored bytes.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/file.h"
#include "platform/kernel/security.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/xattr.h>

namespace {

constexpr const char* kStoredSecurity = "user.zelp.sd";
constexpr const char16_t* kFolder = u"C:\\FuzzSecurity";
constexpr const char16_t* kFile = u"C:\\FuzzSecurity\\file.txt";

void CheckAccess(PSECURITY_DESCRIPTOR sd) {
    if (!ImpersonateSelf(SecurityImpersonation)) {
        return;
    }
    HANDLE token = nullptr;
    if (OpenThreadToken(nullptr, TOKEN_QUERY, FALSE, &token)) {
        GENERIC_MAPPING map{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
        BYTE privileges[20];
        DWORD length = sizeof privileges;
        DWORD granted = 0;
        BOOL status = FALSE;
        (void)AccessCheck(sd, token, FILE_GENERIC_WRITE, &map,
                          reinterpret_cast<PPRIVILEGE_SET>(privileges), &length, &granted, &status);
        CloseHandle(token);
    }
    RevertToSelf();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool planted = [] {
        zelp::fuzz::Plant(kFile, std::string("contents"));
        return true;
    }();
    (void)planted;
    if (size == 0) {
        return 0;
    }
    const bool onFolder = (data[0] & 1) != 0;
    ++data;
    --size;
    const std::string folder = zelp::fuzz::Host(kFolder);
    const std::string file = zelp::fuzz::Host(kFile);
    removexattr(folder.c_str(), kStoredSecurity);
    removexattr(file.c_str(), kStoredSecurity);
    if (setxattr((onFolder ? folder : file).c_str(), kStoredSecurity, data, size, 0) != 0) {
        return 0;
    }
    const SECURITY_INFORMATION all =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    (void)GetFileSecurityW(kFile, all, nullptr, 0, &needed);
    if (needed != 0 && needed < (1u << 20)) {
        std::unique_ptr<BYTE[]> sd(new BYTE[needed]);
        if (GetFileSecurityW(kFile, all, sd.get(), needed, &needed)) {
            CheckAccess(sd.get());
            // Merged with what is stored and written again.
            (void)SetFileSecurityW(kFile, OWNER_SECURITY_INFORMATION, sd.get());
        }
    }
    return 0;
}
