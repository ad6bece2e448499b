// Install records: written by every set-up and upgrade, compared by the
// first-use check on a terminal server.
#include "install/inst_first_use.h"
#include "install/inst_global_mutex.h"
#include "install/inst_setup.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "install/inst_scenario.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "settings/vocab_tables.h"

#include <cstring>
#include <string>

namespace {

// The model record's driver version text ("8.62") and version number (322).

thread_local InstFirstUseReport gReport{};

// The mutex held for the length of a scope.
void ReadText(const WCHAR* ini, const WCHAR* section, const WCHAR* key, WCHAR* out, DWORD chars) {
    out[0] = 0;
    CfgReadIniString(section, key, u"", out, chars, ini);
    out[chars - 1] = 0;
}

// The printer's name from the information, else by handle.
bool PrinterNameOf(HANDLE printer, const PRINTER_INFO_2W* info, WCHAR* out, DWORD chars) {
    out[0] = 0;
    if (info != nullptr && info->pPrinterName != nullptr) {
        lstrcpynW(out, info->pPrinterName, static_cast<int>(chars));
    } else {
        CfgGetPrinterNameByHandle(printer, out, chars);
    }
    return out[0] != 0;
}

} // namespace

void InstReadInstallRecord(const WCHAR* ini, const WCHAR* section, InstallRecord* out) {
    if (out == nullptr) {
        return;
    }
    *out = {};
    if (ini == nullptr || section == nullptr) {
        return;
    }
    ReadText(ini, section, kInstRecordTime, out->time, kInstTimeChars + 1);
    ReadText(ini, section, kInstRecordFirstTime, out->firstTime, kInstTimeChars + 1);
    out->type = static_cast<WORD>(CfgReadIniInt(section, kInstRecordType, 0, ini));
    ReadText(ini, section, kInstRecordVersion, out->version, 32);
}

void InstFormatInstallTime(const SYSTEMTIME* t, WCHAR* out) {
    const unsigned parts[6] = {t->wYear, t->wMonth, t->wDay, t->wHour, t->wMinute, t->wSecond};
    const unsigned widths[6] = {4, 2, 2, 2, 2, 2};
    DWORD n = 0;
    for (int i = 0; i < 6; ++i) {
        unsigned value = parts[i] % (widths[i] == 4 ? 10000u : 100u);
        for (unsigned w = widths[i]; w > 0; --w) {
            out[n + w - 1] = static_cast<WCHAR>(u'0' + value % 10);
            value /= 10;
        }
        n += widths[i];
    }
    out[n] = 0;
}

void InstSplitVersion(const WCHAR* text, WORD* major, WORD* minor) {
    auto number = [](const WCHAR* p) -> WORD {
        DWORD value = 0;
        for (; p != nullptr && *p >= u'0' && *p <= u'9'; ++p) {
            value = value * 10 + static_cast<DWORD>(*p - u'0');
            if (value > 0xFFFF) {
                value = 0xFFFF;
            }
        }
        return static_cast<WORD>(value);
    };
    const WCHAR* point = nullptr;
    for (const WCHAR* p = text; p != nullptr && *p != 0; ++p) {
        if (*p == u'.') {
            point = p;
        }
    }
    if (major != nullptr) {
        *major = number(text);
    }
    if (minor != nullptr) {
        *minor = point != nullptr ? number(point + 1) : 0;
    }
}

BOOL InstIsVersionOlder(const WCHAR* version, const WCHAR* reference) {
    WORD major = 0, minor = 0, refMajor = 0, refMinor = 0;
    InstSplitVersion(version, &major, &minor);
    InstSplitVersion(reference, &refMajor, &refMinor);
    return major < refMajor || (major == refMajor && minor < refMinor) ? TRUE : FALSE;
}

const WCHAR* InstBuildVersionText() {
    const WCHAR* text = StgGetModelTemplate()[kModelSlotDriverVersionText].text;
    return text != nullptr ? text : u"";
}

DWORD InstBuildVersionNumber() {
    return static_cast<DWORD>(StgGetModelTemplate()[kModelSlotFileVersion].number);
}

