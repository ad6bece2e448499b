#include "config/cfg_printer_info.h"

#include "config/cfg_language.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"

#include <iterator>

namespace {

// Texts of the static model record (build values).
const WCHAR* StaticModelText(int slot) {
    switch (slot) {
    case kModelSlotDriverIni:
        return u"ZLSETTNG.ini";
    case kModelSlotFallbackDriver:
        return u"US";
    case kModelSlotModelIni:
        return u"ZLMODEL1.ini";
    case kModelSlotInstallerIni:
        return u"PKGSET.INI";
    default:
        return u"";
    }
}

bool HasText(const WCHAR* s) {
    return s && s[0];
}

// Copies text when it fits (length below capacity); false otherwise.
bool CopyIfFits(WCHAR* buffer, DWORD capacity, const WCHAR* text) {
    if (!buffer || !text || static_cast<DWORD>(lstrlenW(text)) >= capacity) {
        return false;
    }
    lstrcpyW(buffer, text);
    return true;
}

// One level-2 query; the caller frees the record.
PRINTER_INFO_2W* QueryLevel2(HANDLE printer) {
    return static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
}

} // namespace

const WCHAR* CfgModelText(const SettingContext* ctx, int slot) {
    if (slot < 0 || slot >= 65) {
        return u"";
    }
    if (ctx && ctx->model) {
        auto* slots = static_cast<const ULONGLONG*>(ctx->model);
        auto* text = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(slots[slot]));
        return text ? text : u"";
    }
    return StaticModelText(slot);
}

void* CfgGetPrinterInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterW(printer, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = GlobalAlloc(GPTR, needed);
    if (!block) {
        return nullptr;
    }
    if (!GetPrinterW(printer, level, static_cast<LPBYTE>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

void* CfgGetPrinterDriverInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = GlobalAlloc(GPTR, needed);
    if (!block) {
        return nullptr;
    }
    if (!GetPrinterDriverW(printer, nullptr, level, static_cast<LPBYTE>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

void CfgCachePrinterInfo(const PRINTER_INFO_2W* info, SettingContext* ctx) {
    if (!info || !ctx || !ctx->work) {
        return;
    }
    WorkArea* w = ctx->work;
    if (w->connectionKind == 0) {
        w->connectionKind = HasText(info->pServerName) ? 1 : 2;
    }
    if (!w->printerName[0]) {
        CopyIfFits(w->printerName, std::size(w->printerName), info->pPrinterName);
    }
    if (!w->driverName[0]) {
        // A name longer than the field is refused rather than cut.
        CopyIfFits(w->driverName, std::size(w->driverName), info->pDriverName);
    }
    if (!w->printerAttributesValid) {
        w->printerAttributes = info->Attributes;
        w->printerAttributesValid = 1;
    }
}

WCHAR* CfgGetPrinterName(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    if (!ctx->work->printerName[0]) {
        if (PRINTER_INFO_2W* info = QueryLevel2(ctx->printer)) {
            CfgCachePrinterInfo(info, ctx);
            GlobalFree(info);
        }
    }
    return ctx->work->printerName;
}

WCHAR* CfgGetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, DWORD capacity) {
    if (!buffer) {
        return buffer;
    }
    if (PRINTER_INFO_2W* info = QueryLevel2(printer)) {
        CopyIfFits(buffer, capacity, info->pPrinterName);
        GlobalFree(info);
    }
    return buffer;
}

WCHAR* CfgCopyPrinterName(void*, WCHAR* buffer, DWORD capacity, const PRINTER_INFO_2W* info) {
    if (buffer && info) {
        CopyIfFits(buffer, capacity, info->pPrinterName);
    }
    return buffer;
}

WCHAR* CfgGetDriverName(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WorkArea* w = ctx->work;
    if (!w->driverName[0]) {
        if (PRINTER_INFO_2W* info = QueryLevel2(ctx->printer)) {
            CfgCachePrinterInfo(info, ctx);
            GlobalFree(info);
        }
    }
    if (!w->driverName[0]) {
        CopyIfFits(w->driverName, std::size(w->driverName),
                   CfgModelText(ctx, kModelSlotFallbackDriver));
    }
    return w->driverName;
}

WCHAR* CfgGetDriverNameByHandle(HANDLE printer, WCHAR* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    buffer[0] = 0;
    if (PRINTER_INFO_2W* info = QueryLevel2(printer)) {
        CopyIfFits(buffer, size, info->pDriverName);
        GlobalFree(info);
    }
    if (!buffer[0]) {
        CopyIfFits(buffer, size, CfgModelText(nullptr, kModelSlotFallbackDriver));
    }
    return buffer;
}

const WCHAR* CfgGetLanguageCode(SettingContext* ctx) {
    return StgGetLanguageCode(ctx);
}

namespace {
WCHAR* StoreLanguage(SettingContext* ctx, const WCHAR* code) {
    WorkArea* w = ctx->work;
    if (!code || !CopyIfFits(w->languageSection, std::size(w->languageSection), code)) {
        lstrcpyW(w->languageSection, u"us");
    }
    return w->languageSection;
}
} // namespace

WCHAR* CfgGetLanguageSection(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    return StoreLanguage(ctx, StgGetLanguageCode(ctx));
}

WCHAR* CfgInitLanguageSection(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    return StoreLanguage(ctx, ctx->work->loadMode == 1 ? StgGetHelpFileLanguageCode(ctx)
                                                       : StgGetPrinterHelpLanguageCode(ctx));
}

BOOL CfgIsBidiEnabled(SettingContext* ctx) {
    return CfgTestPrinterAttribute(PRINTER_ATTRIBUTE_ENABLE_BIDI, ctx);
}

BOOL CfgTestPrinterAttribute(DWORD mask, SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    if (!ctx->work->printerAttributesValid) {
        PRINTER_INFO_2W* info = QueryLevel2(ctx->printer);
        if (!info) {
            return FALSE;
        }
        CfgCachePrinterInfo(info, ctx);
        GlobalFree(info);
    }
    return (ctx->work->printerAttributes & mask) ? TRUE : FALSE;
}

BOOL CfgIsClientConnection(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    if (ctx->work->connectionKind == 1) {
        return TRUE;
    }
    if (ctx->work->connectionKind == 2) {
        return FALSE;
    }
    return CfgQueryClientConnection(ctx);
}

BOOL CfgQueryClientConnection(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    PRINTER_INFO_2W* info = QueryLevel2(ctx->printer);
    if (!info) {
        return FALSE; // not remembered: the next call asks again
    }
    BOOL connection = CfgInfoHasServerName(info);
    CfgCachePrinterInfo(info, ctx);
    ctx->work->connectionKind = connection ? 1 : 2;
    GlobalFree(info);
    return connection;
}

BOOL CfgIsClientConnectionByHandle(HANDLE printer) {
    return CfgHasServerNameByHandle(printer);
}

BOOL CfgHasServerNameByHandle(HANDLE printer) {
    PRINTER_INFO_2W* info = QueryLevel2(printer);
    if (!info) {
        return FALSE;
    }
    BOOL has = CfgInfoHasServerName(info);
    GlobalFree(info);
    return has;
}

BOOL CfgIsLocalPrinterByHandle(HANDLE printer) {
    PRINTER_INFO_2W* info = QueryLevel2(printer);
    if (!info) {
        return TRUE;
    }
    BOOL local = CfgInfoHasServerName(info) ? FALSE : TRUE;
    GlobalFree(info);
    return local;
}

BOOL CfgIsClientConnectionInfo(const PRINTER_INFO_2W* info) {
    return info ? CfgInfoHasServerName(info) : FALSE;
}

BOOL CfgInfoHasServerName(const PRINTER_INFO_2W* info) {
    return info && HasText(info->pServerName) ? TRUE : FALSE;
}
