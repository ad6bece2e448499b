// The client of the job-control component ("USACC64.DLL" in the driver
// directory), which holds the data that identifies the sender of a job:
// user code, owner name, user id, document name, job and stored passwords,
// telephone number and line, and the three authentication fields.  Each
// context binds the component on its own; without it every operation
// fails quietly and the items keep their values.
#pragma once

#include "config/cfg_job_control_interface.h"
#include "settings/fm_events.h"
#include "settings/setting_context.h"

// File name of the component in the driver directory.
inline constexpr const WCHAR* kJobControlDllName = u"USACC64.DLL";

// Operation codes of CfgRunJobControlOp.
constexpr DWORD kJobOpOpen = 0x10004;
constexpr DWORD kJobOpClose = 0x20008;
constexpr DWORD kJobOpRead = 0x100;
constexpr DWORD kJobOpWrite = 0x200;
constexpr DWORD kJobOpReset = 0x400;
constexpr DWORD kJobOpClearSourceFlags = 0x30001;
constexpr DWORD kJobOpFetch = 0x30040;
constexpr DWORD kJobOpPush = 0x30080;

// Masks over the rows of the request table.
constexpr DWORD kJobMaskUserCode = 0x1;
constexpr DWORD kJobMaskAuthUser = 0x800;
constexpr DWORD kJobMaskAuthPassword = 0x1000;
constexpr DWORD kJobMaskNetworkKey = 0x2000;
constexpr DWORD kJobMaskJobData = 158;         // ids 2, 3, 4, 5, 8
constexpr DWORD kJobMaskDocument = 6302;       // and 9, 10
constexpr DWORD kJobMaskInstall = 14494;       // and 11
constexpr DWORD kJobMaskAll = 14495;           // and the user code
constexpr DWORD kJobMaskDriverIdentity = 1792; // ids 256, 257, 258

// One row of the request table.
struct JobControlRequest {
    DWORD valueId;
    DWORD maskBit;
    std::optional<SettingItem> item;
    DWORD bufferSize; // bytes; 0: twice the item's size
    bool readable;
    bool secret; // never kept in printer data, logged or shown
};
inline constexpr DWORD kJobControlRequestCount = 14;
extern const JobControlRequest kJobControlRequests[kJobControlRequestCount];
// The row of a value id, or null.
const JobControlRequest* CfgFindJobControlRequest(DWORD valueId);
// 1 for the setting items that hold a password or key (items 207, 208,
// 1113 and 1114), which nothing shows or logs in the clear.
BOOL CfgIsSecretJobItem(DWORD id);

// Module event raised with the driver-version text before it is sent.
using FmJobDriverVersionEvent = FmTextBufferArgs;

// --- Binding and session -----------------------------------------------------
// Asks JCGetInterface for each version of the list {0x205} until one is
// given; 0 with *iface and *version set, else the last answer.
DWORD CfgNegotiateJobControl(JCGetInterfaceProc get, JobControlInterface** iface, WORD* version);
// 0, the platform's last error of a failed load or export, or the last
// answer of JCGetInterface; any failure leaves the context unbound.
DWORD CfgBindJobControl(SettingContext* ctx);
DWORD CfgUnbindJobControl(SettingContext* ctx);
DWORD CfgOpenJobControlSession(SettingContext* ctx);
DWORD CfgCloseJobControlSession(SettingContext* ctx);

// --- Operations -----------------------------------------------------------------
// The result of the step that decided (0 for codes it does not know).
DWORD CfgRunJobControlOp(SettingContext* ctx, DWORD op, DWORD mask);
DWORD CfgOpenJobControl(SettingContext* ctx);
DWORD CfgCloseJobControl(SettingContext* ctx);
DWORD CfgReadJobControlValues(SettingContext* ctx, DWORD mask);
DWORD CfgWriteJobControlValues(SettingContext* ctx, DWORD mask);
DWORD CfgResetJobControlValues(SettingContext* ctx, DWORD mask);
DWORD CfgFetchJobControlValues(SettingContext* ctx, DWORD mask);
DWORD CfgPushJobControlValues(SettingContext* ctx, DWORD mask);
DWORD CfgClearUserCodeSourceFlags(SettingContext* ctx);

// One value each way, on the open session (0 without one).
DWORD CfgReadJobControlValue(SettingContext* ctx, DWORD valueId);
DWORD CfgWriteJobControlValue(SettingContext* ctx, DWORD valueId, DWORD mode);
// Slot 4 (discard), slot 5 (language) on the open session; 0 without one.
DWORD CfgSendJobControlCode(SettingContext* ctx, DWORD valueId);
DWORD CfgSetJobControlLanguage(SettingContext* ctx);
// Slots 6 and 7 on the open session of a component of version 0x205 or
// later; 0 without a call otherwise.
DWORD CfgJobControlBeginEnd(SettingContext* ctx, DWORD begin, DWORD end);
DWORD CfgQueryJobControlWord(SettingContext* ctx, DWORD valueId, DWORD* word);
// The attribute word of value 9 (0 when the query fails).
DWORD CfgQueryAuthManagedFlag(JobControlInterface* iface, void* session);
// 1 when the component manages authentication.
BOOL CfgIsAuthManagedByJobControl(SettingContext* ctx);

// Empties the masked items without the component.
DWORD CfgClearJobItems(SettingContext* ctx, DWORD mask);
// The same for the secret rows only (passwords and keys).
DWORD CfgClearSecretJobItems(SettingContext* ctx, DWORD mask);
// The masked items from or to printer data under their own names.  The
// secret rows are never stored there in the clear: a save deletes what an
// older writer left and keeps the value sealed (config/cfg_job_secrets.h),
// a load takes only the sealed value.
BOOL CfgLoadJobItemsFromPrinterData(SettingContext* ctx, DWORD mask);
BOOL CfgSaveJobItemsToPrinterData(SettingContext* ctx, DWORD mask);

// Set-up: when no session can be opened, the logged user code is pushed;
// then the product word, driver version and language.  The push result.
DWORD CfgSyncJobControlOnSetup(SettingContext* ctx);
// 1 when a session can be opened (the binding is released again).
BOOL CfgCanOpenJobControl(SettingContext* ctx);
// The component of a printer's driver directory, loaded by printer handle,
// with its two exports: 1 when both were found (get and dispose stay null
// otherwise; the module, when loaded, is freed by CfgFreeJobControlLibrary).
struct JobControlLibrary {
    HMODULE module;
    JCGetInterfaceProc get;
    JCDisposeInterfaceProc dispose;
};
BOOL CfgLoadJobControlLibrary(HANDLE printer, JobControlLibrary* library);
void CfgFreeJobControlLibrary(JobControlLibrary* library);
// Document start, without a context.
void CfgNotifyJobControlDocument(HANDLE printer);
// GetPrinterW at the level into a zeroed block the caller frees with
// DscFreeMemory; null on failure.
void* CfgQueryPrinterInfo(HANDLE printer, DWORD level);
