// Stand-ins of the feature modules' services that the page engine calls:
// the item-table snapshot and the preset-list reads are whole; the
// control-image table is empty and no duplicate preset name is reported.
#include "ui/ui_feature_modules_pending.h"

#include <cstring>

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "platform/window_paint.h"

namespace {

constexpr INT kPresetTextChars = 1025;

struct ItemTableCopy {
    WORD count;
    ItemRecord records[1];
};

} // namespace

void* FmSnapshotItemTable(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return nullptr;
    }
    const std::size_t bytes =
        offsetof(ItemTableCopy, records) + sizeof(ItemRecord) * ctx->items.count;
    auto* copy = static_cast<ItemTableCopy*>(GlobalAlloc(GPTR, bytes));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->count = ctx->items.count;
    std::memcpy(copy->records, ctx->items.first, sizeof(ItemRecord) * ctx->items.count);
    return copy;
}

void FmRestoreItemTable(SettingContext* ctx, void* copy) {
    auto* table = static_cast<ItemTableCopy*>(copy);
    if (table == nullptr) {
        return;
    }
    if (ctx != nullptr && ctx->items.first != nullptr && table->count == ctx->items.count) {
        std::memcpy(ctx->items.first, table->records, sizeof(ItemRecord) * table->count);
    }
    GlobalFree(table);
}

BOOL FmReadPresetRowValue(SettingContext* ctx, const ControlRecord*, INT row, INT kind,
                          WCHAR* buffer) {
    if (ctx == nullptr || buffer == nullptr) {
        return FALSE;
    }
    buffer[0] = 0;
    WCHAR key[kCfgListNameChars]{};
    CfgFormatPresetKey(key, row, kind);
    return CfgReadIniString(CfgGetPrinterName(ctx), key, u"", buffer, kPresetTextChars,
                            CfgGetDriverIniPath(ctx)) > 0;
}

INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT current) {
    if (ctx == nullptr || name == nullptr) {
        return -1;
    }
    const INT count = CfgGetPresetCount(ctx);
    WCHAR value[kPresetTextChars]{};
    if (current >= 0 && current < count && FmReadPresetRowValue(ctx, nullptr, current, 1, value) &&
        lstrcmpW(value, name) == 0) {
        return current;
    }
    for (INT n = 0; n < count; ++n) {
        if (FmReadPresetRowValue(ctx, nullptr, n, 1, value) && lstrcmpW(value, name) == 0) {
            return n;
        }
    }
    return -1;
}

INT FmCheckDuplicatePresetName(SettingContext*, HWND, INT) {
    return -1;
}

WORD FmGetControlOptionTextId(const ControlRecord*, LONG_PTR) {
    return 0;
}

void CfgRestoreChildWindowProcs(SettingContext*, HWND window) {
    if (window == nullptr || (FindWindowW(u"CorelDRAW 8.0", nullptr) == nullptr &&
                              FindWindowW(u"CorelDRAW 9.0", nullptr) == nullptr)) {
        return;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[256]{};
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (GetClassNameW(child, name, 256) > 0 && GetClassInfoExW(nullptr, name, &wc) != 0) {
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
        }
    }
}
