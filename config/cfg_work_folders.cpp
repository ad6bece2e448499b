#include "config/cfg_work_folders.h"

#include "config/cfg_device_config.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"
#include "settings/neighbour_services.h"

#include <cstring>
#include <string>

namespace {

// Rights of Everyone on the work folder: read, write, execute and delete,
// without WRITE_DAC and WRITE_OWNER.
constexpr DWORD kEveryoneRights =
    FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// folder "\" leaf into path; false when it does not fit.
bool JoinEntry(WCHAR* path, const WCHAR* folder, const WCHAR* leaf) {
    DWORD a = static_cast<DWORD>(lstrlenW(folder));
    DWORD b = static_cast<DWORD>(lstrlenW(leaf));
    if (a + 1 + b + 1 > MAX_PATH) {
        return false;
    }
    std::memmove(path, folder, a * sizeof(WCHAR));
    path[a] = u'\\';
    std::memcpy(path + a + 1, leaf, (b + 1) * sizeof(WCHAR));
    return true;
}

// A well-known SID written into place; its length.
DWORD PutSid(WELL_KNOWN_SID_TYPE type, BYTE* at) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    return CreateWellKnownSid(type, nullptr, at, &size) ? size : 0;
}

BOOL Apply(const WCHAR* path, DWORD flags, void* descriptor, DWORD information) {
    if (zelp::platform::IsLinkW(path)) {
        return FALSE;
    }
    SetFileSecurityW(path, information, descriptor);
    if (!(flags & kCfgApplyPathOnly)) {
        CfgApplySecurityToContents(path, descriptor, flags, information);
    }
    return TRUE;
}

// The part WHAT of a file's security descriptor, in memory the caller
// gives back with LocalFree; nullptr when it cannot be read.
void* ReadFileSecurity(const WCHAR* path, DWORD what) {
    DWORD need = 0;
    GetFileSecurityW(path, what, nullptr, 0, &need);
    void* sd = need != 0 ? LocalAlloc(LPTR, need) : nullptr;
    if (sd != nullptr && !GetFileSecurityW(path, what, sd, need, &need)) {
        LocalFree(sd);
        sd = nullptr;
    }
    return sd;
}

// Whether the owner of a folder is BUILTIN\Administrators or SYSTEM.
bool OwnedBySystem(const WCHAR* path) {
    void* sd = ReadFileSecurity(path, OWNER_SECURITY_INFORMATION);
    bool ok = false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (sd && GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner) {
        BYTE admins[SECURITY_MAX_SID_SIZE];
        BYTE system[SECURITY_MAX_SID_SIZE];
        ok = (PutSid(WinBuiltinAdministratorsSid, admins) && EqualSid(owner, admins)) ||
             (PutSid(WinLocalSystemSid, system) && EqualSid(owner, system));
    }
    LocalFree(sd);
    return ok;
}

} // namespace

void* CfgBuildEveryoneSecurityDescriptor() {
    // One local block: descriptor, ACL, then the four SIDs.
    constexpr DWORD kSids = 4;
    const DWORD aclOffset = SECURITY_DESCRIPTOR_MIN_LENGTH;
    const DWORD aclSize = sizeof(ACL) + kSids * (8 + SECURITY_MAX_SID_SIZE);
    const DWORD sidOffset = aclOffset + aclSize;
    auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, sidOffset + kSids * SECURITY_MAX_SID_SIZE));
    if (!block) {
        return nullptr;
    }
    BYTE* system = block + sidOffset;
    BYTE* admins = system + SECURITY_MAX_SID_SIZE;
    BYTE* everyone = admins + SECURITY_MAX_SID_SIZE;
    BYTE* creator = everyone + SECURITY_MAX_SID_SIZE;
    auto* acl = reinterpret_cast<PACL>(block + aclOffset);
    // CREATOR OWNER makes whoever creates a file in the folder its owner,
    // which the preset list and the settings-file verbs ask before a user
    // who is no administrator changes a file of the shared folder.
    if (!PutSid(WinLocalSystemSid, system) || !PutSid(WinBuiltinAdministratorsSid, admins) ||
        !PutSid(WinWorldSid, everyone) || !PutSid(WinCreatorOwnerSid, creator) ||
        !InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherit, FILE_ALL_ACCESS, system) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherit, FILE_ALL_ACCESS, admins) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherit, kEveryoneRights, everyone) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, kInherit | INHERIT_ONLY_ACE, FILE_ALL_ACCESS,
                               creator) ||
        !InitializeSecurityDescriptor(block, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(block, TRUE, acl, FALSE)) {
        LocalFree(block);
        return nullptr;
    }
    return block;
}

void CfgFreeSecurityDescriptor(void* descriptor) {
    LocalFree(descriptor);
}

