// Security identifiers, access-control lists, security descriptors, access
// tokens and file security.
//
// The layouts are those of 64-bit Windows.  A machine has one account, its
// user (machine fact userName); the token of every process of the machine
// holds that user's SID, Everyone, Users, Authenticated Users and Interactive,
// and BUILTIN\Administrators when the machine fact administrator is set.
//
// File security is kept with the file itself: the self-relative descriptor in
// the extended attribute "user.zelp.sd" of the host file, mirrored into the
// POSIX permission bits (group and other may read or write when Everyone,
// Users or Authenticated Users may).  A file without a descriptor of its own
// inherits the inheritable ACEs of the nearest folder above it that has one;
// with none, the machine default applies (owner Administrators; SYSTEM and
// Administrators full control, Users read and execute).  Security is never
// changed through a symbolic link: SetFileSecurityW on a link fails with
// ERROR_ACCESS_DENIED.
#pragma once

#include "platform/kernel/file.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/types.h"

#include <string>
#include <vector>

namespace zelp::platform {
struct PathLevel;
}

#ifndef ERROR_NO_TOKEN
#define ERROR_NO_TOKEN 1008L
#endif
#ifndef ERROR_INVALID_SID
#define ERROR_INVALID_SID 1337L
#endif
#ifndef ERROR_INVALID_ACL
#define ERROR_INVALID_ACL 1336L
#endif
#ifndef ERROR_INVALID_SECURITY_DESCR
#define ERROR_INVALID_SECURITY_DESCR 1338L
#endif
#ifndef ERROR_ALLOTTED_SPACE_EXCEEDED
#define ERROR_ALLOTTED_SPACE_EXCEEDED 1344L
#endif
#ifndef ERROR_REVISION_MISMATCH
#define ERROR_REVISION_MISMATCH 1306L
#endif
#ifndef ERROR_INVALID_OWNER
#define ERROR_INVALID_OWNER 1307L
#endif
#ifndef ERROR_NO_IMPERSONATION_TOKEN
#define ERROR_NO_IMPERSONATION_TOKEN 1309L
#endif
#ifndef ERROR_BAD_IMPERSONATION_LEVEL
#define ERROR_BAD_IMPERSONATION_LEVEL 1346L
#endif

// Standard and generic access rights.
#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef WRITE_DAC
#define WRITE_DAC 0x00040000u
#endif
#ifndef WRITE_OWNER
#define WRITE_OWNER 0x00080000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#endif
#ifndef STANDARD_RIGHTS_ALL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#endif
#ifndef ACCESS_SYSTEM_SECURITY
#define ACCESS_SYSTEM_SECURITY 0x01000000u
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000u
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000u
#endif
#ifndef GENERIC_ALL
#define GENERIC_ALL 0x10000000u
#endif

// File and mutex rights.
#ifndef FILE_READ_DATA
#define FILE_READ_DATA 0x0001u
#endif
#ifndef FILE_LIST_DIRECTORY
#define FILE_LIST_DIRECTORY 0x0001u
#endif
#ifndef FILE_WRITE_DATA
#define FILE_WRITE_DATA 0x0002u
#endif
#ifndef FILE_ADD_FILE
#define FILE_ADD_FILE 0x0002u
#endif
#ifndef FILE_APPEND_DATA
#define FILE_APPEND_DATA 0x0004u
#endif
#ifndef FILE_ADD_SUBDIRECTORY
#define FILE_ADD_SUBDIRECTORY 0x0004u
#endif
#ifndef FILE_READ_EA
#define FILE_READ_EA 0x0008u
#endif
#ifndef FILE_WRITE_EA
#define FILE_WRITE_EA 0x0010u
#endif
#ifndef FILE_EXECUTE
#define FILE_EXECUTE 0x0020u
#endif
#ifndef FILE_TRAVERSE
#define FILE_TRAVERSE 0x0020u
#endif
#ifndef FILE_DELETE_CHILD
#define FILE_DELETE_CHILD 0x0040u
#endif
#ifndef FILE_READ_ATTRIBUTES
#define FILE_READ_ATTRIBUTES 0x0080u
#endif
#ifndef FILE_WRITE_ATTRIBUTES
#define FILE_WRITE_ATTRIBUTES 0x0100u
#endif
#ifndef FILE_ALL_ACCESS
#define FILE_ALL_ACCESS 0x001F01FFu
#endif
#ifndef FILE_GENERIC_READ
#define FILE_GENERIC_READ 0x00120089u
#endif
#ifndef FILE_GENERIC_WRITE
#define FILE_GENERIC_WRITE 0x00120116u
#endif
#ifndef FILE_GENERIC_EXECUTE
#define FILE_GENERIC_EXECUTE 0x001200A0u
#endif
#ifndef MUTEX_MODIFY_STATE
#define MUTEX_MODIFY_STATE 0x0001u
#endif
#ifndef MUTEX_ALL_ACCESS
#define MUTEX_ALL_ACCESS 0x001F0001u
#endif

