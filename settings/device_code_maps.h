// The static code maps of the device query: a device's tray, paper, media
// and option codes to setting values.  Records {value, device code}, ended
// by value 0 (generated from settings/data/device_answer_maps.tsv).  The
// model code is not looked at: every model shares the maps.
#pragma once

#include "platform/kernel/types.h"

struct DeviceCodeRecord {
    DWORD value;
    DWORD code;
};

// Tray map columns by device tray code: installed item, orientation item,
// paper item, media item, lock item, paper source.  The overrides are
// consulted first and are empty.
const DeviceCodeRecord* StgGetTrayCodeMap1(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeMap2(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeMap3(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeMap4(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeMap5(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeMap6(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride1(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride2(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride3(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride4(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride5(DWORD modelCode);
const DeviceCodeRecord* StgGetTrayCodeOverride6(DWORD modelCode);
const DeviceCodeRecord* StgGetPaperCodeMap(DWORD modelCode);
const DeviceCodeRecord* StgGetPaperCodeMapAlt(DWORD modelCode);
const DeviceCodeRecord* StgGetMediaCodeMap(DWORD modelCode);
const DeviceCodeRecord* StgGetDeviceQueryItemMap(DWORD modelCode);

// Device tray codes by priority (first = highest), ended by 0.
extern const DWORD kTrayPriorityTable[];
extern const DWORD kTrayPriorityCount;