void* CfgBuildAdministratorsOwnerDescriptor() {
    auto* block = static_cast<BYTE*>(
        GlobalAlloc(GPTR, SECURITY_DESCRIPTOR_MIN_LENGTH + SECURITY_MAX_SID_SIZE));
    if (!block) {
        return nullptr;
    }
    BYTE* admins = block + SECURITY_DESCRIPTOR_MIN_LENGTH;
    if (!PutSid(WinBuiltinAdministratorsSid, admins) ||
        !InitializeSecurityDescriptor(block, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(block, admins, FALSE)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

void CfgFreeOwnerDescriptor(void* descriptor) {
    GlobalFree(descriptor);
}

BOOL CfgUserMayChangeFile(const WCHAR* path) {
    if (path == nullptr || path[0] == 0 || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES ||
        CfgIsUserAdministrator()) {
        return TRUE;
    }
    BOOL mine = FALSE;
    HANDLE token = nullptr;
    DWORD need = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return FALSE;
    }
    GetTokenInformation(token, TokenUser, nullptr, 0, &need);
    void* user = need != 0 ? LocalAlloc(LPTR, need) : nullptr;
    void* sd = ReadFileSecurity(path, OWNER_SECURITY_INFORMATION);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (user != nullptr && sd != nullptr &&
        GetTokenInformation(token, TokenUser, user, need, &need) &&
        GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner != nullptr) {
        mine = EqualSid(owner, static_cast<TOKEN_USER*>(user)->User.Sid) ? TRUE : FALSE;
    }
    LocalFree(sd);
    LocalFree(user);
    CloseHandle(token);
    return mine;
}

BOOL CfgUserMayReadFile(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return TRUE;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_ACCESS_DENIED ? FALSE : TRUE;
    }
    CloseHandle(file);
    return TRUE;
}

BOOL CfgKeepFileToOwner(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return FALSE;
    }
    DWORD need = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &need);
    void* user = need != 0 ? LocalAlloc(LPTR, need) : nullptr;
    const bool known = user != nullptr && GetTokenInformation(token, TokenUser, user, need, &need);
    CloseHandle(token);
    // One local block: descriptor, ACL, then the system's and the
    // administrators' SIDs; the user's SID stays in the token's block.
    constexpr DWORD kSids = 3;
    const DWORD aclOffset = SECURITY_DESCRIPTOR_MIN_LENGTH;
    const DWORD aclSize = sizeof(ACL) + kSids * (8 + SECURITY_MAX_SID_SIZE);
    const DWORD sidOffset = aclOffset + aclSize;
    auto* block = known
                      ? static_cast<BYTE*>(LocalAlloc(LPTR, sidOffset + 2 * SECURITY_MAX_SID_SIZE))
                      : nullptr;
    BOOL done = FALSE;
    if (block != nullptr) {
        BYTE* system = block + sidOffset;
        BYTE* admins = system + SECURITY_MAX_SID_SIZE;
        auto* acl = reinterpret_cast<PACL>(block + aclOffset);
        PSID own = static_cast<TOKEN_USER*>(user)->User.Sid;
        done = PutSid(WinLocalSystemSid, system) && PutSid(WinBuiltinAdministratorsSid, admins) &&
               InitializeAcl(acl, aclSize, ACL_REVISION) &&
               AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, system) &&
               AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, admins) &&
               AddAccessAllowedAceEx(acl, ACL_REVISION, 0, FILE_ALL_ACCESS, own) &&
               InitializeSecurityDescriptor(block, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(block, TRUE, acl, FALSE);
        // Nothing of the folder's rights flows into the file any more.
        reinterpret_cast<SECURITY_DESCRIPTOR*>(block)->Control |= SE_DACL_PROTECTED;
        done = done && !zelp::platform::IsLinkW(path) &&
               SetFileSecurityW(path, DACL_SECURITY_INFORMATION, block);
        LocalFree(block);
    }
    LocalFree(user);
    return done;
}

namespace {

// Whether the access list of FOLDER names CREATOR OWNER.
bool NamesCreatorOwner(const WCHAR* folder) {
    void* sd = ReadFileSecurity(folder, DACL_SECURITY_INFORMATION);
    BYTE creator[SECURITY_MAX_SID_SIZE];
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    bool named = false;
    if (sd != nullptr && PutSid(WinCreatorOwnerSid, creator) &&
        GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present && dacl) {
        for (DWORD i = 0; i < dacl->AceCount && !named; ++i) {
            LPVOID ace = nullptr;
            named = GetAce(dacl, i, &ace) &&
                    EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, creator);
        }
    }
    LocalFree(sd);
    return named;
}

} // namespace