// Token rights.
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_QUERY_SOURCE 0x0010u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define TOKEN_ADJUST_GROUPS 0x0040u
#define TOKEN_ADJUST_DEFAULT 0x0080u
#define TOKEN_ALL_ACCESS 0x000F01FFu

// Revisions and sizes.
#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
#define SECURITY_MAX_SID_SIZE 68
#define ACL_REVISION 2
#define ACL_REVISION_DS 4
#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH 40

// Security-descriptor control bits.
#define SE_OWNER_DEFAULTED 0x0001u
#define SE_GROUP_DEFAULTED 0x0002u
#define SE_DACL_PRESENT 0x0004u
#define SE_DACL_DEFAULTED 0x0008u
#define SE_SACL_PRESENT 0x0010u
#define SE_SACL_DEFAULTED 0x0020u
#define SE_DACL_AUTO_INHERITED 0x0400u
#define SE_DACL_PROTECTED 0x1000u
#define SE_SELF_RELATIVE 0x8000u

// Parts of a descriptor named in the file-security calls.
#define OWNER_SECURITY_INFORMATION 0x00000001u
#define GROUP_SECURITY_INFORMATION 0x00000002u
#define DACL_SECURITY_INFORMATION 0x00000004u
#define SACL_SECURITY_INFORMATION 0x00000008u

// ACE types and flags.
#define ACCESS_ALLOWED_ACE_TYPE 0x00
#define ACCESS_DENIED_ACE_TYPE 0x01
#define OBJECT_INHERIT_ACE 0x01
#define CONTAINER_INHERIT_ACE 0x02
#define NO_PROPAGATE_INHERIT_ACE 0x04
#define INHERIT_ONLY_ACE 0x08
#define INHERITED_ACE 0x10
#define VALID_INHERIT_FLAGS 0x1F

// Identifier authorities and relative ids.
#define SECURITY_NULL_SID_AUTHORITY                                                                \
    {                                                                                              \
        { 0, 0, 0, 0, 0, 0 }                                                                       \
    }
#define SECURITY_WORLD_SID_AUTHORITY                                                               \
    {                                                                                              \
        { 0, 0, 0, 0, 0, 1 }                                                                       \
    }
#define SECURITY_LOCAL_SID_AUTHORITY                                                               \
    {                                                                                              \
        { 0, 0, 0, 0, 0, 2 }                                                                       \
    }
#define SECURITY_CREATOR_SID_AUTHORITY                                                             \
    {                                                                                              \
        { 0, 0, 0, 0, 0, 3 }                                                                       \
    }
#define SECURITY_NT_AUTHORITY                                                                      \
    {                                                                                              \
        { 0, 0, 0, 0, 0, 5 }                                                                       \
    }
#define SECURITY_NULL_RID 0x00000000u
#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_LOCAL_RID 0x00000000u
#define SECURITY_CREATOR_OWNER_RID 0x00000000u
#define SECURITY_CREATOR_GROUP_RID 0x00000001u
#define SECURITY_INTERACTIVE_RID 0x00000004u
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000Bu
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012u
#define SECURITY_LOCAL_SERVICE_RID 0x00000013u
#define SECURITY_NETWORK_SERVICE_RID 0x00000014u
#define SECURITY_NT_NON_UNIQUE 0x00000015u
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u
#define DOMAIN_ALIAS_RID_GUESTS 0x00000222u
#define DOMAIN_ALIAS_RID_POWER_USERS 0x00000223u

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;

struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1]; // SubAuthorityCount entries
};
using PSID = void*;

struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
using PACL = ACL*;

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};

struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart; // the SID begins here
};
using ACCESS_DENIED_ACE = ACCESS_ALLOWED_ACE;
using PACCESS_ALLOWED_ACE = ACCESS_ALLOWED_ACE*;

using SECURITY_DESCRIPTOR_CONTROL = WORD;
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_INFORMATION = DWORD;

// Absolute form: the parts are pointers.
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};

// Self-relative form: the parts are offsets from the start (0: absent).
struct SECURITY_DESCRIPTOR_RELATIVE {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
};

struct GENERIC_MAPPING {
    ACCESS_MASK GenericRead;
    ACCESS_MASK GenericWrite;
    ACCESS_MASK GenericExecute;
    ACCESS_MASK GenericAll;
};
using PGENERIC_MAPPING = GENERIC_MAPPING*;

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
#pragma pack(push, 4)
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
#pragma pack(pop)
struct PRIVILEGE_SET {
    DWORD PrivilegeCount;
    DWORD Control;
    LUID_AND_ATTRIBUTES Privilege[1];
};
using PPRIVILEGE_SET = PRIVILEGE_SET*;

