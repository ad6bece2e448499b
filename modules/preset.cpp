// The presets module, window-free part: the list of the driver ini, the
// name searches, the save checks and the greyed maintenance buttons.
#include "modules/preset.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "description/option_lists.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

std::span<PageRecord> PagesOf(SettingContext* ctx) {
    return {ctx->pages.first, ctx->pages.count};
}

constexpr UiControl kMoveUpButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVEBACK;
constexpr UiControl kMoveDownButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVENEXT;
constexpr UiControl kDeleteButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_DELETE;
constexpr UiControl kLoadFilesButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_LOAD;
constexpr UiControl kSaveButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_SAVE;

bool HasList(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr;
}

// The value of the key (at most 1024 characters, empty default).
void ReadKey(SettingContext* ctx, const WCHAR* key, WCHAR* value) {
    value[0] = 0;
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", value, kFmPresetTextChars,
                     CfgGetDriverIniPath(ctx));
}

BOOL WriteKey(SettingContext* ctx, const WCHAR* key, const WCHAR* value) {
    return CfgWriteIniString(CfgGetPrinterName(ctx), key, value, CfgGetDriverIniPath(ctx));
}

// "Count" within the sixteen rows a list can have; a hand-edited count
// past them does not make the searches read more.
INT Count(SettingContext* ctx) {
    return std::clamp(CfgGetPresetCount(ctx), 0, kFmPresetLimit);
}

void ReadRow(SettingContext* ctx, INT row, INT kind, WCHAR* value) {
    WCHAR key[kCfgListNameChars]{};
    ReadKey(ctx, CfgFormatPresetKey(key, row, kind), value);
}

BOOL WriteCount(SettingContext* ctx, INT count) {
    const std::string digits = std::to_string(count);
    const std::u16string text(digits.begin(), digits.end());
    return WriteKey(ctx, u"Count", text.c_str());
}

bool Same(const WCHAR* a, const WCHAR* b) {
    return lstrcmpW(a, b) == 0;
}

// Trades the values of two keys.
BOOL SwapKeys(SettingContext* ctx, const WCHAR* a, const WCHAR* b) {
    std::u16string first(kFmPresetTextChars, u'\0');
    std::u16string second(kFmPresetTextChars, u'\0');
    ReadKey(ctx, a, first.data());
    ReadKey(ctx, b, second.data());
    const BOOL one = WriteKey(ctx, a, second.c_str());
    const BOOL two = WriteKey(ctx, b, first.c_str());
    return one && two ? TRUE : FALSE;
}

void CopyText(WCHAR* out, INT capacity, const WCHAR* text) {
    INT i = 0;
    for (; i + 1 < capacity && text[i] != 0; ++i) {
        out[i] = text[i];
    }
    out[i] = 0;
}

INT TextLength(const WCHAR* text) {
    INT n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT preferred) {
    if (!HasList(ctx) || name == nullptr) {
        return -1;
    }
    // Each user's presets are that user's names: a preset another user keeps
    // to themselves (one this user may not read) neither takes a name nor
    // is found.
    const INT count = Count(ctx);
    std::u16string value(kFmPresetTextChars, u'\0');
    if (preferred >= 0 && preferred < count && CfgIsPresetShown(ctx, preferred)) {
        ReadRow(ctx, preferred, kCfgPresetKeyName, value.data());
        if (Same(value.c_str(), name)) {
            return preferred;
        }
    }
    for (INT n = 0; n < count; ++n) {
        if (!CfgIsPresetShown(ctx, n)) {
            continue;
        }
        ReadRow(ctx, n, kCfgPresetKeyName, value.data());
        if (Same(value.c_str(), name)) {
            return n;
        }
    }
    return -1;
}

INT FmFindDuplicatePresetName(SettingContext* ctx, HWND, INT) {
    if (!HasList(ctx)) {
        return -1;
    }
    const INT count = Count(ctx);
    std::vector<std::u16string> names(static_cast<std::size_t>(std::max(count, 0)));
    for (INT n = 0; n < count; ++n) {
        names[n].assign(kFmPresetTextChars, u'\0');
        ReadRow(ctx, n, kCfgPresetKeyName, names[n].data());
        names[n].resize(TextLength(names[n].c_str()));
    }
    for (INT i = 0; i < count; ++i) {
        for (INT j = i + 1; j < count; ++j) {
            if (names[i] == names[j] && CfgIsPresetShown(ctx, i) && CfgIsPresetShown(ctx, j)) {
                return j;
            }
        }
    }
    return -1;
}

