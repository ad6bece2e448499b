// The job-control client: binding of the component, its session, and the
// values moved between the component and the setting items.
//
// The component's answers are outside input: a size it asks for is never
// trusted beyond the buffers given to it, and every text taken from it is
// cut and terminated within the item.
#include "config/cfg_job_control.h"

#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_code.h"
#include "description/node_queries.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

const JobControlRequest kJobControlRequests[kJobControlRequestCount] = {
    {1, 0x1, SettingItem::zdmUserCode, 0, true, false},
    {2, 0x2, SettingItem::zdmOwnerName, 0, true, false},
    {3, 0x4, SettingItem::zdmJOBPassword, 0, true, true},
    {4, 0x8, SettingItem::zdmUserID, 0, true, false},
    {5, 0x10, SettingItem::zdmDocumentName, 0, true, false},
    {6, 0x20, SettingItem::zdmTelNo, 0, true, false},
    {7, 0x40, SettingItem::zdmTelLine, 32, true, false}, // a number as decimal text
    {8, 0x80, SettingItem::zdmStoredPassword, 0, true, true},
    {256, 0x100, std::nullopt, 32, false, false}, // the product word
    {257, 0x200, SettingItem::wdmDriverVersion, 32, false, false},
    {258, 0x400, std::nullopt, 4, false, false}, // the language id
    {9, 0x800, SettingItem::wdmAuthenticationUserName, 0, true, false},
    {10, 0x1000, SettingItem::wdmAuthenticationPassword, 0, true, true},
    {11, 0x2000, SettingItem::wdmAuthenticationNetworkKey, 0, true, true},
};

namespace {

constexpr DWORD kTelLineValue = 7;
constexpr DWORD kWriteModeReset = 0x400;
// A component asking for more than this for one value is not believed.
constexpr DWORD kLargestAnswer = 64 * 1024;

JobControlBinding* BindingOf(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? &ctx->work->jobControl : nullptr;
}

bool HasSession(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    return b != nullptr && b->iface != nullptr && b->session != nullptr;
}

// The buffer of a row in bytes (0 when the item is missing).
DWORD BufferBytes(SettingContext* ctx, const JobControlRequest& row, ItemRecord** record) {
    *record = row.item ? StgFindItem(ctx, *row.item) : nullptr;
    if (row.bufferSize != 0) {
        return row.bufferSize;
    }
    if (*record == nullptr) {
        return 0;
    }
    return 2 * StgDescriptorSize(StgItemDescriptor(*record));
}

} // namespace

DWORD CfgNegotiateJobControl(JCGetInterfaceProc get, JobControlInterface** iface, WORD* version) {
    static constexpr WORD kVersions[] = {kJobControlVersion, 0};
    DWORD result = ERROR_NOT_SUPPORTED;
    for (const WORD* v = kVersions; *v != 0; ++v) {
        *version = *v;
        *iface = nullptr;
        result = get(*v, iface);
        if (result == 0 && *iface != nullptr) {
            return 0;
        }
        if (result == 0) {
            result = ERROR_NOT_SUPPORTED; // a success without a table is none
        }
    }
    *iface = nullptr;
    return result;
}

namespace {

DWORD Negotiate(JCGetInterfaceProc get, JobControlInterface** iface, WORD* version) {
    return CfgNegotiateJobControl(get, iface, version);
}

void ClearItem(SettingContext* ctx, const JobControlRequest& row, bool toDefault) {
    ItemRecord* record = row.item ? StgFindItem(ctx, *row.item) : nullptr;
    if (record == nullptr) {
        return;
    }
    if (row.valueId == kTelLineValue) {
        StgWriteRaw(ctx, record,
                    toDefault ? DscGetItemDefault(ctx, ItemId(SettingItem::zdmTelLine)) : 0);
    } else {
        StgSetItemText(ctx, record, u"");
    }
}

void ForEachRow(DWORD mask, const auto& fn) {
    for (const JobControlRequest& row : kJobControlRequests) {
        if ((mask & row.maskBit) != 0) {
            fn(row);
        }
    }
}

void ClearSourceFlags(SettingContext* ctx) {
    StgSetItem(ctx, SettingItem::ZPD_zdmUserCodeGet, 0);
    StgSetItem(ctx, SettingItem::ZPD_zdmUserCodeDLL, 0);
}

void TextFromNumber(WCHAR* out, DWORD capacity, LONG_PTR number) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
    DWORD i = 0;
    for (; text[i] != 0 && i + 1 < capacity; ++i) {
        out[i] = static_cast<WCHAR>(text[i]);
    }
    out[i] = 0;
}

