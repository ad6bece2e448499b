#include "config/cfg_user_ini.h"

#include "config/cfg_files.h"
#include "config/cfg_language.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "description/rule_actions.h"
#include "platform/kernel/system_info.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/item_access.h"
#include "settings/language.h"
#include "settings/paper_rules.h"
#include "settings/private_fields.h"
#include "settings/text_convert.h"
#include "settings/vocab_tables.h"

#include <string>
#include <vector>

namespace {

constexpr WORD kUnitInch = 1;
constexpr WORD kUnitMillimetre = 0;

struct CountryDefaults {
    WORD country;
    WORD paper;
    WORD unit;
};

CountryDefaults LocaleCountry() {
    WCHAR text[7] = {};
    GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, text, 7);
    switch (text[0]) {
    case u'1':
    case u'2':
    case u'5':
        return {static_cast<WORD>(text[0] - u'0'), kPaperLetter, kUnitInch};
    default:
        return {0, kPaperA4, kUnitMillimetre};
    }
}

void WriteNumber(const WCHAR* key, LONG_PTR value, const WCHAR* file, SettingContext* ctx) {
    CfgWriteIniString(ctx->work->printerName, key, StgDecimalText(value).c_str(), file);
}

// The name of the server's form of a standard paper number (forms 1 to n
// are the paper numbers); empty when the server has no such form.
std::u16string FormNameOfPaper(HANDLE printer, WORD paper) {
    DWORD needed = 0;
    DWORD returned = 0;
    if (printer == nullptr || paper == 0 ||
        EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || needed == 0) {
        return {};
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned) || paper > returned) {
        return {};
    }
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    const WCHAR* name = forms[paper - 1].pName;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// The user's paper taken into the settings with what follows from it: the
// paper's dots and sizes and its form name, as a merge of the paper makes
// them.
void TakeUserPaper(SettingContext* ctx, WORD paper) {
    if (StgGetItem(ctx, kItemPaperSize) == paper) {
        return;
    }
    StgSetItem(ctx, kItemPaperSize, paper);
    StgUpdatePaperDependents(ctx, kPaperChanged);
    const std::u16string form = FormNameOfPaper(ctx->printer, paper);
    if (!form.empty() && form.size() < CCHFORMNAME) {
        StgSetItemText(ctx, StgFindItem(ctx, kItemFormName), form.c_str());
    }
}

WORD HelpFileLanguage(SettingContext* ctx) {
    return StgLanguageFromCode2(StgGetHelpFileLanguageCode(ctx));
}

std::uint64_t ModelNumber(SettingContext* ctx, int slot) {
    const ModelSlot* slots = StgModelSlots(ctx);
    if (!slots) {
        slots = StgGetModelTemplate();
    }
    return slots ? slots[slot].number : 0;
}

} // namespace

WCHAR* CfgMakeUserIniPath(WCHAR* buffer, DWORD capacity, SettingContext* ctx) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    buffer[0] = 0;
    return CfgMakeWorkFolderPath(buffer, capacity, kCfgUserIniName, ctx);
}

DWORD CfgGetLocaleCountryDigit(SettingContext*) {
    return LocaleCountry().country;
}

BOOL CfgSetLocaleCountry(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    CountryDefaults d = LocaleCountry();
    ctx->work->localeCountry = d.country;
    ctx->work->defUnit = d.unit;
    ctx->work->defPaper = d.paper;
    StgSetItem(ctx, kItemLocaleId, d.country);
    return TRUE;
}

BOOL CfgDeriveUserDefaults(const WCHAR*, SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    WorkArea* w = ctx->work;
    WORD language = StgGetUserLanguage();
    w->dispLang = language != kLanguageNotFound ? language : HelpFileLanguage(ctx);
    CountryDefaults d = LocaleCountry();
    w->defPaper = d.paper;
    w->defUnit = d.unit;
    w->localeCountry = d.country;
    return TRUE;
}

