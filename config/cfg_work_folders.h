// Creation of the printer work folder with its security, the two security
// descriptors of the work folders, and the removal of the default folder.
//
// The work folder is shared by every user who prints and by the spooler:
// its owner is BUILTIN\Administrators; SYSTEM and Administrators have full
// control and Everyone may read, write, create and delete files (but not
// change permissions or ownership), inherited by everything created inside.
// Security is given only to a folder the driver has just created; an
// existing folder keeps its security.  Links (junctions, symbolic links)
// are never followed: not by the security operations and not by the
// deletions, which remove a link itself and never what it points to.
#pragma once

#include "settings/setting_context.h"

// Flags of CfgApplyEveryoneDacl and CfgApplyAdministratorsOwner.
constexpr DWORD kCfgApplyPathOnly = 1;   // only the path itself
constexpr DWORD kCfgApplySubfolders = 2; // give the descriptor to subfolders too
constexpr DWORD kCfgApplyRecursive = 4;  // enter subfolders with the same flags

// 1 when the folder exists (created now, or a plain folder already there).
BOOL CfgCreatePrinterWorkFolder(HANDLE printer);
BOOL CfgCreateWorkFolderForContext(SettingContext* ctx);
// Owner and DACL on the printer work folder itself, when it is a plain folder
// owned by Administrators or SYSTEM; files inside inherit its ACEs.
BOOL CfgSetWorkFolderAccess(SettingContext* ctx);
BOOL CfgSetWorkFolderAccessByHandle(HANDLE printer);
BOOL CfgSetWorkFolderAccessNt4(SettingContext* ctx);

// 1 when the descriptor could be built and the path is not a link.
BOOL CfgApplyEveryoneDacl(const WCHAR* path, DWORD flags);
BOOL CfgApplyAdministratorsOwner(const WCHAR* path, DWORD flags);
// Applies a descriptor to the entries of a folder (links and files with more
// than one hard link are passed over).
void CfgApplySecurityToContents(const WCHAR* folder, void* descriptor, DWORD flags,
                                DWORD securityInformation);
void* CfgBuildEveryoneSecurityDescriptor();
void CfgFreeSecurityDescriptor(void* descriptor);
void* CfgBuildAdministratorsOwnerDescriptor();
void CfgFreeOwnerDescriptor(void* descriptor);

// Whether the calling user may change (rewrite, rename in a list, delete)
// an existing file of the shared work folder: an administrator may, anybody
// else only a file they created (its owner).  A missing file or path is one
// the user would create.
BOOL CfgUserMayChangeFile(const WCHAR* path);
// Whether the calling user may replace or delete PATH: the test above for a
// file of a folder that gives the creators of its files their rights (one
// whose access list names CREATOR OWNER, as the shared work folder does);
// elsewhere the file's own rights decide (TRUE here).
BOOL CfgUserMayReplaceFile(const WCHAR* path);
// Whether the calling user may read PATH under its rights (FALSE only when
// the read is refused; a missing file is no refusal).
BOOL CfgUserMayReadFile(const WCHAR* path);
// Gives PATH, a file the calling user owns, to that user alone: the user,
// the administrators and the system keep every right, nobody else any; the
// rights stay with the file when it is rewritten.  FALSE when they could
// not be set.
BOOL CfgKeepFileToOwner(const WCHAR* path);

// What the calling user may do with PATH when a save would replace it or a
// delete remove it: any file outside the printer's shared work folder (its
// own rights decide), a new file, the user's own or anything for an
// administrator is free; the driver ini, which every user of the printer
// shares, only an administrator replaces whole; another user's file (or an
// administrator's) is not the user's.  The path is compared in full form, so
// "c:/_zelp/./ZLSETTNG.ini" is the driver ini too.
enum class CfgSharedFileRight { kFree, kDriverIni, kNotOwned };
CfgSharedFileRight CfgSharedFileRightOf(SettingContext* ctx, const WCHAR* path);

// The folder of the driver's own stores that PATH lies in, or in a folder
// of (compared in full form): the printer's work folder (the driver ini,
// the preset, quality and stamp files, work copies and scenarios) or the
// user's own work folder (the user's copy of the driver ini, the user ini).
// A settings file a person names is neither written nor read there: the
// driver's files would be replaced or taken for a person's.  Copies the
// folder into folder (capacity characters) and answers TRUE; FALSE and an
// empty folder for any other path.
BOOL CfgFindDriverStoreFolder(SettingContext* ctx, const WCHAR* path, WCHAR* folder,
                              DWORD capacity);

// Deletes the default work folder (never the configured one) and everything
// in it; the result of the final folder removal.
BOOL CfgRemoveDefaultWorkFolder(HANDLE printer);
// Deletes everything inside a folder; 1 when the folder could be listed.
BOOL CfgDeleteFolderContents(const WCHAR* folder);
