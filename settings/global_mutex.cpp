// The machine's global settings mutex: created with its access rights on
// first use, held and released by the store, the description cache and the
// set-up.
#include "settings/global_mutex.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/security.h"
#include "platform/kernel/sync.h"

#include <mutex>

namespace {

HANDLE gMutex = nullptr;
std::mutex gMutexCreate;

bool WantsMutex(SettingContext* ctx) {
    return !ctx || !ctx->work || ctx->work->useMutex;
}

} // namespace

HANDLE StgCreateGlobalMutex() {
    // Everyone may wait on the mutex and release it; only SYSTEM and the
    // Administrators may change its security or take it over otherwise.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID everyone = nullptr;
    PSID system = nullptr;
    PSID admins = nullptr;
    HANDLE mutex = nullptr;
    PACL acl = nullptr;
    SECURITY_DESCRIPTOR* sd = nullptr;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                 0, 0, 0, 0, &admins)) {
        DWORD aclSize = static_cast<DWORD>(sizeof(ACL) + 3 * 8 + GetLengthSid(everyone) +
                                           GetLengthSid(system) + GetLengthSid(admins));
        acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
        sd = static_cast<SECURITY_DESCRIPTOR*>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
        if (acl && sd && InitializeAcl(acl, aclSize, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, everyone) &&
            AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, system) &&
            AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, admins) &&
            InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(sd, TRUE, acl, FALSE)) {
            SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd, FALSE};
            mutex = CreateMutexW(&sa, FALSE, kStgGlobalMutexName);
        }
    }
    LocalFree(sd);
    LocalFree(acl);
    FreeSid(admins);
    FreeSid(system);
    FreeSid(everyone);
    return mutex;
}

BOOL StgLockGlobalMutex(SettingContext* ctx) {
    if (!WantsMutex(ctx)) {
        return TRUE;
    }
    HANDLE mutex = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutexCreate);
        if (!gMutex) {
            gMutex = StgCreateGlobalMutex();
        }
        mutex = gMutex;
    }
    if (!mutex) {
        return FALSE;
    }
    DWORD wait = WaitForSingleObject(mutex, INFINITE);
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED ? TRUE : FALSE;
}

BOOL StgUnlockGlobalMutex(SettingContext* ctx) {
    if (!WantsMutex(ctx)) {
        return TRUE;
    }
    HANDLE mutex = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutexCreate);
        mutex = gMutex;
    }
    return mutex && ReleaseMutex(mutex) ? TRUE : FALSE;
}

void StgForgetGlobalMutex() {
    std::lock_guard<std::mutex> lock(gMutexCreate);
    gMutex = nullptr;
}

void StgCloseGlobalMutex() {
    std::lock_guard<std::mutex> lock(gMutexCreate);
    if (gMutex) {
        CloseHandle(gMutex);
        gMutex = nullptr;
    }
}