enum SECURITY_IMPERSONATION_LEVEL {
    SecurityAnonymous = 0,
    SecurityIdentification = 1,
    SecurityImpersonation = 2,
    SecurityDelegation = 3,
};

enum WELL_KNOWN_SID_TYPE {
    WinNullSid = 0,
    WinWorldSid = 1,
    WinLocalSid = 2,
    WinCreatorOwnerSid = 3,
    WinCreatorGroupSid = 4,
    WinNtAuthoritySid = 7,
    WinInteractiveSid = 11,
    WinAuthenticatedUserSid = 17,
    WinLocalSystemSid = 22,
    WinLocalServiceSid = 23,
    WinNetworkServiceSid = 24,
    WinBuiltinDomainSid = 25,
    WinBuiltinAdministratorsSid = 26,
    WinBuiltinUsersSid = 27,
    WinBuiltinGuestsSid = 28,
    WinBuiltinPowerUsersSid = 29,
};

enum TOKEN_INFORMATION_CLASS {
    TokenUser = 1,
    TokenGroups = 2,
    TokenOwner = 4,
    TokenType = 8,
    TokenImpersonationLevel = 9,
    TokenElevation = 20,
};

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};
struct TOKEN_ELEVATION {
    DWORD TokenIsElevated;
};
#define SE_GROUP_ENABLED 0x00000004u

static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6 && sizeof(SID) == 12);
static_assert(sizeof(ACL) == 8 && sizeof(ACE_HEADER) == 4 && sizeof(ACCESS_ALLOWED_ACE) == 12);
static_assert(sizeof(SECURITY_DESCRIPTOR) == SECURITY_DESCRIPTOR_MIN_LENGTH);
static_assert(offsetof(SECURITY_DESCRIPTOR, Owner) == 8 &&
              offsetof(SECURITY_DESCRIPTOR, Dacl) == 32);
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
static_assert(sizeof(PRIVILEGE_SET) == 20 && sizeof(GENERIC_MAPPING) == 16);

extern "C" {

// SIDs.  A SID from AllocateAndInitializeSid is freed with FreeSid.
ZELP_PLATFORM_API BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count,
                                                DWORD s0, DWORD s1, DWORD s2, DWORD s3, DWORD s4,
                                                DWORD s5, DWORD s6, DWORD s7, PSID* sid);
ZELP_PLATFORM_API PVOID FreeSid(PSID sid);
ZELP_PLATFORM_API BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domainSid, PSID sid,
                                          DWORD* cbSid);
ZELP_PLATFORM_API BOOL IsValidSid(PSID sid);
ZELP_PLATFORM_API DWORD GetLengthSid(PSID sid);
ZELP_PLATFORM_API BOOL EqualSid(PSID a, PSID b);
ZELP_PLATFORM_API BOOL CopySid(DWORD cbDest, PSID dest, PSID src);

// ACLs.
ZELP_PLATFORM_API BOOL InitializeAcl(PACL acl, DWORD cbAcl, DWORD revision);
ZELP_PLATFORM_API BOOL IsValidAcl(PACL acl);
ZELP_PLATFORM_API BOOL AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid);
ZELP_PLATFORM_API BOOL AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask,
                                             PSID sid);
ZELP_PLATFORM_API BOOL AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask,
                                            PSID sid);
// Inserts ready-made ACEs (aceListLength bytes) before index startIndex
// (MAXDWORD: at the end).
ZELP_PLATFORM_API BOOL AddAce(PACL acl, DWORD revision, DWORD startIndex, LPVOID aceList,
                              DWORD aceListLength);
ZELP_PLATFORM_API BOOL GetAce(PACL acl, DWORD index, LPVOID* ace);

// Security descriptors, absolute or self-relative.
ZELP_PLATFORM_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision);
ZELP_PLATFORM_API BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR sd);
ZELP_PLATFORM_API DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR sd);
ZELP_PLATFORM_API BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR sd,
                                                    SECURITY_DESCRIPTOR_CONTROL* control,
                                                    LPDWORD revision);
ZELP_PLATFORM_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl,
                                                 BOOL defaulted);
ZELP_PLATFORM_API BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, LPBOOL present,
                                                 PACL* dacl, LPBOOL defaulted);
ZELP_PLATFORM_API BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner,
                                                  BOOL defaulted);
ZELP_PLATFORM_API BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner,
                                                  LPBOOL defaulted);
ZELP_PLATFORM_API BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group,
                                                  BOOL defaulted);
ZELP_PLATFORM_API BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group,
                                                  LPBOOL defaulted);
ZELP_PLATFORM_API BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute,
                                          PSECURITY_DESCRIPTOR relative, LPDWORD bufferLength);