BOOL FmReadPresetRowValue(SettingContext* ctx, const ControlRecord*, INT row, INT kind,
                          WCHAR* buffer) {
    if (buffer == nullptr) {
        return FALSE;
    }
    buffer[0] = 0;
    if (!HasList(ctx) || row < 0) {
        return FALSE;
    }
    ReadRow(ctx, row, kind, buffer);
    return buffer[0] != 0 ? TRUE : FALSE;
}

// The least the stored lists and the installation need as well: entries
// appended at "Count", and the list emptied.
BOOL FmSwapPresetRows(SettingContext* ctx, INT a, INT b) {
    if (!HasList(ctx) || a < 0 || b < 0) {
        return FALSE;
    }
    BOOL swapped = TRUE;
    for (const INT kind : {kCfgPresetKeyPath, kCfgPresetKeyName, kCfgPresetKeyComment}) {
        WCHAR first[kCfgListNameChars]{};
        WCHAR second[kCfgListNameChars]{};
        CfgFormatPresetKey(first, a, kind);
        CfgFormatPresetKey(second, b, kind);
        swapped = SwapKeys(ctx, first, second) && swapped ? TRUE : FALSE;
    }
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return swapped;
}

BOOL FmDeletePresetRow(SettingContext* ctx, INT row) {
    const INT count = HasList(ctx) ? Count(ctx) : 0;
    if (row < 0 || row >= count) {
        return FALSE;
    }
    BOOL written = TRUE;
    for (const INT kind : {kCfgPresetKeyPath, kCfgPresetKeyName, kCfgPresetKeyComment}) {
        WCHAR key[kCfgListNameChars]{};
        written = WriteKey(ctx, CfgFormatPresetKey(key, row, kind), u"") && written ? TRUE : FALSE;
    }
    written = WriteCount(ctx, count - 1) && written ? TRUE : FALSE;
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return written;
}

BOOL FmRemovePresetRow(SettingContext* ctx, INT row) {
    const INT count = HasList(ctx) ? Count(ctx) : 0;
    if (row < 1 || row >= count) {
        return FALSE;
    }
    for (INT i = row; i + 1 < count; ++i) {
        FmSwapPresetRows(ctx, i, i + 1);
    }
    return FmDeletePresetRow(ctx, count - 1);
}

void FmPresetNameFromPath(const WCHAR* path, WCHAR* out, INT capacity) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    out[0] = 0;
    if (path == nullptr) {
        return;
    }
    INT start = 0;
    INT length = 0;
    for (; path[length] != 0; ++length) {
        if (path[length] == u'\\' || path[length] == u'/' || path[length] == u':') {
            start = length + 1;
        }
    }
    INT end = length;
    for (INT i = length - 1; i > start; --i) {
        if (path[i] == u'.') {
            end = i;
            break;
        }
    }
    INT n = 0;
    for (INT i = start; i < end && n + 1 < capacity; ++i) {
        out[n++] = path[i];
    }
    out[n] = 0;
}

INT FmAddPresetFile(SettingContext* ctx, const WCHAR* path) {
    if (!HasList(ctx) || path == nullptr || path[0] == 0 ||
        CfgGetPresetCount(ctx) >= kFmPresetLimit) {
        return -1;
    }
    // A preset's name is at most 36 characters wherever it is shown; the
    // file's own text is kept as it stands in the list, as the save road
    // does.
    std::u16string name(kFmPresetTextChars, u'\0');
    std::u16string comment(kFmPresetTextChars, u'\0');
    CfgReadIniString(CfgGetPrinterName(ctx), u"wdmPresetName", u"", name.data(), kFmPresetTextChars,
                     path);
    CfgReadIniString(CfgGetPrinterName(ctx), u"wdmPresetComment", u"", comment.data(),
                     kFmPresetTextChars, path);
    if (name[0] == 0) {
        FmPresetNameFromPath(path, name.data(), kFmPresetTextChars);
    }
    if (!CfgAppendPreset(ctx, path, name.c_str(), comment.c_str())) {
        return -1;
    }
    return CfgGetPresetCount(ctx) - 1;
}

