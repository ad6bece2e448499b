// Set-up values kept in printer data, and the stored default device mode.
#include "config/cfg_setup_values.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/private_devmode.h"
#include "settings/settings_block.h"

#include <cstring>
#include <string>

namespace {

constexpr const WCHAR* kDrvInstSetKey = u"DrvInstSet";
constexpr DWORD kLeafChars = 260;
constexpr DWORD kDevmodePublicSize = 220;
constexpr DWORD kDevmodePrivateSize = 1016;
// 220 + 1016 = 1236 bytes, the length both checked and copied when a stored device mode is taken
// over.
constexpr DWORD kDevmodeBytes = kDevmodePublicSize + kDevmodePrivateSize;

// Size in bytes with the terminator counted: "abc" gives (3 + 1) * 2 = 8.
DWORD TextBytes(const WCHAR* text) {
    return static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
}

// A model file name, written without its terminator; not needed when the
// model names none.
bool WriteModelName(HANDLE printer, SettingContext* ctx, int slot, const WCHAR* valueName) {
    const WCHAR* name = CfgModelText(ctx, slot);
    // The length leaves the terminator out, so "ZLOUTPUT.DLL" is stored as 12 * 2 = 24 bytes. A
    // reader of the value must add its own terminator.
    const auto length = static_cast<DWORD>(lstrlenW(name));
    if (length == 0) {
        return true;
    }
    return CfgSetPrinterDataString(printer, name, length * sizeof(WCHAR), valueName) != FALSE;
}

// The leaf of one path of the driver's record.
BOOL DriverLeaf(WCHAR* buffer, SettingContext* ctx, LPWSTR DRIVER_INFO_3W::*field) {
    // The member pointer chooses which path of the record is cut, so the driver file and the help
    // file share one set of checks. The buffer must hold kLeafChars characters and stays untouched
    // unless the answer is TRUE.
    if (!buffer || !ctx) {
        return FALSE;
    }
    auto* info = static_cast<DRIVER_INFO_3W*>(CfgGetPrinterDriverInfo(CfgGetDriverHandle(ctx), 3));
    if (!info) {
        return FALSE;
    }
    BOOL ok = FALSE;
    const WCHAR* path = info->*field;
    const WCHAR* slash = nullptr;
    // Runs to the end to find the last backslash; a null path skips the loop and leaves slash
    // null, which ends in FALSE.
    for (const WCHAR* p = path; p && *p; ++p) {
        if (*p == u'\\') {
            slash = p;
        }
    }
    if (slash) {
        const auto length = static_cast<DWORD>(lstrlenW(slash + 1));
        // At most 259 characters pass, which leaves the 260th for the terminator that the copy
        // includes. A path ending in a backslash has an empty leaf and is refused.
        if (length > 0 && length < kLeafChars) {
            std::memcpy(buffer, slash + 1, (length + 1) * sizeof(WCHAR));
            ok = TRUE;
        }
    }
    // The record belongs to this function, and path and slash point to text reached through it, so
    // it is released only after the copy.
    GlobalFree(info);
    return ok;
}

// A leaf through the context's text buffer into printer data.
BOOL WriteLeaf(SettingContext* ctx, BOOL (*leaf)(WCHAR*, SettingContext*), const WCHAR* valueName) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    // The context's text buffer is scratch space here: whatever a caller kept in it is
    // overwritten, even if the printer data write then fails.
    WCHAR* text = ctx->work->textBuffer;
    if (!leaf(text, ctx)) {
        return FALSE;
    }
    return CfgSetPrinterDataString(ctx->printer, text, TextBytes(text), valueName);
}

// A name of the printer's current record into printer data.
BOOL WriteInfoName(HANDLE printer, LPWSTR PRINTER_INFO_2W::*field, const WCHAR* valueName) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (!info) {
        return FALSE;
    }
    const WCHAR* name = info->*field;
    // The name is reached through the record, so it has to be written before the record is freed.
    // A null name gives FALSE without a write.
    BOOL ok = name ? CfgSetPrinterDataString(printer, name, TextBytes(name), valueName) : FALSE;
    GlobalFree(info);
    return ok;
}

} // namespace