LONG_PTR NumberFromText(const WCHAR* text) {
    LONG_PTR value = 0;
    bool negative = false;
    const WCHAR* p = text;
    while (*p == u' ' || *p == u'\t') {
        ++p;
    }
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        if (value > 0x7FFFFFFF) {
            value = 0x7FFFFFFF;
        }
    }
    return negative ? -value : value;
}

} // namespace

const JobControlRequest* CfgFindJobControlRequest(DWORD valueId) {
    for (const JobControlRequest& row : kJobControlRequests) {
        if (row.valueId == valueId) {
            return &row;
        }
    }
    return nullptr;
}

BOOL CfgIsSecretJobItem(DWORD id) {
    for (const JobControlRequest& row : kJobControlRequests) {
        if (row.secret && row.item && ItemId(*row.item) == id) {
            return TRUE;
        }
    }
    return FALSE;
}

DWORD CfgBindJobControl(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    if (b == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (b->module == nullptr) {
        *b = {};
        const WCHAR* path = CfgMakeDriverDirFilePath(ctx, kJobControlDllName);
        b->module = path != nullptr && path[0] != 0 ? LoadLibraryW(path) : nullptr;
        if (b->module == nullptr) {
            const DWORD error = GetLastError();
            return error != 0 ? error : ERROR_MOD_NOT_FOUND;
        }
    } else if (b->iface != nullptr) {
        return 0; // bound already: the interface held (and its session) stays
    }
    b->getInterface = zelp::platform::ProcAs<void*>(GetProcAddress(b->module, "JCGetInterface"));
    b->disposeInterface =
        zelp::platform::ProcAs<void*>(GetProcAddress(b->module, "JCDisposeInterface"));
    DWORD result = 0;
    if (b->getInterface == nullptr || b->disposeInterface == nullptr) {
        result = GetLastError();
        if (result == 0) {
            result = ERROR_PROC_NOT_FOUND;
        }
    } else {
        result = Negotiate(reinterpret_cast<JCGetInterfaceProc>(b->getInterface), &b->iface,
                           &b->version);
    }
    if (result != 0) {
        b->session = nullptr;
        CfgUnbindJobControl(ctx);
    }
    return result;
}

DWORD CfgUnbindJobControl(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    if (b == nullptr) {
        return 0;
    }
    if (b->getInterface != nullptr && b->disposeInterface != nullptr && b->iface != nullptr) {
        reinterpret_cast<JCDisposeInterfaceProc>(b->disposeInterface)(b->iface);
    }
    b->getInterface = nullptr;
    b->disposeInterface = nullptr;
    b->iface = nullptr;
    if (b->module != nullptr) {
        FreeLibrary(b->module);
        b->module = nullptr;
    }
    return 0;
}

DWORD CfgOpenJobControlSession(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    if (b == nullptr || b->iface == nullptr || b->iface->open == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    if (b->session != nullptr) {
        return 0;
    }
    void* session = nullptr;
    const WCHAR* name = CfgGetPrinterName(ctx);
    const DWORD result = b->iface->open(name != nullptr ? name : u"", &session);
    if (result == 0) {
        b->session = session;
    }
    return result;
}

DWORD CfgCloseJobControlSession(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    if (b == nullptr || b->session == nullptr || b->iface == nullptr) {
        return 0;
    }
    const DWORD result = b->iface->close != nullptr ? b->iface->close(b->session) : 0;
    b->session = nullptr;
    return result;
}

DWORD CfgReadJobControlValue(SettingContext* ctx, DWORD valueId) {
    if (!HasSession(ctx)) {
        return 0;
    }
    const JobControlRequest* row = CfgFindJobControlRequest(valueId);
    if (row == nullptr || !row->readable) {
        return kJobValueUnknown;
    }
    ItemRecord* record = nullptr;
    const DWORD bytes = BufferBytes(ctx, *row, &record);
    if (record == nullptr || bytes < sizeof(WCHAR)) {
        return kJobValueUnknown;
    }
    JobControlBinding* b = BindingOf(ctx);
    JobControlInterface* iface = b->iface;
    DWORD attributes = 0;
    if (iface->getAttributes == nullptr || iface->getValue == nullptr) {
        return ERROR_INVALID_FUNCTION;
    }
    DWORD result = iface->getAttributes(b->session, valueId, &attributes);
    if (result != 0 || (attributes & kJobAttrAvailable) == 0) {
        return result;
    }
    DWORD needed = 0;
    result = iface->getValue(b->session, valueId, kJobValueText, nullptr, 0, &needed);
    if ((result != 0 && result != kJobValueUnknown) || needed == 0) {
        return result;
    }
    const DWORD chars = bytes / sizeof(WCHAR);
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[chars]());
    if (!text) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (needed > bytes) {
        if (needed > kLargestAnswer) {
            return ERROR_INSUFFICIENT_BUFFER;
        }
        const DWORD largeChars = (needed + sizeof(WCHAR) - 1) / sizeof(WCHAR);
        std::unique_ptr<WCHAR[]> large(new (std::nothrow) WCHAR[largeChars]());
        if (!large) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        DWORD again = 0;
        result = iface->getValue(b->session, valueId, kJobValueText, large.get(), needed, &again);
        std::memcpy(text.get(), large.get(), bytes);
    } else {
        DWORD again = 0;
        result = iface->getValue(b->session, valueId, kJobValueText, text.get(), bytes, &again);
    }
    text[chars - 1] = 0;
    if (result != 0 || text[0] == 0) {
        return result; // a failed or empty answer leaves the item as it was
    }
    if (valueId == kTelLineValue) {
        StgWriteRaw(ctx, record, NumberFromText(text.get()));
    } else {
        StgSetItemText(ctx, record, text.get());
    }
    return 0;
}

DWORD CfgWriteJobControlValue(SettingContext* ctx, DWORD valueId, DWORD mode) {
    if (!HasSession(ctx)) {
        return 0;
    }
    const JobControlRequest* row = CfgFindJobControlRequest(valueId);
    if (row == nullptr) {
        return kJobValueUnknown;
    }
    ItemRecord* record = nullptr;
    const DWORD bytes = BufferBytes(ctx, *row, &record);
    JobControlBinding* b = BindingOf(ctx);
    JobControlInterface* iface = b->iface;
    if (iface->setValue == nullptr) {
        return ERROR_INVALID_FUNCTION;
    }
    if (mode == kWriteModeReset && row->item && valueId != 257) {
        ClearItem(ctx, *row, true);
    }
    if ((valueId == 9 || valueId == 10) && b->version >= kJobControlVersion &&
        (CfgQueryAuthManagedFlag(iface, b->session) & kJobAttrAuthManaged) != 0) {
        return 0; // the component owns the authentication fields
    }
    if (valueId == 258) {
        std::uint16_t sub = 0;
        const std::uint16_t primary =
            StgLanguageToLangIdEx(static_cast<std::uint32_t>(StgGetItem(ctx, kLanguageItem)), &sub);
        DWORD langId = (static_cast<DWORD>(sub) << 10) | primary;
        return iface->setValue(b->session, valueId, kJobValueNumber, &langId, sizeof langId);
    }
    if (bytes < sizeof(WCHAR) || (row->item && record == nullptr)) {
        return kJobValueUnknown;
    }
    const DWORD chars = bytes / sizeof(WCHAR);
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[chars]());
    if (!text) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (valueId == 256) {
        std::memcpy(text.get(), u"ZELP", 5 * sizeof(WCHAR));
    } else if (valueId == kTelLineValue) {
        TextFromNumber(text.get(), chars, StgReadRaw(ctx, record));
    } else {
        // The item's text; a text wider than the buffer is cut.
        const DWORD itemChars = StgDescriptorSize(StgItemDescriptor(record));
        std::unique_ptr<WCHAR[]> value(new (std::nothrow) WCHAR[itemChars + 1]());
        if (!value) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        StgGetItemText(ctx, record, value.get());
        for (DWORD i = 0; i + 1 < chars && value[i] != 0; ++i) {
            text[i] = value[i];
        }
        if (valueId == 257) {
            FmJobDriverVersionEvent event{text.get(), 16};
            StgRaiseModuleEvent(ctx, kFmEventJobDriverVersion, &event);
        }
    }
    text[chars - 1] = 0;
    return iface->setValue(b->session, valueId, kJobValueText, text.get(), bytes);
}