BOOL InstWriteInstallRecord(HANDLE printer, WORD type, INT selector) {
    InstNoteInstallRecord(type);
    if (!CfgIsTerminalServerCached(printer)) {
        return TRUE;
    }
    SYSTEMTIME now{};
    InstGetLocalTime(&now);
    WCHAR time[kInstTimeChars + 1];
    InstFormatInstallTime(&now, time);
    InstGlobalMutexScope lock;
    WCHAR name[kPrinterNameChars] = {};
    WCHAR ini[MAX_PATH + 1] = {};
    if (!PrinterNameOf(printer, nullptr, name, kPrinterNameChars) ||
        !CfgGetDriverIniPathByHandle(ini, MAX_PATH + 1, selector == kInstRecordUser ? 1 : 0,
                                     printer)) {
        return FALSE;
    }
    CfgWriteIniString(name, kInstRecordTime, time, ini);
    if (selector == kInstRecordMachineFirst) {
        CfgWriteIniString(name, kInstRecordFirstTime, time, ini);
    }
    const std::string digits = std::to_string(type);
    const std::u16string typeText(digits.begin(), digits.end());
    CfgWriteIniString(name, kInstRecordType, typeText.c_str(), ini);
    CfgWriteIniString(name, kInstRecordVersion, InstBuildVersionText(), ini);
    return TRUE;
}

BOOL InstCompareInstallRecords(HANDLE printer, WORD* state, const PRINTER_INFO_2W* info) {
    if (state == nullptr) {
        return FALSE;
    }
    *state = kInstStateCurrent;
    WCHAR userIni[MAX_PATH + 1] = {};
    WCHAR name[kPrinterNameChars] = {};
    if (!CfgGetDriverIniPathByInfo(userIni, MAX_PATH + 1, 1, printer, info) ||
        !PrinterNameOf(printer, info, name, kPrinterNameChars)) {
        return TRUE;
    }
    if (!CfgFileExists(userIni)) {
        *state = kInstStateNoUserIni;
        return TRUE;
    }
    InstGlobalMutexScope lock;
    WCHAR user[kInstTimeChars + 1];
    ReadText(userIni, name, kInstRecordTime, user, kInstTimeChars + 1);
    WCHAR machineIni[MAX_PATH + 1] = {};
    if (!CfgGetDriverIniPathByInfo(machineIni, MAX_PATH + 1, 0, printer, info)) {
        return TRUE;
    }
    InstallRecord machine{};
    InstReadInstallRecord(machineIni, name, &machine);
    if (user[0] == 0) {
        *state = machine.time[0] != 0 ? kInstStateNoUserRecord : kInstStateUpgrade;
        return TRUE;
    }
    if (std::u16string_view(machine.time).substr(0, kInstTimeChars) <=
        std::u16string_view(user).substr(0, kInstTimeChars)) {
        return TRUE;
    }
    DWORD adminChange = 0;
    if (CfgReadAdminChange(printer, &adminChange) ||
        std::u16string_view(machine.firstTime).substr(0, kInstTimeChars) >
            std::u16string_view(user).substr(0, kInstTimeChars) ||
        machine.type != kInstTypeUpgrade) {
        *state = kInstStateSetupAgain;
        return TRUE;
    }
    WCHAR userVersion[32];
    ReadText(userIni, name, kInstRecordVersion, userVersion, 32);
    *state = InstIsVersionOlder(userVersion, InstBuildVersionText()) ? kInstStateUpgrade
                                                                     : kInstStateCurrent;
    return TRUE;
}

BOOL InstCompareInstallRecordsByHandle(HANDLE printer, WORD* state) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (info == nullptr) {
        if (state != nullptr) {
            *state = kInstStateCurrent;
        }
        return FALSE;
    }
    const BOOL ok = InstCompareInstallRecords(printer, state, info);
    GlobalFree(info);
    return ok;
}

BOOL InstCompareInstallRecordsWithInfo(HANDLE printer, WORD* state, const PRINTER_INFO_2W* info) {
    return info != nullptr ? InstCompareInstallRecords(printer, state, info)
                           : InstCompareInstallRecordsByHandle(printer, state);
}

BOOL InstGetInstallRecordState(HANDLE printer, WORD* state) {
    return InstCompareInstallRecordsByHandle(printer, state);
}

void InstResetFirstUseReport() {
    gReport = {};
    gReport.upgrade = -1;
}

const InstFirstUseReport* InstGetFirstUseReport() {
    return &gReport;
}

InstFirstUseReport* InstMutableFirstUseReport() {
    return &gReport;
}
