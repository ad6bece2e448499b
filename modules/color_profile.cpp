// The colour-profile module, window-free part: the user colour-matching
// entries of the driver ini, the profile check, the rule conditions, the
// module events and the entry actions.
#include "modules/color_profile.h"

#include "config/cfg_files.h"
#include "config/cfg_language.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "description/item_validate.h"
#include "modules/fm_item_snapshot.h"
#include "modules/fm_table.h"
#include "platform/gdi/icm.h"
#include "platform/kernel/file.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <span>

namespace {

// Module events and actions.
constexpr DWORD kEventListsCopied = 15;
constexpr DWORD kEventModuleText = 16;
constexpr DWORD kEventColorAdjustChanged = 36;
constexpr DWORD kEventPreviewLevel = 56;
constexpr DWORD kEventSliderDirection = 58;

constexpr WORD kActionCmmAdd = 111;
constexpr WORD kActionCmmDelete = 112;
constexpr WORD kActionCmmEdit = 113;
constexpr WORD kActionCmmGetAll = 114;
constexpr WORD kActionCmmGetPict = 117;
constexpr WORD kActionCmmSetAll = 118;
constexpr WORD kActionCmmSetPict = 121;
constexpr WORD kActionCmmEditOk = 122;
constexpr WORD kActionCmmAddOk = 123;
constexpr WORD kActionCmmGetData = 124;

// Items.
constexpr SettingItem kMatchingItems[4] = {
    SettingItem::zdmColorMatchingMode, SettingItem::wdmColorMatchingText,
    SettingItem::wdmColorMatchingLine,
    SettingItem::wdmColorMatchingImage}; // all, text, line, photo

// Rule conditions.
constexpr DWORD kCondBuiltInSelected = 1291;
constexpr DWORD kCondListFull = 1292;
constexpr DWORD kCondProfileValid = 1293;

// Controls answered by events 56 and 58.
constexpr WORD kDensitySample = 3039;
constexpr WORD kReversedSliders[] = {3032, 3035, 3038};
struct DensityPicture {
    WORD pictureId;
    SettingItem item;
};
constexpr DensityPicture kDensityPictures[] = {{6982, SettingItem::zdmTonerSaveDensityText},
                                               {7668, SettingItem::zdmTonerSaveDensityLine},
                                               {6990, SettingItem::zdmTonerSaveDensityImage}};
constexpr ULONG_PTR kDensityLevels[] = {25, 13, 0};

// Signatures of a maker's printer profile.
constexpr DWORD kMakerCmm = 0x5A434D53u;          // 'ZCMS'
constexpr DWORD kMakerManufacturer = 0x4B41564Fu; // 'KAVO'
// The largest profile file read (the check reads the whole file).
constexpr DWORD kMaxProfileBytes = 16u * 1024u * 1024u;

const FmColorProfileWindowPart* windowPart = nullptr;

const WCHAR* IniPath(SettingContext* ctx) {
    return CfgGetDriverIniPath(ctx);
}

const WCHAR* ListSection(SettingContext* ctx) {
    const WCHAR* section = CfgGetLanguageSection(ctx);
    return section != nullptr ? section : u"";
}

INT ReadListInt(SettingContext* ctx, const WCHAR* key, INT fallback) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return fallback;
    }
    return static_cast<INT>(CfgReadIniInt(ListSection(ctx), key, fallback, IniPath(ctx)));
}

void WriteInt(const WCHAR* section, const WCHAR* key, INT value, const WCHAR* file) {
    char ansi[16];
    std::snprintf(ansi, sizeof ansi, "%d", value);
    WCHAR text[16] = {};
    for (int i = 0; ansi[i] != 0; ++i) {
        text[i] = static_cast<WCHAR>(ansi[i]);
    }
    CfgWriteIniString(section, key, text, file);
}

void Copy(WCHAR* out, DWORD capacity, const WCHAR* text) {
    DWORD n = 0;
    for (; text != nullptr && text[n] != 0 && n + 1 < capacity; ++n) {
        out[n] = text[n];
    }
    out[n] = 0;
}

PageRecord* FindPage(SettingContext* ctx, UiPage page) {
    if (ctx == nullptr || ctx->pages.first == nullptr) {
        return nullptr;
    }
    return StgFindPage(std::span<PageRecord>(ctx->pages.first, ctx->pages.count), page);
}

ControlRecord* FindControl(SettingContext* ctx, UiPage pageId, UiControl controlId) {
    PageRecord* page = FindPage(ctx, pageId);
    if (page == nullptr) {
        return nullptr;
    }
    return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page,
                          controlId);
}

