// The print type and authentication module, window-free part: its actions,
// its rule condition, its module events, the input checks of its dialogs
// and the substitute driver version.  It runs in every driver library; the
// interface library answers every action and event, the application
// library the device-query events but no window action, the graphics
// library neither.
#include "modules/print_type.h"
#include "modules/custom_size.h"

#include "config/cfg_job_control.h"
#include "config/cfg_paths.h"
#include "config/cfg_quality_list.h"
#include "description/desc_records.h"
#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "install/inst_device_query.h"
#include "modules/fm_table.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace {

// Actions.
constexpr WORD kActionVersion = 250;
constexpr WORD kActionCallAlert = 324;
constexpr WORD kActionCopiesToSeparationCycle = 901;

// Items.
constexpr SettingItem kColorMatchingItems[4] = {
    SettingItem::zdmColorMatchingMode, SettingItem::wdmColorMatchingText,
    SettingItem::wdmColorMatchingLine, SettingItem::wdmColorMatchingImage};

constexpr DWORD kConditionCopiesBelowCycle = 1403;
constexpr WORD kSubSheetPageFlag = 0x20;
constexpr LONG_PTR kCallSourceProperty = 1;

FmPrintTypeWindowAction gWindowAction = nullptr;

HWND CurrentPageWindow(SettingContext* ctx) {
    const PageRecord* page = StgFindPage(FmPagesOf(ctx), UiPageFromNumber(ctx->pageId));
    return page != nullptr ? page->hwnd : nullptr;
}

// Event 14: the hidden-function dialog, for printer properties only.
void RunHiddenFunctions(SettingContext* ctx, PageRecord* page) {
    if (page == nullptr || StgGetItem(ctx, SettingItem::ZPD_zdmCallSrc) != kCallSourceProperty) {
        return;
    }
    UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_HIDDEN_FUNC, page->hwnd);
    if (ctx->work == nullptr || ctx->work->acceptFlag != 1 || page->hwnd == nullptr) {
        return;
    }
    HWND sheet = GetParent(page->hwnd);
    if (sheet == nullptr) {
        return;
    }
    HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessageW(sheet, PSM_CHANGED,
                 reinterpret_cast<WPARAM>(current != nullptr ? current : page->hwnd), 0);
}

// Event 32: the item's default from its description node, as a stored value
// for a pick-one item with a value map.
LONG_PTR DefaultQuality(SettingContext* ctx, const ItemRecord* record) {
    const DWORD id = static_cast<DWORD>(record->id);
    LONG_PTR value = DscGetItemDefault(ctx, id);
    const bool mapped = record->side != nullptr && record->side->valueMap != nullptr;
    if (mapped && DscGetItemTypeWord(ctx, id) == kDscTypePickOne) {
        value = StgOptionToRaw(ctx, record, value);
    }
    return value;
}

bool Answers(DWORD event) {
    switch (DscGetHostLibrary()) {
    case kDscHostInterface:
        return true;
    case kDscHostConstraint:
        return event != kFmEventHiddenFunctions;
    default:
        return event != kFmEventHiddenFunctions && event != kFmEventRequestQuery &&
               event != kFmEventTrayDetails;
    }
}

} // namespace

void FmSetPrintTypeWindowAction(FmPrintTypeWindowAction handler) {
    gWindowAction = handler;
}

// --- Condition and copies ---------------------------------------------------------
BOOL FmIsCopiesBelowSeparationCycle(SettingContext* ctx) {
    const auto copies = static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmCopies));
    const auto cycle = static_cast<SHORT>(StgGetItem(ctx, SettingItem::zdmSeparationSheetCycle));
    return copies < cycle ? TRUE : FALSE;
}

void FmSetSeparationCycleFromCopies(SettingContext* ctx) {
    const auto copies = static_cast<SHORT>(StgGetItem(ctx, SettingItem::dmCopies));
    if (copies > 0) {
        StgSetItem(ctx, SettingItem::zdmSeparationSheetCycle, copies);
    }
}

DWORD FmEvalPrintTypeCondition(SettingContext* ctx, DWORD conditionId) {
    if (ctx == nullptr || conditionId != kConditionCopiesBelowCycle) {
        return 0;
    }
    return FmIsCopiesBelowSeparationCycle(ctx) != FALSE ? 1 : 0;
}

void FmRestoreColorMatchingChoice(SettingContext* ctx, const PageRecord* page) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr ||
        (page->flags & kSubSheetPageFlag) == 0) {
        return;
    }
    const BYTE mask = ctx->work->savedItemMask;
    for (std::size_t n = 0; n < 4; ++n) {
        if ((mask & (1u << n)) != 0) {
            StgSetItem(ctx, kColorMatchingItems[n], ctx->work->savedColorMatching[n]);
        }
    }
    FmRaiseModuleEvent(ctx, kFmEventColourAdjusted, nullptr);
    const LONG_PTR slot = StgGetUserMacroSlot(ctx);
    if (slot != -1) {
        CfgSaveQuality(ctx, static_cast<INT>(slot));
    }
    FmPageArgs accepted{const_cast<PageRecord*>(page)};
    FmRaiseModuleEvent(ctx, kFmEventSubDialogAccepted, &accepted);
}