DWORD CfgRunJobControlOp(SettingContext* ctx, DWORD op, DWORD mask) {
    if (BindingOf(ctx) == nullptr) {
        return 0;
    }
    switch (op) {
    case kJobOpOpen: {
        const DWORD bound = CfgBindJobControl(ctx);
        return bound != 0 ? bound : CfgOpenJobControlSession(ctx);
    }
    case kJobOpClose:
        CfgCloseJobControlSession(ctx);
        CfgUnbindJobControl(ctx);
        return 0;
    case kJobOpRead:
        ForEachRow(mask, [&](const JobControlRequest& row) {
            if (row.readable) {
                CfgReadJobControlValue(ctx, row.valueId);
            }
        });
        return 0;
    case kJobOpWrite:
    case kJobOpReset:
        ForEachRow(mask, [&](const JobControlRequest& row) {
            CfgWriteJobControlValue(ctx, row.valueId, op);
        });
        return 0;
    case kJobOpClearSourceFlags:
        ClearSourceFlags(ctx);
        return 0;
    case kJobOpFetch:
    case kJobOpPush: {
        const DWORD bound = CfgBindJobControl(ctx);
        if (bound != 0) {
            return bound;
        }
        const DWORD opened = CfgOpenJobControlSession(ctx);
        if (opened == 0) {
            ForEachRow(mask, [&](const JobControlRequest& row) {
                if (op == kJobOpPush) {
                    CfgWriteJobControlValue(ctx, row.valueId, op);
                } else if (row.readable) {
                    CfgReadJobControlValue(ctx, row.valueId);
                }
            });
        }
        CfgCloseJobControlSession(ctx);
        CfgUnbindJobControl(ctx);
        if (op == kJobOpFetch) {
            ClearSourceFlags(ctx);
        }
        return opened;
    }
    default:
        return 0;
    }
}