BOOL CfgReadUserIni(const WCHAR*, SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    WCHAR path[MAX_PATH] = {};
    CfgMakeUserIniPath(path, MAX_PATH, ctx);
    const WCHAR* section = ctx->work->printerName;
    if (!path[0] || !CfgFileExists(path) ||
        CfgReadIniInt(section, u"ZelpInstDone", kCfgUserIniMissing, path) != 0 ||
        CfgReadIniInt(section, u"DispLang", kCfgUserIniMissing, path) == kCfgUserIniMissing) {
        return FALSE;
    }
    WorkArea* w = ctx->work;
    w->userCodeUse = static_cast<BYTE>(CfgReadIniInt(section, u"UserCode", 0, path));
    w->userCodeFix = static_cast<BYTE>(CfgReadIniInt(section, u"UserCodeFIX", 0, path));
    w->userCodeText[0] = 0;
    CfgReadIniString(section, u"UserCodeString", u"", w->userCodeText, 9, path);
    w->dispLang = static_cast<WORD>(CfgReadIniInt(section, u"DispLang", 0, path));
    w->defPaper = static_cast<WORD>(CfgReadIniInt(section, u"DefPaper", 0, path));
    w->defUnit = static_cast<WORD>(CfgReadIniInt(section, u"DefUnit", 0, path));
    CfgWriteIniString(section, u"ZelpInstDone", u"1", path);
    return TRUE;
}

void CfgLoadUserDefaults(const WCHAR* printerName, SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return;
    }
    WCHAR path[MAX_PATH] = {};
    CfgMakeUserIniPath(path, MAX_PATH, ctx);
    if (!path[0]) {
        return;
    }
    WorkArea* w = ctx->work;
    if (CfgReadUserIni(printerName, ctx)) {
        StgSetItem(ctx, kItemLogCodeUse, w->userCodeUse);
        StgSetItemText(ctx, StgFindItem(ctx, kItemLogCode), w->userCodeText);
        StgPutEnv(ctx, EnvField::UserCodeFIX, w->userCodeFix);
        w->localeCountry = static_cast<WORD>(CfgGetLocaleCountryDigit(ctx));
    } else {
        CfgDeriveUserDefaults(printerName, ctx);
        WriteNumber(u"DispLang", w->dispLang, path, ctx);
        WriteNumber(u"DefPaper", w->defPaper, path, ctx);
        WriteNumber(u"DefUnit", w->defUnit, path, ctx);
    }
    WORD help = HelpFileLanguage(ctx);
    if (help != w->dispLang) {
        if (help == 0) {
            w->dispLang = 0;
            w->defPaper = kPaperA4;
            w->defUnit = kUnitMillimetre;
            WriteNumber(u"DispLang", w->dispLang, path, ctx);
            WriteNumber(u"DefPaper", w->defPaper, path, ctx);
            WriteNumber(u"DefUnit", w->defUnit, path, ctx);
        } else {
            w->dispLang = help;
            WriteNumber(u"DispLang", w->dispLang, path, ctx);
        }
    }
    if (ModelNumber(ctx, kModelSlotModelVariant) == 0) {
        w->defPaper = kPaperA4;
        WriteNumber(u"DefPaper", w->defPaper, path, ctx);
    }
    StgSetItem(ctx, kItemLanguageId, w->dispLang);
    StgSetItem(ctx, kItemDisplayLanguageId, w->dispLang);
    StgSetItem(ctx, kItemLocaleId, w->localeCountry);
    StgSetItem(ctx, kItemDisplayUnit, w->defUnit);
    TakeUserPaper(ctx, w->defPaper);
}

BOOL CfgSaveUserDefaults(const WCHAR* printerName, SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    WCHAR path[MAX_PATH] = {};
    CfgMakeUserIniPath(path, MAX_PATH, ctx);
    if (!path[0]) {
        return FALSE;
    }
    const WCHAR* section = ctx->work->printerName;
    LONG_PTR country = StgGetItem(ctx, kItemLocaleId);
    WriteNumber(u"DispLang", StgGetItem(ctx, kItemLanguageId), path, ctx);
    WriteNumber(u"DefPaper", country == 1 || country == 2 || country == 5 ? kPaperLetter : kPaperA4,
                path, ctx);
    WriteNumber(u"DefUnit", StgGetItem(ctx, kItemDisplayUnit), path, ctx);

    // The job-log user code: cleared, then written when it is in use.
    WCHAR code[MAX_PATH] = {};
    StgGetItemText(ctx, StgFindItem(ctx, kItemLogCode), code);
    code[8] = 0;
    bool inUse = StgGetItem(ctx, kItemLogCodeUse) != 0 && code[0] != 0;
    CfgWriteIniString(section, u"UserCode", inUse ? u"1" : u"0", path);
    CfgWriteIniString(section, u"UserCodeFIX", inUse ? u"1" : u"0", path);
    CfgWriteIniString(section, u"UserCodeString", inUse ? code : u"", path);

    CfgWriteIniString(section, u"ZelpInstDone", u"0", path);
    CfgReadUserIni(printerName, ctx);
    return TRUE;
}