// --- Callbacks ------------------------------------------------------------------------
INT FmPrintTypeOnAction(SettingContext* ctx, WORD action, void*) {
    if (ctx == nullptr) {
        return 0;
    }
    switch (action) {
    case kActionCopiesToSeparationCycle:
        FmSetSeparationCycleFromCopies(ctx);
        return 1;
    case kActionVersion:
        if (!DscIsInterfaceHost()) {
            return 0;
        }
        InstQueryDeviceQuick(ctx, CurrentPageWindow(ctx));
        CfgFetchJobControlValues(ctx, kJobMaskUserCode);
        return 1;
    case kActionCallAlert:
        if (!DscIsInterfaceHost()) {
            return 0;
        }
        if (gWindowAction != nullptr) {
            gWindowAction(ctx, action);
        }
        return 1;
    default:
        return 0;
    }
}

INT FmPrintTypeOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    if (ctx == nullptr || !Answers(event)) {
        return 0;
    }
    switch (event) {
    case kFmEventHiddenFunctions:
        if (argument != nullptr) {
            RunHiddenFunctions(ctx, static_cast<FmPageControlArgs*>(argument)->page);
        }
        return 1;
    case kFmEventRequestQuery:
        if (argument != nullptr) {
            auto* args = static_cast<FmQueryRequestArgs*>(argument);
            args->result = InstQueryDeviceWithProgress(ctx, args->owner) != FALSE ? 1 : 0;
        }
        return 1;
    case kFmEventTrayDetails:
    case kFmEventRegionalPaper:
        if (argument != nullptr) {
            static_cast<FmAnswerArgs*>(argument)->result = 1;
        }
        return 1;
    case kFmEventListAllResolutions:
        if (argument != nullptr) {
            static_cast<FmAnswerArgs*>(argument)->result = 0;
        }
        return 1;
    case kFmEventPrintQualityUnknown:
        if (argument != nullptr) {
            auto* args = static_cast<FmPrintQualityArgs*>(argument);
            if (args->record != nullptr) {
                args->value = DefaultQuality(ctx, args->record);
            }
        }
        return 1;
    case kFmEventSubDialogCancelled:
        if (argument != nullptr) {
            FmRestoreColorMatchingChoice(ctx, static_cast<FmPageArgs*>(argument)->page);
        }
        return 1;
    case kFmEventSubDialogAccepted:
        if (argument != nullptr) {
            StgClearSavedItemMask(ctx, static_cast<FmPageArgs*>(argument)->page);
        }
        return 1;
    case kFmEventComboChanged:
        if (argument != nullptr) {
            ControlRecord* control = static_cast<FmControlValueArgs*>(argument)->control;
            if (control != nullptr) {
                control->lockFlags |= kControlLockKeepList;
            }
        }
        return 1;
    default:
        return 0;
    }
}

// --- Input checks ----------------------------------------------------------------------
WORD FmPrintTypePasswordControl(LONG_PTR printType) {
    switch (printType) {
    case kFmPrintLocked:
        return 2245;
    case kFmPrintStored:
        return 2533;
    case kFmPrintSave:
        return 3060;
    default:
        return 3108;
    }
}

BOOL FmIsPrintTypePasswordControl(WORD controlId) {
    return controlId == 2245 || controlId == 2533 || controlId == 3060 || controlId == 3108 ? TRUE
                                                                                            : FALSE;
}

BOOL FmIsPasteRefused(const char* text, std::size_t size, FmPasteRule rule, std::size_t limit) {
    if (text == nullptr) {
        return FALSE;
    }
    const std::size_t end = size < limit ? size : limit;
    for (std::size_t i = 0; i < end && text[i] != 0; ++i) {
        const auto byte = static_cast<BYTE>(text[i]);
        const bool lead = IsDBCSLeadByte(byte) != FALSE;
        switch (rule) {
        case kFmPasteUserId: {
            const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= 'a' && byte <= 'z');
            if (lead || !alnum) {
                return TRUE;
            }
            break;
        }
        case kFmPasteName:
            if (lead) {
                ++i; // the trail byte is part of the character
                if (i < end && text[i] == 0) {
                    return FALSE;
                }
            } else if (byte == '"') {
                return TRUE;
            }
            break;
        case kFmPasteAuthUser:
            if (lead || StgIsTextCharAllowed(byte, 1) == FALSE) {
                return TRUE;
            }
            break;
        }
    }
    return FALSE;
}