// File security (see the top of this header).
ZELP_PLATFORM_API BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION info,
                                        PSECURITY_DESCRIPTOR sd);
ZELP_PLATFORM_API BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION info,
                                        PSECURITY_DESCRIPTOR sd, DWORD length,
                                        LPDWORD lengthNeeded);

// Tokens are kernel objects (closed with CloseHandle).  The process token
// always exists, a thread token only while the thread impersonates
// (ImpersonateSelf .. RevertToSelf).
ZELP_PLATFORM_API BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
ZELP_PLATFORM_API BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
ZELP_PLATFORM_API BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level);
ZELP_PLATFORM_API BOOL RevertToSelf();
ZELP_PLATFORM_API BOOL DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL level,
                                      HANDLE* duplicate);
ZELP_PLATFORM_API BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info,
                                           DWORD length, LPDWORD returnLength);
// token null: the thread's impersonation token, else the process token.
ZELP_PLATFORM_API BOOL CheckTokenMembership(HANDLE token, PSID sid, LPBOOL isMember);
ZELP_PLATFORM_API void MapGenericMask(DWORD* mask, PGENERIC_MAPPING mapping);
// token must be an impersonation token (ImpersonateSelf or DuplicateToken).
ZELP_PLATFORM_API BOOL AccessCheck(PSECURITY_DESCRIPTOR sd, HANDLE token, DWORD desired,
                                   PGENERIC_MAPPING mapping, PPRIVILEGE_SET privileges,
                                   LPDWORD privilegesLength, LPDWORD granted, LPBOOL status);

} // extern "C"

namespace zelp::platform {

// Whether a handle is an open token.
ZELP_PLATFORM_API bool IsTokenHandle(HANDLE h);

// Gives a host file or folder the security of a descriptor at creation
// (CreateFileW / CreateDirectoryW with security attributes).  Does not follow
// a symbolic link.  false with the last error set.
ZELP_PLATFORM_API bool ApplyCreationSecurity(const std::string& hostPath, PSECURITY_DESCRIPTOR sd);

// Records the creator of a new host file or folder as its owner when its
// folder's access list names CREATOR OWNER: the new object keeps the ACEs it
// inherits, those of CREATOR OWNER given to the creator (BUILTIN\Administrators
// for an administrator, else the user).  Nothing is stored (and true is
// returned) in a folder whose list does not name CREATOR OWNER.
ZELP_PLATFORM_API bool ApplyCreatorOwner(const std::string& hostPath, bool folder);
// Gives the host file `to` the security stored with the host file `from`
// (none when from has none of its own), as a file that replaces another
// keeps the replaced one's owner and access list.
ZELP_PLATFORM_API bool KeepStoredSecurity(const std::string& from, const std::string& to);
// Gives a host file or folder to the machine's current user: owned by the
// user, every right for the user, the system and (unless administrators is
// false) the administrators, none for anybody else (a user's profile has
// this security).  Does not follow a symbolic link.  false with the last
// error set.
ZELP_PLATFORM_API bool GiveToCurrentUser(const std::string& hostPath, bool administrators = true);

// File access of the machine's current user, from the stored security of a
// host file or folder (or what it inherits, or the machine's defaults: only
// SYSTEM and Administrators change the system drive; each user's profile
// is that user's, the system's and the administrators' alone; every user may create and change
// files in the Windows temporary folder).  DELETE is also granted by FILE_DELETE_CHILD on the
// folder. false with ERROR_ACCESS_DENIED when a right is missing. levels: what MapPathEx gave for
// hostPath in the same call, or null.
ZELP_PLATFORM_API bool
FileAccessAllowed(const std::string& hostPath, ACCESS_MASK desired,
                  const std::vector<zelp::platform::PathLevel>* levels = nullptr);
// Whether the user may create a file (or a folder) at hostPath, in its folder.
ZELP_PLATFORM_API bool FileCreateAllowed(const std::string& hostPath, bool folder);
// Whether nobody but SYSTEM and the Administrators may change the file at
// hostPath or its folder: what library loading requires of code it runs.
ZELP_PLATFORM_API bool OnlyAdministratorsMayChange(const std::string& hostPath);

// Whether the host path (not followed when it is a link) is a symbolic link.
ZELP_PLATFORM_API bool IsHostLink(const std::string& hostPath);

// Links inside the machine (symbolic links, which stand for junctions and
// symbolic links of Windows): whether the last component of a Windows path is
// one, and the removal of the link itself (never of what it points to).
ZELP_PLATFORM_API bool IsLinkW(LPCWSTR path);
ZELP_PLATFORM_API bool RemoveLinkW(LPCWSTR path);
// The number of hard links of a file (not followed when it is a link); 0 when
// it does not exist.
ZELP_PLATFORM_API DWORD HardLinkCountW(LPCWSTR path);

} // namespace zelp::platform