DWORD CfgOpenJobControl(SettingContext* ctx) {
    return CfgRunJobControlOp(ctx, kJobOpOpen, 0);
}
DWORD CfgCloseJobControl(SettingContext* ctx) {
    return CfgRunJobControlOp(ctx, kJobOpClose, 0);
}
DWORD CfgReadJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgRunJobControlOp(ctx, kJobOpRead, mask);
}
DWORD CfgWriteJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgRunJobControlOp(ctx, kJobOpWrite, mask);
}
DWORD CfgResetJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgRunJobControlOp(ctx, kJobOpReset, mask);
}
DWORD CfgFetchJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgRunJobControlOp(ctx, kJobOpFetch, mask);
}
DWORD CfgPushJobControlValues(SettingContext* ctx, DWORD mask) {
    return CfgRunJobControlOp(ctx, kJobOpPush, mask);
}
DWORD CfgClearUserCodeSourceFlags(SettingContext* ctx) {
    return CfgRunJobControlOp(ctx, kJobOpClearSourceFlags, 0);
}

DWORD CfgSendJobControlCode(SettingContext* ctx, DWORD valueId) {
    if (!HasSession(ctx) || ctx->work->jobControl.iface->discardValue == nullptr) {
        return 0;
    }
    JobControlBinding* b = BindingOf(ctx);
    return b->iface->discardValue(b->session, valueId);
}

