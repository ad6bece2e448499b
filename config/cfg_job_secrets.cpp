// Sealed job-control secrets in printer data.
#include "config/cfg_job_secrets.h"

#include "config/cfg_job_control.h"
#include "platform/kernel/crypt_protect.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"

#include <cstring>

namespace {

constexpr DWORD kNameChars = 96;
constexpr DWORD kTextChars = 1024;
// Sealed values are small: anything larger is not ours.
constexpr DWORD kMaxSealedBytes = 8192;

DWORD Length(const WCHAR* text) {
    DWORD n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// The value name doubles as the entropy, so that a sealed value copied
// under another item's name does not unseal.
DATA_BLOB NameBlob(const WCHAR* name) {
    return {Length(name) * static_cast<DWORD>(sizeof(WCHAR)),
            reinterpret_cast<BYTE*>(const_cast<WCHAR*>(name))};
}

} // namespace

bool CfgMakeSealedValueName(SettingContext* ctx, DWORD itemId, WCHAR* buffer, DWORD capacity) {
    const WCHAR* name = ctx != nullptr ? StgGetItemName(ctx, itemId) : nullptr;
    if (name == nullptr || name[0] == 0 || buffer == nullptr) {
        return false;
    }
    const DWORD n = Length(name);
    const DWORD s = Length(kCfgSealedSuffix);
    if (n + s + 1 > capacity) {
        return false;
    }
    std::memcpy(buffer, name, n * sizeof(WCHAR));
    std::memcpy(buffer + n, kCfgSealedSuffix, (s + 1) * sizeof(WCHAR));
    return true;
}

BOOL CfgSealJobItem(SettingContext* ctx, DWORD itemId) {
    WCHAR name[kNameChars];
    ItemRecord* record = ctx != nullptr ? StgFindItem(ctx, itemId) : nullptr;
    if (record == nullptr || ctx->settings == nullptr ||
        !CfgMakeSealedValueName(ctx, itemId, name, kNameChars)) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    StgGetItemText(ctx, record, text);
    text[kTextChars - 1] = 0;
    DATA_BLOB in{Length(text) * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(text)};
    const DATA_BLOB entropy = NameBlob(name);
    DATA_BLOB out{};
    const BOOL sealed =
        CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr,
                         CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE, &out);
    std::memset(text, 0, sizeof(text));
    if (!sealed) {
        return FALSE;
    }
    const DWORD rc = SetPrinterDataW(ctx->printer, name, REG_BINARY, out.pbData, out.cbData);
    LocalFree(out.pbData);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CfgUnsealJobItem(SettingContext* ctx, DWORD itemId) {
    WCHAR name[kNameChars];
    ItemRecord* record = ctx != nullptr ? StgFindItem(ctx, itemId) : nullptr;
    if (record == nullptr || ctx->settings == nullptr ||
        !CfgMakeSealedValueName(ctx, itemId, name, kNameChars)) {
        return FALSE;
    }
    static_assert(kMaxSealedBytes % 8 == 0);
    BYTE* bytes = static_cast<BYTE*>(LocalAlloc(LPTR, kMaxSealedBytes));
    if (bytes == nullptr) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = 0;
    const DWORD rc = GetPrinterDataW(ctx->printer, name, &type, bytes, kMaxSealedBytes, &size);
    BOOL result = FALSE;
    if (rc == ERROR_SUCCESS && type == REG_BINARY && size <= kMaxSealedBytes) {
        const DATA_BLOB in{size, bytes};
        const DATA_BLOB entropy = NameBlob(name);
        DATA_BLOB out{};
        if (CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, 0, &out)) {
            WCHAR text[kTextChars] = {};
            const DWORD chars = out.cbData / sizeof(WCHAR);
            if (chars < kTextChars) {
                std::memcpy(text, out.pbData, chars * sizeof(WCHAR));
                StgSetItemText(ctx, record, text);
                result = TRUE;
            }
            std::memset(text, 0, sizeof(text));
            std::memset(out.pbData, 0, out.cbData);
            LocalFree(out.pbData);
        }
    }
    LocalFree(bytes);
    return result;
}

void CfgDropSealedJobItems(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr) {
        return;
    }
    for (const JobControlRequest& row : kJobControlRequests) {
        WCHAR name[kNameChars];
        if ((mask & row.maskBit) != 0 && row.secret &&
            CfgMakeSealedValueName(ctx, row.item, name, kNameChars)) {
            DeletePrinterDataW(ctx->printer, name);
        }
    }
}