BOOL CfgUserMayReplaceFile(const WCHAR* path) {
    if (path == nullptr || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES ||
        CfgIsUserAdministrator()) {
        return TRUE;
    }
    WCHAR full[MAX_PATH + 1] = {};
    WCHAR* leaf = nullptr;
    const DWORD n = GetFullPathNameW(path, MAX_PATH + 1, full, &leaf);
    if (n == 0 || n > MAX_PATH || leaf == nullptr || leaf == full) {
        return TRUE;
    }
    leaf[-1] = 0; // the folder
    return !NamesCreatorOwner(full) || CfgUserMayChangeFile(path) ? TRUE : FALSE;
}

namespace {

// PATH in full form ("c:/_zelp/./a.zst" is "C:\\_zelp\\a.zst"); empty when it
// has none.
std::u16string FullPath(const WCHAR* p) {
    WCHAR buffer[MAX_PATH + 1] = {};
    const DWORD n =
        p != nullptr && p[0] != 0 ? GetFullPathNameW(p, MAX_PATH + 1, buffer, nullptr) : 0;
    return n > 0 && n <= MAX_PATH ? std::u16string(buffer, n) : std::u16string();
}

// Whether the full path FILE lies in the full folder FOLDER or below it.
bool LiesIn(const std::u16string& file, std::u16string folder) {
    while (!folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    return !file.empty() && !folder.empty() && file.size() > folder.size() &&
           lstrcmpiW(file.substr(0, folder.size()).c_str(), folder.c_str()) == 0 &&
           file[folder.size()] == u'\\';
}

} // namespace

BOOL CfgFindDriverStoreFolder(SettingContext* ctx, const WCHAR* path, WCHAR* folder,
                              DWORD capacity) {
    if (folder != nullptr && capacity > 0) {
        folder[0] = 0;
    }
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr) {
        return FALSE;
    }
    const std::u16string file = FullPath(path);
    WCHAR work[MAX_PATH + 1] = {};
    WCHAR user[MAX_PATH + 1] = {};
    WCHAR ini[MAX_PATH + 1] = {};
    CfgGetWorkFolder(ctx, work, MAX_PATH + 1);
    CfgGetUserWorkFolder(user, MAX_PATH + 1);
    CfgGetUserIniFolder(ini, MAX_PATH + 1, ctx);
    for (const WCHAR* store : {work, user, ini}) {
        const std::u16string full = FullPath(store);
        if (LiesIn(file, full)) {
            if (folder != nullptr && full.size() < capacity) {
                lstrcpynW(folder, full.c_str(), static_cast<INT>(capacity));
            }
            return TRUE;
        }
    }
    return FALSE;
}

CfgSharedFileRight CfgSharedFileRightOf(SettingContext* ctx, const WCHAR* path) {
    if (ctx == nullptr || path == nullptr || CfgIsUserAdministrator()) {
        return CfgSharedFileRight::kFree;
    }
    WCHAR folder[MAX_PATH + 1] = {};
    CfgGetWorkFolder(ctx, folder, MAX_PATH + 1);
    const std::u16string file = FullPath(path);
    if (!LiesIn(file, FullPath(folder))) {
        return CfgSharedFileRight::kFree;
    }
    const std::u16string ini = FullPath(CfgGetDriverIniPath(ctx));
    if (!ini.empty() && lstrcmpiW(file.c_str(), ini.c_str()) == 0) {
        return CfgSharedFileRight::kDriverIni;
    }
    return CfgUserMayChangeFile(file.c_str()) ? CfgSharedFileRight::kFree
                                              : CfgSharedFileRight::kNotOwned;
}

BOOL CfgApplyEveryoneDacl(const WCHAR* path, DWORD flags) {
    if (!path) {
        return FALSE;
    }
    void* sd = CfgBuildEveryoneSecurityDescriptor();
    if (!sd) {
        return FALSE;
    }
    BOOL result = Apply(path, flags, sd, DACL_SECURITY_INFORMATION);
    CfgFreeSecurityDescriptor(sd);
    return result;
}

BOOL CfgApplyAdministratorsOwner(const WCHAR* path, DWORD flags) {
    if (!path) {
        return FALSE;
    }
    void* sd = CfgBuildAdministratorsOwnerDescriptor();
    if (!sd) {
        return FALSE;
    }
    BOOL result = Apply(path, flags, sd, OWNER_SECURITY_INFORMATION);
    CfgFreeOwnerDescriptor(sd);
    return result;
}