BOOL FmIsClipboardPasteRefused(FmPasteRule rule, std::size_t limit) {
    if (OpenClipboard(nullptr) == FALSE) {
        return FALSE;
    }
    BOOL refused = FALSE;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data != nullptr) {
        const auto* text = static_cast<const char*>(GlobalLock(data));
        refused = FmIsPasteRefused(text, GlobalSize(data), rule, limit);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return refused;
}

BOOL FmIsNetworkKeyChar(WPARAM character) {
    return (character >= 0x20 && character <= 0x7E) || character == 0x08 ? TRUE : FALSE;
}

namespace {

bool StartsWith(const WCHAR* text, std::u16string_view prefix) {
    return std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

bool Append(WCHAR* out, std::size_t capacity, std::size_t& at, std::u16string_view text) {
    if (at + text.size() >= capacity) {
        return false;
    }
    text.copy(out + at, text.size());
    at += text.size();
    out[at] = 0;
    return true;
}

} // namespace

BOOL FmExpandMergeFolder(const WCHAR* value, const WCHAR* windowsDirectory, WCHAR* folder,
                         std::size_t capacity) {
    if (folder == nullptr || capacity == 0) {
        return FALSE;
    }
    folder[0] = 0;
    if (value == nullptr) {
        return FALSE;
    }
    const std::u16string_view windows = windowsDirectory != nullptr ? windowsDirectory : u"";
    std::size_t at = 0;
    bool fits = true;
    std::u16string_view rest = value;
    if (StartsWith(value, u"<OS>")) {
        fits = Append(folder, capacity, at, windows);
        rest.remove_prefix(4);
    } else if (StartsWith(value, u"<OSDRIVE>")) {
        fits = Append(folder, capacity, at, windows.substr(0, 2));
        rest.remove_prefix(9);
    }
    fits = fits && Append(folder, capacity, at, rest);
    if (!fits) {
        folder[0] = 0;
    }
    return fits ? TRUE : FALSE;
}

BOOL FmIsMergeNameInvalid(const WCHAR* name) {
    if (name == nullptr) {
        return FALSE;
    }
    return std::u16string_view(name).find_first_of(u"\\/:;,*?\"<>|") != std::u16string_view::npos
               ? TRUE
               : FALSE;
}

BOOL FmBuildMergeFilePath(const WCHAR* folder, const WCHAR* name, const WCHAR* extension,
                          WCHAR* path, std::size_t capacity) {
    if (path == nullptr || capacity == 0) {
        return FALSE;
    }
    path[0] = 0;
    std::size_t at = 0;
    const bool fits = Append(path, capacity, at, folder != nullptr ? folder : u"") &&
                      Append(path, capacity, at, u"\\") &&
                      Append(path, capacity, at, name != nullptr ? name : u"") &&
                      Append(path, capacity, at, u".") &&
                      Append(path, capacity, at, extension != nullptr ? extension : u"");
    if (!fits) {
        path[0] = 0;
    }
    return fits ? TRUE : FALSE;
}

// --- Substitute driver version ---------------------------------------------------
BOOL FmReadDummyVersion(SettingContext* ctx, WCHAR (&version)[9]) {
    version[0] = 0;
    const WCHAR* ini = ctx != nullptr ? CfgGetModelIniPath(ctx) : nullptr;
    if (ini == nullptr) {
        return FALSE;
    }
    GetPrivateProfileStringW(u"common", u"DummyVersion", u"", version, 9, ini);
    return version[0] != 0 ? TRUE : FALSE;
}

void FmBeginVersionDialog(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    char(&saved)[9] = ctx->work->savedDriverVersion;
    std::fill(std::begin(saved), std::end(saved), 0);
    WCHAR substitute[9] = {};
    ItemRecord* record = StgFindItem(ctx, SettingItem::wdmDriverVersion);
    if (FmReadDummyVersion(ctx, substitute) == FALSE || record == nullptr) {
        return;
    }
    WCHAR current[kTextBufferChars] = {};
    StgGetItemText(ctx, record, current);
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, current, -1, saved, sizeof saved - 1, nullptr, nullptr);
    saved[sizeof saved - 1] = 0;
    if (bytes <= 0) {
        saved[0] = 0;
    }
    StgSetItemText(ctx, record, substitute);
}

void FmEndVersionDialog(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    char(&saved)[9] = ctx->work->savedDriverVersion;
    if (saved[0] == 0) {
        return;
    }
    ItemRecord* record = StgFindItem(ctx, SettingItem::wdmDriverVersion);
    if (record != nullptr) {
        WCHAR text[9] = {};
        MultiByteToWideChar(CP_ACP, 0, saved, -1, text, 9);
        text[8] = 0;
        StgSetItemText(ctx, record, text);
    }
    std::fill(std::begin(saved), std::end(saved), 0);
}

void FmWipe(void* buffer, std::size_t size) {
    volatile auto* bytes = static_cast<volatile BYTE*>(buffer);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}