WCHAR* EditText(SettingContext* ctx, UiControl which) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    if (which == kFmCmmNameEdit) {
        return ctx->work->cmmEntryName;
    }
    if (which == kFmCmmFileEdit) {
        return ctx->work->cmmEntryPath;
    }
    return nullptr;
}

// Reads key of entry n's section into the edit's copy (empty for n < 0).
void LoadEntryText(SettingContext* ctx, INT n, UiControl which, const WCHAR* key) {
    WCHAR* text = EditText(ctx, which);
    if (text == nullptr) {
        return;
    }
    text[0] = 0;
    if (n < 0) {
        return;
    }
    WCHAR section[64];
    FmFormatCmmSection(ctx, section, n);
    CfgReadIniString(section, key, u"", text, kFmCmmTextChars + 1, IniPath(ctx));
    text[kFmCmmTextChars] = 0;
}

// n at or past the count loads entry 0; a negative n stays.
INT LoadIndex(SettingContext* ctx, INT n) {
    return n >= FmGetCmmCount(ctx) ? 0 : n;
}

void LoadEntry(SettingContext* ctx, INT n, bool needControls) {
    n = LoadIndex(ctx, n);
    if (!needControls || FindControl(ctx, kFmCmmAddPage, kFmCmmNameEdit) != nullptr) {
        LoadEntryText(ctx, n, kFmCmmNameEdit, u"zdmColorMatchingMode");
    }
    if (needControls && FindControl(ctx, kFmCmmAddPage, kFmCmmFileEdit) == nullptr) {
        return;
    }
    LoadEntryText(ctx, n, kFmCmmFileEdit, u"wdmColorProfilePath");
}

// The stored value of the item of the object being adjusted (133 for all
// objects, else 961-963 by item 129; photo for any other object).
SettingItem AdjustedMatchingItem(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmAdjustMode) == 0) {
        return kMatchingItems[0];
    }
    switch (StgGetItem(ctx, SettingItem::zdmAdjustObject)) {
    case 0:
        return kMatchingItems[1];
    case 1:
        return kMatchingItems[2];
    default:
        return kMatchingItems[3];
    }
}

void RefreshPage(SettingContext* ctx) {
    if (windowPart != nullptr && windowPart->refreshPage != nullptr) {
        windowPart->refreshPage(ctx);
    }
}

INT EntryAction(SettingContext* ctx, WORD code) {
    switch (code) {
    case kActionCmmAdd:
        if (!FmAddCmmEntry(ctx) && windowPart != nullptr && windowPart->warnListFull != nullptr) {
            windowPart->warnListFull(ctx);
        }
        return 1;
    case kActionCmmDelete: {
        const INT n = FmGetSelectedCmmEntry(ctx);
        FmDeleteCmmEntry(ctx, n);
        if (FmGetCmmCount(ctx) <= n) {
            FmSelectCmmEntry(ctx, -1);
        }
        FmSaveColorMatchingChoice(ctx);
        FmRaiseModuleEvent(ctx, kEventColorAdjustChanged, nullptr);
        RefreshPage(ctx);
        return 1;
    }
    case kActionCmmEdit:
        FmSaveCmmEntry(ctx, FmGetSelectedCmmEntry(ctx));
        return 1;
    case kActionCmmEditOk:
        FmRunModuleActions(ctx, kActionCmmEdit);
        RefreshPage(ctx);
        return 1;
    case kActionCmmAddOk:
        FmRunModuleActions(ctx, kActionCmmAdd);
        FmSelectCmmEntry(ctx, FmGetCmmCount(ctx) - 1);
        RefreshPage(ctx);
        return 1;
    case kActionCmmGetData: {
        const LONG_PTR mode = StgGetItem(ctx, SettingItem::zdmAdjustMode);
        if (mode != 0 && mode != 1) {
            return 1;
        }
        const INT n = FmGetCmmIndexOfItem(ctx, AdjustedMatchingItem(ctx));
        if (n >= 0) {
            FmLoadCmmEntryToItems(ctx, n);
        }
        return 1;
    }
    default:
        break;
    }
    if (code >= kActionCmmGetAll && code <= kActionCmmGetPict) {
        FmLoadCmmEntryToItems(ctx,
                              FmGetCmmIndexOfItem(ctx, kMatchingItems[code - kActionCmmGetAll]));
        return 1;
    }
    if (code >= kActionCmmSetAll && code <= kActionCmmSetPict) {
        const INT n = FmGetCmmIndexOfItem(ctx, kMatchingItems[code - kActionCmmSetAll]);
        if (n >= 0) {
            FmSaveCmmEntry(ctx, n);
        }
        return 1;
    }
    return 0;
}

