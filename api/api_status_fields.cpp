// Bounded text fields, ANSI text settings, last errors and nested caps
// questions of the status handlers.
#include "api/api_status_fields.h"

#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status_records.h"
#include "api/api_support.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"

#include <cstring>

namespace {

constexpr DWORD kMarginShiftItem = 18; // the status item whose switch is the margin's

// The largest ANSI setting a status item writes (wdmChapterPage, 513).
constexpr DWORD kMaxAnsiSetting = 1024;

DWORD AnsiItemSize(SettingContext* ctx, DWORD item) {
    const ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr || !StgIsAnsiType(StgDescriptorType(StgItemDescriptor(record)))) {
        return 0;
    }
    return StgDescriptorSize(StgItemDescriptor(record));
}

} // namespace

DWORD ApiStatusTextLength(const char* field, DWORD width) {
    if (field == nullptr) {
        return 0;
    }
    const void* end = std::memchr(field, 0, width);
    return end != nullptr ? static_cast<DWORD>(static_cast<const char*>(end) - field) : width;
}

BOOL ApiReadStatusText(const char* field, DWORD width, char* out) {
    if (field == nullptr || out == nullptr || width == 0) {
        return FALSE;
    }
    const DWORD length = ApiStatusTextLength(field, width);
    if (length >= width) {
        out[0] = 0;
        return FALSE;
    }
    std::memcpy(out, field, length);
    std::memset(out + length, 0, width - length);
    return TRUE;
}

void ApiSetAnsiSetting(SettingContext* ctx, DWORD item, const char* text) {
    const DWORD size = AnsiItemSize(ctx, item);
    if (size == 0 || size > kMaxAnsiSetting) {
        return;
    }
    char value[kMaxAnsiSetting] = {};
    if (text != nullptr) {
        const DWORD length = ApiStatusTextLength(text, size - 1);
        std::memcpy(value, text, length);
    }
    StgSetItem(ctx, item, reinterpret_cast<LONG_PTR>(value));
}

void ApiGetAnsiSetting(SettingContext* ctx, DWORD item, char* out, DWORD width) {
    if (out == nullptr || width == 0) {
        return;
    }
    std::memset(out, 0, width);
    const DWORD size = AnsiItemSize(ctx, item);
    if (size == 0) {
        return;
    }
    const auto* stored = reinterpret_cast<const char*>(StgGetItem(ctx, item));
    if (stored == nullptr) {
        return;
    }
    const DWORD room = width - 1 < size ? width - 1 : size;
    std::memcpy(out, stored, ApiStatusTextLength(stored, room));
}

BOOL ApiAnsiSettingEquals(SettingContext* ctx, DWORD item, const char* text) {
    char stored[kMaxAnsiSetting];
    ApiGetAnsiSetting(ctx, item, stored, sizeof stored);
    return std::strcmp(stored, text != nullptr ? text : "") == 0 ? TRUE : FALSE;
}

INT ApiAskSessionCaps(SettingContext* ctx, DWORD capsItem) {
    const ApiSession* session = ApiFindSessionOfContext(ctx);
    if (session == nullptr) {
        return -1;
    }
    // The caps frame's own last error stays inside the nested call: a
    // refusal that follows leaves the status frame's code.
    const DWORD saved = session->state != nullptr ? session->state->lastError : 0;
    const INT answer = ApiGetCaps(session->handle, capsItem, nullptr);
    if (session->state != nullptr) {
        session->state->lastError = saved;
    }
    return answer;
}

BOOL ApiSessionCapsOffered(SettingContext* ctx, DWORD capsItem) {
    const INT answer = ApiAskSessionCaps(ctx, capsItem);
    return answer != -1 && answer != 0 ? TRUE : FALSE;
}

DWORD ApiReadStatusSetting(SettingContext* ctx, DWORD setting) {
    return static_cast<DWORD>(StgGetItem(ctx, setting));
}

void ApiWriteStatusSetting(SettingContext* ctx, DWORD setting, DWORD value) {
    StgSetItem(ctx, setting, static_cast<LONG_PTR>(static_cast<INT>(value)));
}

BOOL ApiStatusSettingAllowed(SettingContext* ctx, DWORD setting, DWORD value) {
    return ApiStatusValueAllowed(ctx, setting, static_cast<LONG_PTR>(static_cast<INT>(value)));
}

ApiMarginSwitch ApiGetMarginSwitch(SettingContext* ctx) {
    const WORD margin = ApiFindItemSwitchSetting(kMarginShiftItem, nullptr);
    if (margin == 0) {
        return ApiMarginSwitch::kNone;
    }
    const ItemNode* node = ApiFindItemNode(margin, ctx);
    if (node == nullptr) {
        return ApiMarginSwitch::kNoNode;
    }
    return DscIsOptionHidden(node, 0, ctx) != 0 ? ApiMarginSwitch::kHidden
                                                : ApiMarginSwitch::kShown;
}

void ApiSetMarginSwitchOn(SettingContext* ctx) {
    if (const WORD margin = ApiFindItemSwitchSetting(kMarginShiftItem, nullptr)) {
        StgSetItem(ctx, margin, 1);
    }
}