DWORD CfgSetJobControlLanguage(SettingContext* ctx) {
    if (!HasSession(ctx) || ctx->work->jobControl.iface->setLanguage == nullptr) {
        return 0;
    }
    JobControlBinding* b = BindingOf(ctx);
    JobControlLanguage language{sizeof(JobControlLanguage), 0, 0};
    language.primary = StgLanguageToLangIdEx(
        static_cast<std::uint32_t>(StgGetItem(ctx, kLanguageItem)), &language.sublanguage);
    return b->iface->setLanguage(b->session, 1, &language);
}

DWORD CfgJobControlBeginEnd(SettingContext* ctx, DWORD begin, DWORD end) {
    JobControlBinding* b = BindingOf(ctx);
    if (!HasSession(ctx) || b->version < kJobControlVersion || b->iface->beginEnd == nullptr) {
        return 0;
    }
    return b->iface->beginEnd(b->session, begin, end);
}

DWORD CfgQueryJobControlWord(SettingContext* ctx, DWORD valueId, DWORD* word) {
    JobControlBinding* b = BindingOf(ctx);
    if (!HasSession(ctx) || b->version < kJobControlVersion || b->iface->getValueWord == nullptr ||
        word == nullptr) {
        return 0;
    }
    DWORD needed = 0;
    return b->iface->getValueWord(b->session, valueId, 1, 4, word, 4, &needed);
}

DWORD CfgQueryAuthManagedFlag(JobControlInterface* iface, void* session) {
    DWORD attributes = 0;
    if (iface == nullptr || iface->getAttributes == nullptr ||
        iface->getAttributes(session, 9, &attributes) != 0) {
        return 0;
    }
    return attributes;
}

BOOL CfgIsAuthManagedByJobControl(SettingContext* ctx) {
    DWORD word = 0;
    if (CfgOpenJobControl(ctx) == 0 && HasSession(ctx) &&
        ctx->work->jobControl.version >= kJobControlVersion) {
        CfgJobControlBeginEnd(ctx, 2, 0);
        if (CfgQueryJobControlWord(ctx, 9, &word) != 0) {
            word = 0;
        }
        CfgJobControlBeginEnd(ctx, 0, 2);
    }
    CfgCloseJobControl(ctx);
    return (word & kJobAttrAuthManaged) != 0 ? TRUE : FALSE;
}

DWORD CfgClearJobItems(SettingContext* ctx, DWORD mask) {
    ForEachRow(mask, [&](const JobControlRequest& row) {
        if (row.item && row.readable) {
            ClearItem(ctx, row, false);
        }
    });
    return 0;
}

DWORD CfgClearSecretJobItems(SettingContext* ctx, DWORD mask) {
    ForEachRow(mask, [&](const JobControlRequest& row) {
        if (row.item && row.readable && row.secret) {
            ClearItem(ctx, row, false);
        }
    });
    return 0;
}

BOOL CfgLoadJobItemsFromPrinterData(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    BOOL result = TRUE;
    ForEachRow(mask, [&](const JobControlRequest& row) {
        if (!row.item || !row.readable) {
            return;
        }
        if (row.secret) {
            CfgUnsealJobItem(ctx, *row.item); // only a sealed value is believed
            return;
        }
        if (!CfgReadItemByOwnName(ctx->printer, ctx, StgFindItem(ctx, *row.item))) {
            result = FALSE;
        }
    });
    return result;
}

BOOL CfgSaveJobItemsToPrinterData(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    BOOL result = TRUE;
    ForEachRow(mask, [&](const JobControlRequest& row) {
        if (!row.item || !row.readable) {
            return;
        }
        if (row.secret) {
            const WCHAR* name = StgGetItemName(ctx, *row.item);
            if (name != nullptr) {
                DeletePrinterDataW(ctx->printer, const_cast<WCHAR*>(name));
            }
            if (!CfgSealJobItem(ctx, *row.item)) {
                result = FALSE;
            }
            return;
        }
        if (!CfgWriteItemByOwnName(ctx->printer, ctx, StgFindItem(ctx, *row.item))) {
            result = FALSE;
        }
    });
    return result;
}

