// The setting context the set-up and the first-use check open for a
// printer.  Opening a context gathers every unit of the library, the set-up
// among them, so the unit that does it (context/) installs its opening and
// release here when it is linked and whenever the library is set up; until
// then no context opens and the steps that need one fail as they do when a
// context cannot be had.
#pragma once

#include "settings/setting_context.h"

struct InstContextCalls {
    // A general context of the printer (both handles the printer) in the
    // load mode word, or null.
    SettingContext* (*open)(HANDLE printer, WORD modeWord);
    // Releases it by the close type (kCloseRelease may park it).
    void (*close)(SettingContext* ctx, DWORD type);
};
void InstInstallContextCalls(const InstContextCalls& calls);

SettingContext* InstOpenContext(HANDLE printer, WORD modeWord);
void InstCloseContext(SettingContext* ctx, DWORD type);