INT FmForEachChosenFile(const WCHAR* text, INT offset, FmChosenFileSink take, void* state) {
    if (text == nullptr || take == nullptr) {
        return 0;
    }
    const INT length = TextLength(text);
    if (offset < 0 || offset > length) {
        offset = 0;
    }
    bool several = false;
    for (INT i = offset; i < length; ++i) {
        if (text[i] == u' ') {
            several = true;
            break;
        }
    }
    if (!several) {
        if (length == 0 || length >= kFmPresetTextChars) {
            return 0;
        }
        return take(state, text) ? 1 : 0;
    }
    // The folder without its separator (the blank before the first name).
    INT folderEnd = offset > 0 ? offset - 1 : 0;
    std::u16string folder(text, static_cast<std::size_t>(folderEnd));
    if (!folder.empty() && folder.back() != u'\\') {
        folder.push_back(u'\\');
    }
    INT handed = 0;
    INT i = offset;
    while (i < length) {
        while (i < length && text[i] == u' ') {
            ++i;
        }
        const INT start = i;
        while (i < length && text[i] != u' ') {
            ++i;
        }
        if (i == start) {
            break;
        }
        const std::u16string path = folder + std::u16string(text + start, text + i);
        if (path.size() >= static_cast<std::size_t>(kFmPresetTextChars)) {
            continue;
        }
        ++handed;
        if (!take(state, path.c_str())) {
            break;
        }
    }
    return handed;
}

std::optional<TextId> FmCheckPresetSave(SettingContext* ctx, FmPresetQuestion ask, void* state) {
    if (!HasList(ctx)) {
        return TextId::PresetNameEmpty;
    }
    WCHAR name[kFmPresetTextChars]{};
    StgGetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    const LONG_PTR current = StgGetItemOption(ctx, kFmPresetNoItem);
    const INT currentRow = static_cast<INT>(current - kFmFirstPresetOption);
    // A name no preset carries saves a new preset, whichever is current (the
    // dialog proposes "Copy of" the current one); the current preset's own
    // name saves over it; another preset's name is taken.
    const INT k = FmFindPresetByName(ctx, name, currentRow);
    if (current >= kFmFirstPresetOption && k >= 0 && k != currentRow) {
        return TextId::PresetNameTaken;
    }
    if (CfgGetPresetCount(ctx) >= kFmPresetLimit && k < 0) {
        return TextId::TooManyFilesForPresets;
    }
    // The default preset is never written: storing under it would lose the
    // user's settings without a word, so it is refused like a read-only one.
    if (k == 0 || (k > 0 && CfgIsPresetEditable(ctx, k) == 0)) {
        return TextId::NameUnusable;
    }
    if (k > 0 && current == kFmUnsavedPresetOption) {
        if (ask == nullptr || ask(state, TextId::PresetOverwriteQuestion) == 0) {
            return TextId::PresetOverwriteQuestion;
        }
    }
    StgSetItemOption(ctx, kFmPresetNoItem,
                     k >= 0 ? kFmFirstPresetOption + k : kFmUnsavedPresetOption);
    return std::nullopt;
}

void FmInitSavePresetDialog(SettingContext* ctx) {
    if (!HasList(ctx)) {
        return;
    }
    ItemRecord* record = StgFindItem(ctx, kFmPresetNameItem);
    WCHAR name[kFmPresetTextChars]{};
    StgGetItemText(ctx, record, name);
    const INT current =
        static_cast<INT>(StgGetItemOption(ctx, kFmPresetNoItem) - kFmFirstPresetOption);
    if (FmFindPresetByName(ctx, name, current) < 0) {
        return;
    }
    WCHAR text[kFmPresetTextChars]{};
    StgLoadString(ctx, TextId::CopyPrefix, text, kFmPresetTextChars, FALSE);
    const INT used = TextLength(text);
    CopyText(text + used, kFmPresetTextChars - used, name);
    StgSetItemText(ctx, record, text);
}

INT FmPresetOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    ControlStateEvent* state = StgControlStateEventOf(event, argument);
    if (state == nullptr || !HasList(ctx)) {
        return 0;
    }
    const UiControl id = ControlOf(*state->control);
    if (id != kMoveUpButton && id != kMoveDownButton && id != kDeleteButton &&
        id != kLoadFilesButton && id != kSaveButton) {
        return 0;
    }
    const PageRecord* page = state->page;
    if (page == nullptr || StgFindControl(PagesOf(ctx), page, kFmMaintenanceList) == nullptr) {
        return 0;
    }
    const INT e = static_cast<SHORT>(StgGetItem(ctx, kFmMaintenanceRowItem));
    const INT c = Count(ctx);
    bool greyed = false;
    switch (id) {
    case kMoveUpButton:
        greyed = !(1 < e && e < c);
        break;
    case kMoveDownButton:
        greyed = !(0 < e && e < c - 1);
        break;
    case kDeleteButton:
        greyed = !(0 < e && e < c);
        break;
    case kLoadFilesButton:
        greyed = c > kFmPresetLimit - 1;
        break;
    default:
        greyed = e < 0;
        break;
    }
    StgAnswerControlGreyed(state, greyed);
    return 1;
}
