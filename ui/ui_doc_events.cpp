// Document events of a printing application, the escape-122 texts handed
// to the graphics library at a document's start, and the job check the
// spooler runs before a job prints (with the match of the job's form).
#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_setup_values.h"
#include "context/context_open.h"
#include "install/inst_batch.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/resources/module_resource.h"
#include "settings/library_memory.h"
#include "ui/ui_entry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr DWORD kPathChars = 260;

// The page-number forms of the header and footer texts.
EscapeStringRecord escapeTable[kUiEscapeStringRecords + 1] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

// A name that names a file of the driver folder and nothing else.
bool IsBareFileName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    const std::u16string_view text = name;
    if (text == u"." || text == u"..") {
        return false;
    }
    for (WCHAR c : text) {
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':') {
            return false;
        }
    }
    return true;
}

// The printer's name (from its level-2 record) and the path of its
// DriverIni; false when either is missing.
bool PrinterIni(HANDLE printer, std::u16string& section, std::u16string& ini) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgQueryPrinterInfo(printer, 2));
    if (info == nullptr) {
        return false;
    }
    if (info->pPrinterName != nullptr) {
        section = info->pPrinterName;
    }
    DscFreeMemory(info);
    auto path = std::make_unique<WCHAR[]>(kPathChars);
    path[0] = 0;
    if (section.empty() || !CfgGetDriverIniPathByHandle(path.get(), kPathChars, 0, printer) ||
        path[0] == 0) {
        return false;
    }
    ini = path.get();
    return true;
}

} // namespace

EscapeStringRecord* UiEscapeStringTable() {
    return escapeTable;
}

INT UiIsIniPrintType5Or7(HANDLE printer) {
    std::u16string section, ini;
    if (!PrinterIni(printer, section, ini)) {
        return 0;
    }
    WCHAR type[kPathChars] = {};
    GetPrivateProfileStringW(section.c_str(), u"PrnMethod", u"", type, kPathChars, ini.c_str());
    return type[0] == u'5' || type[0] == u'7' ? 1 : 0;
}

INT UiIsApiInUse(HANDLE printer) {
    std::u16string section, ini;
    if (!PrinterIni(printer, section, ini)) {
        return 0;
    }
    return static_cast<INT>(GetPrivateProfileIntW(section.c_str(), u"APIUseFlag", 0, ini.c_str()));
}

void UiFreeLibrary(HMODULE module) {
    if (module != nullptr) {
        FreeLibrary(module);
    }
}

HMODULE UiGetHelpDll(HANDLE printer, HMODULE* slot) {
    if (*slot != nullptr) {
        return *slot;
    }
    WCHAR help[kPathChars] = {};
    WCHAR folder[kPathChars] = {};
    // Printer data names the file; only a plain name in the driver folder
    // is taken, and it is read for its strings only, never run.
    if (!CfgReadHelpFileNameByHandle(help, kPathChars, printer) || !IsBareFileName(help) ||
        CfgGetDriverDirectoryByHandle(printer, folder, kPathChars) == nullptr || folder[0] == 0) {
        return nullptr;
    }
    std::u16string name = help;
    const WCHAR* extension = CfgFindExtension(help, nullptr);
    name.resize(static_cast<std::size_t>(extension - help));
    name += u"dll";
    std::u16string path = folder;
    if (path.back() != u'\\') {
        path += u'\\';
    }
    path += name;
    if (path.size() >= kPathChars) {
        return nullptr;
    }
    *slot = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return *slot;
}

INT UiLoadHelpDllString(HANDLE printer, HMODULE* slot, UINT stringId, WCHAR* text, INT capacity) {
    text[0] = 0;
    HMODULE module = UiGetHelpDll(printer, slot);
    if (module == nullptr) {
        return 0;
    }
    const INT loaded = LoadStringW(module, stringId, text, capacity);
    return loaded > 0 ? loaded : 0;
}

void UiSendStringsToGraphics(HANDLE printer, HDC dc) {
    HMODULE slot = nullptr;
    DWORD records = 0;
    for (EscapeStringRecord& record : escapeTable) {
        if (record.key == 0) {
            break;
        }
        WCHAR text[kUiEscapeTextChars] = {};
        UiLoadHelpDllString(printer, &slot, record.stringId, text, kUiEscapeTextChars);
        std::memcpy(record.text, text, sizeof record.text);
        ++records;
    }
    ExtEscape(dc, 122, static_cast<INT>((records + 1) * sizeof(EscapeStringRecord)),
              reinterpret_cast<LPCSTR>(escapeTable), 0, nullptr);
    UiFreeLibrary(slot);
}

INT UiDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG, void*, ULONG, void*) {
    const INT code = static_cast<SHORT>(escape & 0xFFFF);
    switch (code) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_STARTDOCPOST:
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC: {
        InstSyncInstallState(printer);
        UiSendStringsToGraphics(printer, dc);
        DWORD mode = 0;
        if (UiIsIniPrintType5Or7(printer) != 1 && UiIsApiInUse(printer) == 0 &&
            CfgReadAuthenticationMode(printer, &mode) && mode != 0) {
            CfgNotifyJobControlDocument(printer);
        }
        return DOCUMENTEVENT_SUCCESS;
    }
    case DOCUMENTEVENT_STARTPAGE:
        InstSyncInstallState(printer);
        return DOCUMENTEVENT_SUCCESS;
    default:
        return DOCUMENTEVENT_UNSUPPORTED;
    }
}

