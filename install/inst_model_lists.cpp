// The chapter limits and the other languages' stamp lists a set-up takes
// from the model ini.
#include "install/inst_model_lists.h"

#include "config/cfg_files.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_locks.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language.h"
#include "settings/settings_history.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr INT kMissing = -1;
constexpr INT kNumberChars = 16;
// Room for one stamp section of the model ini (its keys and values).
constexpr DWORD kModelSectionChars = 4096;
// The stamp sections a list may name.
constexpr INT kMaxStamps = 64;

// Applies one limit; true when the model gives it.
bool ApplyLimit(SettingContext* ctx, const WCHAR* modelSection, const WCHAR* key, SettingItem item,
                UINT limit, const WCHAR* model, const WCHAR* driverIni, const WCHAR* printer) {
    const INT given = static_cast<INT>(CfgReadIniInt(modelSection, key, kMissing, model));
    if (given < 0) {
        return false;
    }
    const UINT value = std::min(static_cast<UINT>(given), limit);
    StgSetItem(ctx, item, static_cast<INT>(value));
    const std::string digits = std::to_string(value);
    WCHAR text[kNumberChars] = {};
    std::copy(digits.begin(), digits.end(), text);
    CfgWriteIniString(printer, key, text, driverIni);
    return true;
}

// Whether every text of the model's stamp sections of a language survives
// the machine's ANSI code page, which the stored lists and the stamp items
// are kept in.
bool StampsFitTheCodePage(const WCHAR* model, const WCHAR* code2, INT stamps) {
    std::vector<WCHAR> text(kModelSectionChars);
    for (INT i = 0; i < std::min(stamps, kMaxStamps); ++i) {
        std::u16string section = u"Stamp";
        for (const char digit : std::to_string(i))
            section += static_cast<char16_t>(digit);
        section += code2;
        const DWORD n =
            GetPrivateProfileSectionW(section.c_str(), text.data(), kModelSectionChars, model);
        BOOL lost = FALSE;
        if (n > 0 && WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                         static_cast<int>(n), nullptr, 0, nullptr, &lost) <= 0) {
            return false;
        }
        if (lost) {
            return false;
        }
    }
    return true;
}

// Fills the empty stamp list of the context's language from the model's
// English stamps, the language the driver falls back to.
void FillWithEnglishStamps(SettingContext* ctx, LONG_PTR language) {
    if (CfgGetStampCount(ctx) > 0) {
        return;
    }
    const LONG_PTR english = kLanguageDefault;
    StgSetItem(ctx, kLanguageItem, english);
    CfgGetLanguageSection(ctx);
    const INT stamps = std::min(CfgGetModelStampCount(ctx), kMaxStamps);
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < stamps; ++i) {
        StgSetItem(ctx, kLanguageItem, english);
        CfgGetLanguageSection(ctx);
        CfgLoadModelStamp(ctx, i);
        StgSetItem(ctx, kLanguageItem, language);
        CfgGetLanguageSection(ctx);
        CfgSaveStamp(ctx, i);
    }
    FmPopSettingsHistory(ctx, 1);
    StgSetItem(ctx, kLanguageItem, language);
    CfgGetLanguageSection(ctx);
}

} // namespace

BOOL InstApplyChapterLimits(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const WCHAR* model = CfgGetModelIniPath(ctx);
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    const WCHAR* key = CfgSkipLeadingBlanks(CfgGetModelKey(ctx));
    if (model == nullptr || model[0] == 0 || driverIni == nullptr || driverIni[0] == 0 ||
        printer == nullptr || printer[0] == 0 || key == nullptr || key[0] == 0) {
        return FALSE;
    }
    const bool max = ApplyLimit(ctx, key, u"ChapterMax", SettingItem::wdmChapterMax,
                                kInstChapterMaxLimit, model, driverIni, printer);
    const bool trays = ApplyLimit(ctx, key, u"ChapterTrayMax", SettingItem::wdmChapterTrayMax,
                                  kInstChapterTrayMaxLimit, model, driverIni, printer);
    return max || trays ? TRUE : FALSE;
}

INT InstRepairListsOfOtherLanguages(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    const WCHAR* model = CfgGetModelIniPath(ctx);
    const WCHAR* own = CfgGetLanguageSection(ctx);
    if (model == nullptr || model[0] == 0 || own == nullptr) {
        return 0;
    }
    const std::u16string ownCode = own;
    const LONG_PTR language = StgGetItem(ctx, kLanguageItem);
    INT repaired = 0;
    for (const LanguageRecord* r = StgGetLanguageTable();
         r != nullptr && r->code != kLanguageNotFound; ++r) {
        const auto stamps = static_cast<INT>(CfgReadIniInt(r->code2, u"StampCount", 0, model));
        if (ownCode == r->code2 || stamps <= 0) {
            continue;
        }
        StgSetItem(ctx, kLanguageItem, r->code);
        if (std::u16string(CfgGetLanguageSection(ctx)) != r->code2) {
            continue;
        }
        if (StampsFitTheCodePage(model, r->code2, stamps)) {
            CfgRepairStoredLists(ctx);
        } else {
            // This machine cannot keep the language's own stamp texts: the
            // English ones stand in for them.
            StgGlobalMutexScope lock(ctx);
            FillWithEnglishStamps(ctx, r->code);
        }
        ++repaired;
    }
    StgSetItem(ctx, kLanguageItem, static_cast<INT>(language));
    CfgGetLanguageSection(ctx);
    return repaired;
}