// Event 15: the list keys of the language section from source to target.
INT CopyListKeys(SettingContext* ctx, const FmListsCopiedEvent* arg) {
    const WCHAR* section = ListSection(ctx);
    if (section[0] == 0) {
        return 0;
    }
    if (arg == nullptr || arg->source == nullptr || arg->target == nullptr) {
        return 1;
    }
    const INT max = static_cast<INT>(CfgReadIniInt(section, u"CmmMax", 0, arg->source));
    WriteInt(section, u"CmmMax", max, arg->target);
    const INT builtIn = static_cast<INT>(CfgReadIniInt(section, u"CmmDefault", 0, arg->source));
    WriteInt(section, u"CmmDefault", builtIn, arg->target);
    WCHAR count[16] = {};
    CfgReadIniString(section, u"CmmCount", u"", count, 16, arg->target);
    if (arg->kept == 0 || count[0] == 0) {
        WriteInt(section, u"CmmCount", builtIn, arg->target);
    }
    return 1;
}

// Event 16: the name of user entry id - 565.
INT EntryName(SettingContext* ctx, FmStringDecorationArg* arg) {
    const WORD id = arg != nullptr ? static_cast<WORD>(arg->stringId) : 0;
    if (id < kFmCmmUserStringBase || id >= kFmCmmUserStringBase + kFmCmmUserStringCount) {
        return 0;
    }
    if (arg->text == nullptr) {
        return 1;
    }
    // Read straight into the caller's text: the entry being edited stays.
    WCHAR section[64];
    FmFormatCmmSection(ctx, section, LoadIndex(ctx, id - kFmCmmUserStringBase));
    arg->text[0] = 0;
    CfgReadIniString(section, u"zdmColorMatchingMode", u"", arg->text, kFmCmmTextChars + 1,
                     IniPath(ctx));
    arg->text[kFmCmmTextChars] = 0;
    return 1;
}

INT PreviewLevel(SettingContext* ctx, FmPreviewLevelArg* arg) {
    if (arg == nullptr || arg->control == nullptr || arg->control->controlId != kDensitySample) {
        return 1;
    }
    for (const DensityPicture& picture : kDensityPictures) {
        if (arg->pictureId != picture.pictureId) {
            continue;
        }
        const LONG_PTR option = StgGetItemOption(ctx, picture.item);
        if (option >= 0 && option < 3) {
            arg->level = kDensityLevels[option];
        }
        break;
    }
    return 1;
}

INT SliderDirection(FmSliderDirectionArg* arg) {
    if (arg != nullptr && arg->control != nullptr) {
        for (WORD id : kReversedSliders) {
            if (arg->control->controlId == id) {
                arg->reversed = 1;
            }
        }
    }
    return 1;
}

} // namespace

// --- Entry list --------------------------------------------------------------

// The ini is every user's to write: counts are bounded to the sixteen
// entries that the values 200-215 and the strings 565-580 can name.
static INT Bounded(INT value) {
    return std::clamp<INT>(value, 0, static_cast<INT>(kFmCmmUserStringCount));
}

INT FmGetCmmCount(SettingContext* ctx) {
    return Bounded(ReadListInt(ctx, u"CmmCount", 0));
}

void FmSetCmmCount(SettingContext* ctx, INT count) {
    if (ctx != nullptr && ctx->work != nullptr) {
        WriteInt(ListSection(ctx), u"CmmCount", count, IniPath(ctx));
    }
}

INT FmGetCmmDefault(SettingContext* ctx) {
    return ReadListInt(ctx, u"CmmDefault", 4);
}

INT FmGetCmmMax(SettingContext* ctx) {
    return Bounded(ReadListInt(ctx, u"CmmMax", 16));
}

void FmFormatCmmSection(SettingContext* ctx, WCHAR* buffer, INT n) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    static constexpr char16_t kPrefix[] = u"ColorMatching";
    DWORD at = 0;
    for (char16_t c : std::u16string_view(kPrefix)) {
        buffer[at++] = c;
    }
    for (int i = 0; number[i] != 0; ++i) {
        buffer[at++] = static_cast<WCHAR>(number[i]);
    }
    const WCHAR* code = ctx != nullptr && ctx->work != nullptr ? StgGetLanguageCode(ctx) : nullptr;
    // The language code is two letters; the section holds at most 63.
    for (DWORD i = 0; code != nullptr && code[i] != 0 && at + 1 < 64; ++i) {
        buffer[at++] = code[i];
    }
    buffer[at] = 0;
}