// --- The job check ----------------------------------------------------------------------

FORM_INFO_1W* UiEnumForms(HANDLE printer, DWORD* count) {
    *count = 0;
    DWORD needed = 0, returned = 0;
    if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(FORM_INFO_1W)) {
        return nullptr;
    }
    auto* forms = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
    if (forms == nullptr) {
        return nullptr;
    }
    if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(forms), needed, &needed, &returned) ||
        returned == 0) {
        GlobalFree(forms);
        return nullptr;
    }
    *count = returned;
    return forms;
}

INT UiMatchDevModeForm(HANDLE printer, DEVMODEW* devmode, FORM_INFO_1W* form, WCHAR* name) {
    // The job's public part as far as its dmSize reaches; fields beyond it
    // count as not given and are not written.
    const std::size_t held = std::min<std::size_t>(devmode->dmSize, sizeof(DEVMODEW));
    DEVMODEW dm{};
    std::memcpy(&dm, devmode, held);
    auto covers = [held](std::size_t offset, std::size_t size) { return offset + size <= held; };
    DWORD count = 0;
    FORM_INFO_1W* forms = UiEnumForms(printer, &count);
    if (forms == nullptr) {
        return 2;
    }
    INT result = 2;
    const FORM_INFO_1W* found = nullptr;
    DWORD position = 0;
    const DWORD fields = dm.dmFields;
    if ((fields & DM_PAPERLENGTH) != 0 && (fields & DM_PAPERWIDTH) != 0 && dm.dmPaperWidth > 0 &&
        dm.dmPaperLength > 0) {
        const LONG w = LONG{dm.dmPaperWidth} * 100;
        const LONG l = LONG{dm.dmPaperLength} * 100;
        for (DWORD i = 0; i < count && found == nullptr; ++i) {
            if (std::labs(forms[i].Size.cx - w) <= 1000 &&
                std::labs(forms[i].Size.cy - l) <= 1000) {
                found = &forms[i];
                position = i + 1;
            }
        }
        if (found == nullptr) {
            std::memset(form, 0, sizeof *form);
            form->Flags = FORM_USER;
            form->Size = {w, l};
            form->ImageableArea = {0, 0, w, l};
            name[0] = 0;
            form->pName = name;
            result = 1;
        }
    } else if ((fields & DM_PAPERSIZE) != 0) {
        const LONG paper = dm.dmPaperSize;
        if (paper >= 1 && static_cast<DWORD>(paper) <= count) {
            found = &forms[paper - 1];
            position = static_cast<DWORD>(paper);
        }
    } else if ((fields & DM_FORMNAME) != 0) {
        WCHAR wanted[CCHFORMNAME + 1] = {};
        std::memcpy(wanted, dm.dmFormName, sizeof dm.dmFormName);
        for (DWORD i = 0; i < count && found == nullptr; ++i) {
            if (forms[i].pName != nullptr && std::u16string_view(forms[i].pName) == wanted) {
                found = &forms[i];
                position = i + 1;
            }
        }
    }
    if (found != nullptr) {
        std::memcpy(form, found, sizeof *form);
        const std::u16string_view formName = found->pName != nullptr ? found->pName : u"";
        const std::size_t chars = std::min<std::size_t>(formName.size(), CCHFORMNAME - 1);
        std::memcpy(name, formName.data(), chars * sizeof(WCHAR));
        name[chars] = 0;
        form->pName = name;
        dm.dmPaperWidth = static_cast<SHORT>(found->Size.cx / 100);
        dm.dmPaperLength = static_cast<SHORT>(found->Size.cy / 100);
        dm.dmPaperSize = static_cast<SHORT>(position);
        if (covers(offsetof(DEVMODEW, dmFormName), sizeof dm.dmFormName)) {
            dm.dmFields |= DM_FORMNAME;
            std::memset(dm.dmFormName, 0, sizeof dm.dmFormName);
            std::memcpy(dm.dmFormName, name, chars * sizeof(WCHAR));
        }
        // Back into the job's device mode, within its public part.
        std::memcpy(devmode, &dm, held);
        result = 0;
    }
    GlobalFree(forms);
    return result;
}

INT UiCheckJobForm(DEVQUERYPRINT_INFO* info, SettingContext*) {
    FORM_INFO_1W form{};
    WCHAR name[CCHFORMNAME] = {};
    UiMatchDevModeForm(info->hPrinter, info->pDevMode, &form, name);
    return 1;
}

BOOL UiQueryPrintEx(DEVQUERYPRINT_INFO* info) {
    if (info == nullptr) {
        return FALSE;
    }
    if (info->pDevMode == nullptr) {
        return TRUE;
    }
    if (InstSyncInstallState(info->hPrinter) != 1) {
        return TRUE;
    }
    SettingContext* ctx = StgOpenContext(info->hPrinter, info->hPrinter, nullptr, kKindGeneral);
    if (ctx == nullptr) {
        return FALSE;
    }
    const BOOL merged =
        StgMergeDevmode(ctx, info->pDevMode, UiCallerBytes(info->pDevMode), kUiMergeQueryPrint);
    if (merged) {
        UiCheckJobForm(info, ctx);
    }
    StgCloseContext(ctx);
    return merged ? TRUE : FALSE;
}
