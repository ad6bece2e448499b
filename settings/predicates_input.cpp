// Input and interface predicates.
#include "settings/predicates_input.h"

#include "settings/build_switches.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"

namespace {

constexpr WCHAR kBackspace = 0x08;

// 1 when the ANSI text item holds at least one character.
bool HasText(SettingContext* ctx, SettingItem item) {
    ItemRecord* record = nullptr;
    const LONG_PTR address = StgGetItem(ctx, item, &record);
    return record != nullptr && address != 0 && *reinterpret_cast<const char*>(address) != 0;
}

} // namespace

const ItemControlMapRecord* StgFindItemControl(DWORD item) {
    const ItemControlMapRecord* map = StgGetItemControlMap();
    const std::uint32_t count = StgItemControlMapCount();
    for (std::uint32_t i = 0; map != nullptr && i < count; ++i) {
        if (map[i].item == item) {
            return &map[i];
        }
    }
    return nullptr;
}

BOOL StgPageNotifiesParent(UiPage page) {
    return page != UiPage::ZPD_IDD_DIALOG_STATUS && page != UiPage::ZPD_IDD_DIALOG_VERSION ? TRUE
                                                                                           : FALSE;
}

BOOL StgIsTextCharAllowed(DWORD character, DWORD kind) {
    const bool wide = StgIsBuildFeatureOn(2) != 0;
    if (kind != kTextKindName && kind != kTextKindFree) {
        return FALSE;
    }
    if (character == kBackspace) {
        return TRUE;
    }
    const DWORD upper = wide ? 0xFF : 0x7E;
    if (character < 0x20 || character > upper) {
        return FALSE;
    }
    if (kind == kTextKindName && (character == u'"' || (!wide && character == u':'))) {
        return FALSE;
    }
    return TRUE;
}

BOOL StgIsBlankableTextItem(DWORD item) {
    return item == 524 || item == 1112 ? TRUE : FALSE;
}

void StgClearSavedItemMask(SettingContext* ctx, const PageRecord* page) {
    if (ctx != nullptr && ctx->work != nullptr && page != nullptr &&
        (page->flags & kPageSubSheet) != 0) {
        ctx->work->savedItemMask = 0;
    }
}

void StgSetFileLoadStatus(SettingContext* ctx, INT status) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->fileLoadStatus = status;
    }
}

INT StgGetFileLoadStatus(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->fileLoadStatus : 0;
}

DWORD StgGetAuthFieldsPresent(SettingContext* ctx, DWORD flags) {
    if (StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) == 0) {
        return 0;
    }
    DWORD present = 0;
    if ((flags & 1) != 0 && HasText(ctx, SettingItem::wdmAuthenticationUserName)) {
        present |= 1;
    }
    if ((flags & 2) != 0 && HasText(ctx, SettingItem::wdmAuthenticationPassword)) {
        present |= 2;
    }
    if ((flags & 4) != 0 && StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode) != 0 &&
        HasText(ctx, SettingItem::wdmAuthenticationNetworkKey)) {
        present |= 4;
    }
    return present;
}