BOOL CfgWriteDriverFileNames(HANDLE printer, SettingContext* ctx) {
    if (!ctx) {
        return FALSE;
    }
    bool ok = WriteModelName(printer, ctx, kModelSlotOutputModule, u"SPLUserModePrinterDriver");
    // The call stands left of && so that the ini name is still written when the output module's
    // write failed.
    ok = WriteModelName(printer, ctx, kModelSlotDriverIni, u"DriverIniFileName") && ok;
    // This write goes to ctx->printer, not to the handle passed in, so both should stand for the
    // same printer.
    CfgWriteDriverGRFileName(ctx);
    CfgStoreDriverEdFileName(ctx);
    return ok ? TRUE : FALSE;
}

BOOL CfgWritePermission(HANDLE printer, const void* data, DWORD size) {
    return CfgSetPrinterDataTyped(printer, data, size, REG_DWORD, u"Permission");
}

BOOL CfgWritePrinterNameValue(HANDLE printer) {
    return WriteInfoName(printer, &PRINTER_INFO_2W::pPrinterName, u"ZELPPrinterName");
}

BOOL CfgWriteDriverNameValue(HANDLE printer) {
    return WriteInfoName(printer, &PRINTER_INFO_2W::pDriverName, u"DriverName");
}

BOOL CfgReadPrinterNameValue(HANDLE printer, WCHAR* buffer, SettingContext* ctx) {
    WCHAR* target = buffer;
    if (!target) {
        if (!ctx || !ctx->work) {
            return FALSE;
        }
        target = ctx->work->printerName;
    }
    // Reading into a local array first keeps the target as it was when the read fails. Only the
    // text and its terminator are copied then: "Lab" moves 8 bytes, and the rest of the target
    // keeps its old content.
    WCHAR value[kPrinterNameChars];
    if (!CfgGetPrinterDataString(printer, value, kPrinterNameChars, u"ZELPPrinterName")) {
        return FALSE;
    }
    std::memcpy(target, value, TextBytes(value));
    return TRUE;
}

BOOL CfgGetDriverFileLeaf(WCHAR* buffer, SettingContext* ctx) {
    return DriverLeaf(buffer, ctx, &DRIVER_INFO_3W::pDriverPath);
}

BOOL CfgGetHelpFileLeaf(WCHAR* buffer, SettingContext* ctx) {
    return DriverLeaf(buffer, ctx, &DRIVER_INFO_3W::pHelpFile);
}

BOOL CfgWriteDriverGRFileName(SettingContext* ctx) {
    return WriteLeaf(ctx, CfgGetDriverFileLeaf, u"DriverGRFileName");
}

BOOL CfgWriteHelpFileName(SettingContext* ctx) {
    return WriteLeaf(ctx, CfgGetHelpFileLeaf, u"HelpFileName");
}

namespace {

// A text value of printer data into buffer (size in bytes), always
// terminated; 0 when it is missing, empty or does not fit.
BOOL ReadPrinterDataText(HANDLE printer, const WCHAR* name, WCHAR* buffer, DWORD size) {
    if (!buffer || size < sizeof(WCHAR)) {
        return FALSE;
    }
    // Rounds down to whole characters, so an odd size such as 521 bytes is treated as 260
    // characters and the query is never offered the spare byte.
    const DWORD chars = size / sizeof(WCHAR);
    buffer[0] = 0;
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(buffer),
                        chars * sizeof(WCHAR), &needed) != ERROR_SUCCESS) {
        buffer[0] = 0;
        return FALSE;
    }
    // A value that fills the buffer without its own terminator does not fit.
    const DWORD got = needed / sizeof(WCHAR);
    // With room for 4 characters, "abcd" stored without a terminator reports 8 bytes: got is 4,
    // the last cell holds 'd' and the value is refused. "abc" with its terminator also gives 4,
    // but ends in 0 and passes.
    if (got >= chars && buffer[chars - 1] != 0) {
        buffer[0] = 0;
        return FALSE;
    }
    // Terminates values stored without a terminator: "ab" reports 4 bytes, got is 2 and cell 2
    // becomes 0. When got reaches chars, the last cell is already 0 and the index stays inside the
    // buffer.
    buffer[got < chars ? got : chars - 1] = 0;
    return buffer[0] != 0;
}

} // namespace

