// The print-notification client: which of the two job notifications (job
// completed, job failed) the printer supports and which the user has on,
// as told by the print-notification library of the system directory.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// The library and its two exports; both answer 0 on success.
inline constexpr const WCHAR* kCfgPrintNotifyLibrary = u"JOBDONE.dll";
inline constexpr const char* kCfgPrintNotifyCapabilityExport = "ZMGetPrintNotificationCapability";
inline constexpr const char* kCfgPrintNotifyValueExport = "ZMGetPrintNotificationValue";
// Bits of both answers.
constexpr DWORD kCfgNotifyJobComplete = 0x1;
constexpr DWORD kCfgNotifyJobError = 0x2;
// (printer name in ANSI, out flags): what the printer supports.
using CfgPrintNotifyCapabilityFn = DWORD (*)(const char* printerName, DWORD* flags);
// (out flags): which notifications are on.
using CfgPrintNotifyValueFn = DWORD (*)(DWORD* flags);

// Setting items the client keeps.
constexpr SettingItem kCfgItemSupportJobComplete = SettingItem::zdmSupportFunc2SelectJobComplete;
constexpr SettingItem kCfgItemSupportJobError = SettingItem::zdmSupportFunc2SelectJobErr;
constexpr SettingItem kCfgItemJobComplete = SettingItem::zdmFunc2SelectJobComplete;
constexpr SettingItem kCfgItemJobError = SettingItem::zdmFunc2SelectJobErr;

// Flag of CfgLoadPrintNotificationCaps: refresh only what the printer supports.
constexpr DWORD kCfgNotifyCapsOnly = 0x1;

// Refreshes items 562 and 563 and, without kCfgNotifyCapsOnly, items 530
// and 531.  Whatever fails counts as both notifications unsupported and
// leaves the user's switches as they were.
void CfgLoadPrintNotificationCaps(SettingContext* ctx, DWORD flags);