void CfgApplySecurityToContents(const WCHAR* folder, void* descriptor, DWORD flags,
                                DWORD securityInformation) {
    if (!folder || !descriptor) {
        return;
    }
    auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
    auto* data = static_cast<WIN32_FIND_DATAW*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAW)));
    HANDLE find = INVALID_HANDLE_VALUE;
    if (path && data && JoinEntry(path, folder, u"*.*")) {
        find = FindFirstFileW(path, data);
    }
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (CfgIsDotEntry(data->cFileName) || !JoinEntry(path, folder, data->cFileName) ||
                zelp::platform::IsLinkW(path)) {
                continue;
            }
            if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (flags & kCfgApplySubfolders) {
                    SetFileSecurityW(path, securityInformation, descriptor);
                }
                if (flags & kCfgApplyRecursive) {
                    CfgApplySecurityToContents(path, descriptor, flags, securityInformation);
                }
            } else if (zelp::platform::HardLinkCountW(path) == 1) {
                SetFileSecurityW(path, securityInformation, descriptor);
            }
        } while (FindNextFileW(find, data));
        FindClose(find);
    }
    GlobalFree(data);
    GlobalFree(path);
}

BOOL CfgCreatePrinterWorkFolder(HANDLE printer) {
    WCHAR folder[MAX_PATH] = {};
    if (CfgGetPrinterWorkFolderByHandle(folder, MAX_PATH, printer) == 0) {
        return FALSE;
    }
    if (CreateDirectoryW(folder, nullptr)) {
        // A fresh folder: hidden, owned by the Administrators, with the
        // shared ACL that everything created inside inherits.
        SetFileAttributesW(folder, FILE_ATTRIBUTE_HIDDEN);
        CfgApplyAdministratorsOwner(folder, kCfgApplyPathOnly);
        CfgApplyEveryoneDacl(folder, kCfgApplyPathOnly);
        return TRUE;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        return FALSE;
    }
    // An existing folder keeps its security; a link in its place is refused.
    DWORD attributes = GetFileAttributesW(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   !zelp::platform::IsLinkW(folder)
               ? TRUE
               : FALSE;
}

BOOL CfgCreateWorkFolderForContext(SettingContext* ctx) {
    return ctx ? CfgCreatePrinterWorkFolder(ctx->printer) : FALSE;
}

BOOL CfgSetWorkFolderAccess(SettingContext* ctx) {
    if (!ctx) {
        return FALSE;
    }
    if (CfgIsNt5OrLater()) {
        return CfgSetWorkFolderAccessByHandle(ctx->printer);
    }
    return CfgSetWorkFolderAccessNt4(ctx);
}

BOOL CfgSetWorkFolderAccessByHandle(HANDLE printer) {
    WCHAR folder[MAX_PATH] = {};
    if (CfgGetPrinterWorkFolderByHandle(folder, MAX_PATH, printer) == 0) {
        return FALSE;
    }
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        zelp::platform::IsLinkW(folder) || !OwnedBySystem(folder)) {
        return FALSE;
    }
    CfgApplyAdministratorsOwner(folder, kCfgApplyPathOnly);
    return CfgApplyEveryoneDacl(folder, kCfgApplyPathOnly);
}

BOOL CfgSetWorkFolderAccessNt4(SettingContext* ctx) {
    InstCreateDeviceCacheIni(ctx);
    return TRUE;
}

BOOL CfgDeleteFolderContents(const WCHAR* folder) {
    if (!folder) {
        return FALSE;
    }
    auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
    auto* data = static_cast<WIN32_FIND_DATAW*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAW)));
    HANDLE find = INVALID_HANDLE_VALUE;
    if (path && data && JoinEntry(path, folder, u"*.*")) {
        find = FindFirstFileW(path, data);
    }
    BOOL listed = find != INVALID_HANDLE_VALUE ? TRUE : FALSE;
    if (listed) {
        do {
            if (CfgIsDotEntry(data->cFileName) || !JoinEntry(path, folder, data->cFileName)) {
                continue;
            }
            if (zelp::platform::IsLinkW(path)) {
                zelp::platform::RemoveLinkW(path); // the link, never its target
            } else if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                CfgDeleteFolderContents(path);
                RemoveDirectoryW(path);
            } else {
                DeleteFileW(path);
            }
        } while (FindNextFileW(find, data));
        FindClose(find);
    }
    GlobalFree(data);
    GlobalFree(path);
    return listed;
}

BOOL CfgRemoveDefaultWorkFolder(HANDLE) {
    WCHAR folder[MAX_PATH] = {};
    if (CfgGetDefaultWorkFolder(folder, MAX_PATH) == 0) {
        return FALSE;
    }
    if (zelp::platform::IsLinkW(folder)) {
        return zelp::platform::RemoveLinkW(folder) ? TRUE : FALSE;
    }
    if (!CfgDeleteFolderContents(folder)) {
        return FALSE;
    }
    return RemoveDirectoryW(folder);
}