const WCHAR* FmGetCmmEditText(SettingContext* ctx, UiControl which) {
    const WCHAR* text = EditText(ctx, which);
    return text != nullptr ? text : u"";
}

void FmSetCmmEditText(SettingContext* ctx, UiControl which, const WCHAR* text) {
    if (WCHAR* copy = EditText(ctx, which)) {
        Copy(copy, kFmCmmTextChars + 1, text);
    }
}

void FmLoadCmmEntryToControls(SettingContext* ctx, INT n) {
    LoadEntry(ctx, n, true);
}

void FmLoadCmmEntryToItems(SettingContext* ctx, INT n) {
    LoadEntry(ctx, n, false);
}

void FmSaveCmmEntry(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr || n < 0 || n >= FmGetCmmCount(ctx)) {
        return;
    }
    WCHAR section[64];
    FmFormatCmmSection(ctx, section, n);
    CfgWriteIniString(section, u"zdmColorMatchingMode", ctx->work->cmmEntryName, IniPath(ctx));
    CfgWriteIniString(section, u"wdmColorProfilePath", ctx->work->cmmEntryPath, IniPath(ctx));
}

void FmDeleteCmmEntry(SettingContext* ctx, INT n) {
    const INT count = FmGetCmmCount(ctx);
    if (n < 0 || n >= count) {
        return;
    }
    for (INT i = n + 1; i < count; ++i) {
        FmLoadCmmEntryToItems(ctx, i);
        FmSaveCmmEntry(ctx, i - 1);
    }
    FmSetCmmCount(ctx, count - 1);
}

BOOL FmAddCmmEntry(SettingContext* ctx) {
    const INT count = FmGetCmmCount(ctx);
    if (count < 0 || count >= FmGetCmmMax(ctx)) {
        return FALSE;
    }
    FmSetCmmCount(ctx, count + 1);
    FmSaveCmmEntry(ctx, count);
    return TRUE;
}

INT FmCmmIndexOfValue(SettingContext* ctx, LONG_PTR value) {
    const LONG_PTR n = value - kFmCmmUserValueBase;
    return n >= 0 && n < FmGetCmmCount(ctx) ? static_cast<INT>(n) : -1;
}

INT FmGetCmmIndexOfItem(SettingContext* ctx, SettingItem item) {
    ItemRecord* record = nullptr;
    const LONG_PTR value = StgGetItem(ctx, item, &record);
    return record != nullptr ? FmCmmIndexOfValue(ctx, value) : -1;
}

INT FmGetSelectedCmmEntry(SettingContext* ctx) {
    ControlRecord* combo = FindControl(ctx, kFmCmmPage, kFmCmmCombo);
    if (combo == nullptr || combo->item == nullptr) {
        return -1;
    }
    return FmCmmIndexOfValue(ctx, StgReadRaw(ctx, combo->item));
}

BOOL FmSelectCmmEntry(SettingContext* ctx, INT n) {
    ControlRecord* combo = FindControl(ctx, kFmCmmPage, kFmCmmCombo);
    if (combo == nullptr) {
        return FALSE;
    }
    if (n >= 0 && n < FmGetCmmCount(ctx)) {
        StgWriteOption(ctx, combo->item, kFmCmmUserValueBase + n);
    } else if (combo->hwnd != nullptr) {
        const LRESULT first = SendMessageW(combo->hwnd, CB_GETITEMDATA, 0, 0);
        if (first != CB_ERR) {
            StgWriteOption(ctx, combo->item, static_cast<LONG_PTR>(first));
        }
    }
    return TRUE;
}

// --- Checks and conditions -----------------------------------------------------