BOOL CfgReadHelpFileNameByHandle(WCHAR* buffer, DWORD size, HANDLE printer) {
    return ReadPrinterDataText(printer, u"HelpFileName", buffer, size);
}

BOOL CfgReadLogFileName(HANDLE printer, WCHAR* buffer, DWORD size) {
    return ReadPrinterDataText(printer, u"LogFileName", buffer, size);
}

BOOL CfgReadHelpFileName(WCHAR* buffer, DWORD size, SettingContext* ctx) {
    if (!ctx) {
        return FALSE;
    }
    return CfgReadHelpFileNameByHandle(buffer, size, ctx->printer);
}

BOOL CfgWriteLogFileName(BOOL writeName, SettingContext* ctx) {
    // Comes before both tests so that the defaults are set up even when no name is to be written.
    // It does not use its context, so a null ctx may reach it.
    CfgEnsurePrintLogDefaults(ctx);
    if (!writeName) {
        return TRUE;
    }
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    // The driver leaf gets its own array, because the text buffer receives the name with the new
    // extension.
    WCHAR leaf[kLeafChars];
    WCHAR* text = ctx->work->textBuffer;
    if (!CfgGetDriverFileLeaf(leaf, ctx) || !CfgReplaceExtension(text, leaf, u"log", kLeafChars)) {
        return FALSE;
    }
    return CfgSetPrinterDataString(ctx->printer, text, TextBytes(text), u"LogFileName");
}

BOOL CfgHasStoredDefaultDevmode(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (!info) {
        return FALSE;
    }
    // Turned into a BOOL before the record is freed, since the pointer cannot be read afterwards.
    const BOOL present = info->pDevMode != nullptr ? TRUE : FALSE;
    GlobalFree(info);
    return present;
}

BOOL CfgCopyStoredDefaultDevmode(SettingContext* ctx) {
    if (!ctx || !ctx->settings) {
        return FALSE;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(ctx->printer, 2));
    if (!info) {
        return FALSE;
    }
    BOOL copied = FALSE;
    const DEVMODEW* stored = info->pDevMode;
    // The spooler hands out only whole device modes, so dmSize plus
    // dmDriverExtra bytes are there; area offsets other than this driver's
    // would steer every item address, so such a block is not taken.
    if (stored && stored->dmSize == kDevmodePublicSize &&
        stored->dmDriverExtra == kDevmodePrivateSize &&
        StgDevmodeSpecVersion(stored, kDevmodeBytes) != 0 &&
        StgHasAreaOffsets(stored, kDevmodeBytes)) {
        // Exactly 1236 bytes at the start of the settings block are replaced; what lies behind
        // them stays.
        std::memcpy(ctx->settings->bytes, stored, kDevmodeBytes);
        copied = TRUE;
    }
    GlobalFree(info);
    return copied;
}

BOOL CfgAdoptStoredDefaultDevmode(SettingContext* ctx) {
    // The layout is tested on the copy, so a 0 from that test leaves the context's block already
    // overwritten. A 0 from the copy itself means the block is unchanged.
    if (!CfgCopyStoredDefaultDevmode(ctx)) {
        return FALSE;
    }
    return StgIsDevmodeSameLayout(ctx->settings->bytes, kDevmodeBytes, ctx);
}

BOOL CfgWriteDrvInstSet(const WCHAR* ini, const WCHAR* section, INT value) {
    if (ini == nullptr || section == nullptr) {
        return FALSE;
    }
    const std::string digits = std::to_string(value);
    // The digits and a possible minus sign are ASCII, so widening each char gives the same text in
    // UTF-16: -1 becomes "-1".
    const std::u16string text(digits.begin(), digits.end());
    return CfgWriteIniString(section, kDrvInstSetKey, text.c_str(), ini);
}

BOOL CfgIsDrvInstSet(const WCHAR* ini, const WCHAR* section) {
    if (ini == nullptr || section == nullptr || !CfgFileExists(ini)) {
        return FALSE;
    }
    // The default of 0 makes a missing section or key read the same as a stored 0.
    return CfgReadIniInt(section, kDrvInstSetKey, 0, ini) != 0 ? TRUE : FALSE;
}
