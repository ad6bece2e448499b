// The font-substitution table and the device-font lists of a context, and
// the module's answer to the control-state event.
#include "modules/font_subst.h"

#include "config/cfg_font_lists.h"
#include "modules/fm_callbacks.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/ui_records.h"

#include <algorithm>

namespace {

constexpr WORD kDeviceFontList = 2384;
constexpr UiPage kUserFontPage = UiPage::ZPD_IDD_DIALOG_USER_TTF;
constexpr INT kNameChars = 32;

INT CountOf(SettingContext* ctx, SettingItem item) {
    return std::max<INT>(0, static_cast<SHORT>(StgGetItem(ctx, item)));
}

// Two names of at most 32 characters, compared exactly.
bool SameName(const WCHAR* a, const WCHAR* b) {
    for (INT i = 0; i < kNameChars; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
        if (a[i] == 0) {
            return true;
        }
    }
    return true;
}

} // namespace

INT FmCountDeviceFonts(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    return CountOf(ctx, SettingItem::zdmDeviceFontNum) +
           CountOf(ctx, SettingItem::zdmOptionFontNum);
}

const WCHAR* FmGetDeviceFontName(SettingContext* ctx, INT index) {
    if (ctx == nullptr || ctx->settings == nullptr || index < 0) {
        return u"";
    }
    const INT devices = CountOf(ctx, SettingItem::zdmDeviceFontNum);
    const INT options = CountOf(ctx, SettingItem::zdmOptionFontNum);
    const DeviceFontRecord* list = nullptr;
    if (index < devices) {
        list =
            reinterpret_cast<const DeviceFontRecord*>(StgGetItem(ctx, SettingItem::zdmDeviceFont));
    } else if (index - devices < options) {
        index -= devices;
        list =
            reinterpret_cast<const DeviceFontRecord*>(StgGetItem(ctx, SettingItem::zdmOptionFont));
    }
    return list != nullptr ? list[index].name : u"";
}

const WCHAR* FmFindFontSubstitute(SettingContext* ctx, const WCHAR* face) {
    if (ctx != nullptr && ctx->settings != nullptr && face != nullptr) {
        const INT count = CountOf(ctx, SettingItem::zdmFontTableNum);
        const auto* table = reinterpret_cast<const FontSubstitutionRecord*>(
            StgGetItem(ctx, SettingItem::zdmFontTable));
        for (INT i = 0; table != nullptr && i < count; ++i) {
            if (SameName(table[i].trueTypeFace, face)) {
                return table[i].deviceFont;
            }
        }
    }
    return FmGetDeviceFontName(ctx, 0);
}

void FmSetFontSubstTable(SettingContext* ctx, INT count, FontSubstitutionRecord* records) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    void* current = reinterpret_cast<void*>(StgGetItem(ctx, SettingItem::zdmFontTable));
    if (work->keptFontSubstTable == nullptr && current != nullptr) {
        work->keptFontSubstTable = current;
    }
    // The displaced table goes only once nothing refers to it: a saved level
    // of the history may still hold it.
    StgSetItem(ctx, SettingItem::zdmFontTable, 0);
    if (records == nullptr) {
        CfgLoadDefaultFontTable(ctx->driverPrinter != nullptr ? ctx->driverPrinter : ctx->printer,
                                ctx);
    } else {
        StgSetItem(ctx, SettingItem::zdmFontTableNum, std::max(count, 0));
        StgSetItem(ctx, SettingItem::zdmFontTable, reinterpret_cast<LONG_PTR>(records));
    }
    if (current != work->keptFontSubstTable) {
        FmReleaseFontTable(ctx, current);
    }
}

INT FmFontSubstOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    if (event != kFmEventControlState || argument == nullptr) {
        return 0;
    }
    auto* args = static_cast<FmControlStateArgs*>(argument);
    ControlRecord* control = args->control;
    if (control == nullptr || control->controlId != kDeviceFontList) {
        return 0;
    }
    const bool userPage = args->page != nullptr && PageOf(*args->page) == kUserFontPage;
    if (StgGetItem(ctx, SettingItem::ZPD_zdmCallSrc) == 0 || userPage) {
        control->state = static_cast<std::uint16_t>((control->state & ~kControlGreyBits) |
                                                    (1u << kControlGreyShift));
        args->answered = 1;
    }
    return 1;
}