BOOL FmCheckIccProfile(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    // Paths are MAX_PATH buffers: a longer one names no file of ours.
    DWORD length = 0;
    while (path[length] != 0) {
        if (++length >= MAX_PATH) {
            return FALSE;
        }
    }
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    LONGLONG size = 0;
    BOOL ok = GetFileSizeEx(file, &size) && size >= 128 && size <= kMaxProfileBytes;
    std::unique_ptr<BYTE[]> bytes;
    if (ok) {
        bytes.reset(new (std::nothrow) BYTE[static_cast<std::size_t>(size)]);
        DWORD read = 0;
        ok = bytes != nullptr &&
             ReadFile(file, bytes.get(), static_cast<DWORD>(size), &read, nullptr) &&
             read == static_cast<DWORD>(size);
    }
    CloseHandle(file);
    if (!ok) {
        return FALSE;
    }
    PROFILE source{PROFILE_MEMBUFFER, bytes.get(), static_cast<DWORD>(size)};
    HPROFILE profile = OpenColorProfileW(&source, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (profile == nullptr) {
        return FALSE;
    }
    PROFILEHEADER header{};
    ok = GetColorProfileHeader(profile, &header);
    CloseColorProfile(profile);
    return ok && header.phCMMType == kMakerCmm && header.phClass == CLASS_PRINTER &&
                   header.phDataColorSpace == SPACE_RGB &&
                   header.phSignature == LCS_SIGNATURE_ACSP &&
                   header.phManufacturer == kMakerManufacturer
               ? TRUE
               : FALSE;
}

DWORD FmEvalColorProfileCondition(SettingContext* ctx, DWORD conditionId) {
    switch (conditionId) {
    case kCondBuiltInSelected:
        return FmGetSelectedCmmEntry(ctx) < FmGetCmmDefault(ctx) ? 1 : 0;
    case kCondListFull:
        return FmGetCmmCount(ctx) >= FmGetCmmMax(ctx) ? 1 : 0;
    case kCondProfileValid:
        if (FindControl(ctx, kFmCmmAddPage, kFmCmmFileEdit) == nullptr) {
            return 0;
        }
        return FmCheckIccProfile(FmGetCmmEditText(ctx, kFmCmmFileEdit)) ? 1 : 0;
    default:
        return 0;
    }
}

// --- Helpers -------------------------------------------------------------------

void FmSaveColorMatchingChoice(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    INT slot = 0;
    if (StgGetItem(ctx, SettingItem::zdmAdjustMode) != 0) {
        const LONG_PTR object = StgGetItem(ctx, SettingItem::zdmAdjustObject);
        if (object < 0 || object > 2) {
            return;
        }
        slot = static_cast<INT>(object) + 1;
    }
    ctx->work->savedColorMatching[slot] = static_cast<BYTE>(StgGetItem(ctx, kMatchingItems[slot]));
    ctx->work->savedItemMask |= static_cast<BYTE>(1u << slot);
}

void FmFixStaleCmmValues(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return;
    }
    const LONG_PTR slot = StgGetUserMacroSlot(ctx);
    if (slot == -1) {
        return;
    }
    LONG_PTR current[4];
    LONG_PTR saved[4];
    for (int i = 0; i < 4; ++i) {
        current[i] = StgGetItem(ctx, kMatchingItems[i]);
    }
    FmPushSettingsHistory(ctx);
    ItemTableSnapshot* snapshot = FmSnapshotItemTable(ctx);
    CfgLoadQualityWorkCopy(ctx, static_cast<INT>(slot));
    for (int i = 0; i < 4; ++i) {
        saved[i] = StgGetItem(ctx, kMatchingItems[i]);
    }
    FmPopSettingsHistory(ctx, 1);
    FmRestoreItemTable(ctx, snapshot);
    const INT count = FmGetCmmCount(ctx);
    for (int i = 0; i < 4; ++i) {
        if (current[i] >= kFmCmmUserValueBase && current[i] - kFmCmmUserValueBase >= count) {
            StgSetItem(ctx, kMatchingItems[i], saved[i]);
        }
    }
}

// --- Module callbacks ----------------------------------------------------------

void FmSetColorProfileWindowPart(const FmColorProfileWindowPart* part) {
    windowPart = part;
}

const FmColorProfileWindowPart* FmGetColorProfileWindowPart() {
    return windowPart;
}

INT FmColorProfileOnAction(SettingContext* ctx, WORD code, void*) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    if (code >= kActionCmmAdd && code <= kActionCmmGetData) {
        return EntryAction(ctx, code);
    }
    if (windowPart != nullptr && windowPart->onAction != nullptr) {
        return windowPart->onAction(ctx, code);
    }
    return 0;
}

INT FmColorProfileOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (windowPart == nullptr || windowPart->onMessage == nullptr) {
        return 0;
    }
    return windowPart->onMessage(ctx, page, control, message, wParam, lParam);
}

INT FmColorProfileOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    switch (event) {
    case kEventListsCopied:
        return CopyListKeys(ctx, static_cast<const FmListsCopiedEvent*>(argument));
    case kEventModuleText:
        return EntryName(ctx, static_cast<FmStringDecorationArg*>(argument));
    case kEventColorAdjustChanged:
        FmFixStaleCmmValues(ctx);
        return 1;
    case kEventPreviewLevel:
        return PreviewLevel(ctx, static_cast<FmPreviewLevelArg*>(argument));
    case kEventSliderDirection:
        return SliderDirection(static_cast<FmSliderDirectionArg*>(argument));
    default:
        return 0;
    }
}
