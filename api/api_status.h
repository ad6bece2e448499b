// Status transactions of the settings interface: ZELPDrvSetStatus changes
// one status item as a transaction (availability, revision test, guards,
// snapshot, setter, propagation by the description rules, verifier, and
// then the result kept or the snapshot restored) and reports the other
// items the change altered in a changed-item bitmap; ZELPDrvGetStatus fills
// a status record through the item's getter with a revision handshake.
#pragma once

#include "api/api_item_tables.h"
#include "settings/item_ids.h"

// Mode of ZELPDrvSetStatus that only asks for the item's level when the
// record is newer than the item.
constexpr DWORD kApiStatusLevelOnly = 2;

// --- Status items that code names --------------------------------------------------
// A status item is a number of the status interface, not a setting item: code
// that names one says StatusItem (settings/item_ids.h, generated from
// settings/data/status_items.tsv); the calls below take it, and
// StatusItemId() is the one conversion to the number the exported calls take.

// --- The exported calls ------------------------------------------------------------
// -1 on failure (the last error says why), 0 when set, the item's level
// when set with a newer record than the item knows (or, in mode 2, without
// setting anything).
INT ApiSetStatus(DWORD handle, DWORD item, void* record, BYTE* changed, DWORD mode);
// The getter's answer (a record size), or -1.
INT ApiGetStatus(DWORD handle, DWORD item, void* record, DWORD revision);
INT ApiSetStatusCore(DWORD handle, DWORD item, void* record, BYTE* changed, DWORD mode);
// The same calls for a status item the code names: a setting item or any
// other kind of id does not compile here.
inline INT ApiSetStatus(DWORD handle, StatusItem item, void* record, BYTE* changed, DWORD mode) {
    return ApiSetStatus(handle, StatusItemId(item), record, changed, mode);
}
inline INT ApiGetStatus(DWORD handle, StatusItem item, void* record, DWORD revision) {
    return ApiGetStatus(handle, StatusItemId(item), record, revision);
}
INT ApiGetStatusCore(DWORD handle, DWORD item, void* record, DWORD revision);

// --- Revision tests ----------------------------------------------------------------
// 2 for a null record, or a record newer than the level in mode 2; 1 newer
// in any other mode; else 0.
INT ApiCheckSetRevision(const StatusItemRecord* item, const void* record, DWORD level, DWORD mode);
// 0 for revision 0 or the level; 1 older; 2 newer.
INT ApiCompareRevision(const StatusItemRecord* item, DWORD level, DWORD revision);

// --- Item states and propagation ---------------------------------------------------
// The baseline taken again and the item states recorded (only when the
// context has a baseline block); the number of status ids walked.
DWORD ApiRefreshItemStates(SettingContext* ctx);
// For each related setting of each status item: whether its node was
// constrained or hidden; the highest extended id walked, 0 without state.
DWORD ApiRecordItemStates(SettingContext* ctx);
// The description rules of the set item run, the device mode merged again
// and, when a bitmap is given, the changed-item bitmap computed.
void ApiPropagateStatusChange(SettingContext* ctx, const StatusItemRecord* item, const void* record,
                              BYTE* changed);
// The bytes of the changed-item bitmap at the current version (32 below
// version 6, else 64).
DWORD ApiChangedBitmapSize();

// --- Shared with the item handlers ---------------------------------------------------
// Runs the Transact lists of every description node of the setting, in
// node order; the number of nodes.
DWORD ApiRunSettingTransacts(SettingContext* ctx, DWORD setting);