BOOL CfgCanOpenJobControl(SettingContext* ctx) {
    JobControlBinding* b = BindingOf(ctx);
    if (b == nullptr) {
        return FALSE;
    }
    if (b->session != nullptr) {
        return TRUE;
    }
    if (CfgBindJobControl(ctx) != 0) {
        return FALSE;
    }
    const bool opened = CfgOpenJobControlSession(ctx) == 0;
    CfgCloseJobControlSession(ctx);
    CfgUnbindJobControl(ctx);
    return opened ? TRUE : FALSE;
}

DWORD CfgSyncJobControlOnSetup(SettingContext* ctx) {
    if (!CfgCanOpenJobControl(ctx)) {
        CfgClearUserCodeSourceFlags(ctx);
        if (CfgLoadUserCodeSource(ctx) && StgGetItem(ctx, kItemLogCodeUse) != 0) {
            ItemRecord* code = StgFindItem(ctx, kItemLogCode);
            ItemRecord* userCode = StgFindItem(ctx, SettingItem::zdmUserCode);
            WCHAR text[16] = {};
            if (code != nullptr && userCode != nullptr) {
                StgGetItemText(ctx, code, text);
                if (text[0] != 0) {
                    StgSetItemText(ctx, userCode, text);
                    CfgPushJobControlValues(ctx, kJobMaskUserCode);
                }
            }
        }
    }
    return CfgPushJobControlValues(ctx, kJobMaskDriverIdentity);
}

void* CfgQueryPrinterInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterW(printer, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = StgAllocZeroed(needed);
    if (block == nullptr) {
        return nullptr;
    }
    if (!GetPrinterW(printer, level, static_cast<LPBYTE>(block), needed, &needed)) {
        DscFreeMemory(block);
        return nullptr;
    }
    return block;
}

BOOL CfgLoadJobControlLibrary(HANDLE printer, JobControlLibrary* library) {
    if (library == nullptr) {
        return FALSE;
    }
    *library = {};
    WCHAR path[MAX_PATH + 1] = {};
    CfgMakeDriverDirFilePathByHandle(printer, path, kJobControlDllName);
    library->module = path[0] != 0 ? LoadLibraryW(path) : nullptr;
    if (library->module == nullptr) {
        return FALSE;
    }
    library->get = zelp::platform::ProcAs<JCGetInterfaceProc>(
        GetProcAddress(library->module, "JCGetInterface"));
    library->dispose = zelp::platform::ProcAs<JCDisposeInterfaceProc>(
        GetProcAddress(library->module, "JCDisposeInterface"));
    if (library->get == nullptr || library->dispose == nullptr) {
        library->get = nullptr;
        library->dispose = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CfgFreeJobControlLibrary(JobControlLibrary* library) {
    if (library != nullptr && library->module != nullptr) {
        FreeLibrary(library->module);
    }
    if (library != nullptr) {
        *library = {};
    }
}

void CfgNotifyJobControlDocument(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgQueryPrinterInfo(printer, 2));
    if (info == nullptr) {
        return;
    }
    JobControlLibrary library{};
    CfgLoadJobControlLibrary(printer, &library);
    JCGetInterfaceProc get = library.get;
    JCDisposeInterfaceProc dispose = library.dispose;
    JobControlInterface* iface = nullptr;
    WORD version = 0;
    if (get != nullptr && dispose != nullptr && Negotiate(get, &iface, &version) == 0 &&
        version >= kJobControlVersion && iface->open != nullptr) {
        void* session = nullptr;
        if (iface->open(info->pPrinterName != nullptr ? info->pPrinterName : u"", &session) == 0) {
            if ((CfgQueryAuthManagedFlag(iface, session) & kJobAttrAuthManaged) != 0) {
                DWORD needed = 0;
                if (iface->beginEnd != nullptr) {
                    iface->beginEnd(session, 3, 0);
                }
                if (iface->getValue != nullptr) {
                    iface->getValue(session, 9, kJobValueText, nullptr, 0, &needed);
                }
                if (iface->beginEnd != nullptr) {
                    iface->beginEnd(session, 0, 3);
                }
            }
            if (iface->close != nullptr) {
                iface->close(session);
            }
        }
    }
    if (iface != nullptr && dispose != nullptr) {
        dispose(iface);
    }
    CfgFreeJobControlLibrary(&library);
    DscFreeMemory(info);
}
