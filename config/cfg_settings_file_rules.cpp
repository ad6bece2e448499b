// Admission rules of listed preset and quality files: the section
// "disable" that switches a file off for named drivers, the option
// expressions of the section "condition" that the printer description
// evaluates, the refusal of watermark files while the tint-block function
// is on, the entry of an admitted file into the preset or quality list, and
// the import that rebuilds a work copy from a listed file.
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_slot.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Decides whether a listed file may be offered, records admitted files, and rebuilds work copies.
// A preset file passes up to three tests, the driver switch, the condition lines and the watermark
// rule, before it is appended; quality files are appended without them. Condition text is cut into
// terms by the tokenizer, judged line by line, and the running result is handed from one line to
// the next. The quality list lives in the driver ini as numbered keys and a count, so it must be
// reset through the count before it is filled anew.
constexpr DWORD kLineChars = 260;
constexpr DWORD kSectionBufferChars = 30720;
constexpr const WCHAR* kConditionSection = u"condition";
constexpr const WCHAR* kDisableSection = u"disable";
constexpr const WCHAR* kNoName = u"NoName";
constexpr const WCHAR* kQualityCountKey = u"QualityCount";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool EndsName(char c) {
    // The terminator counts as an end, which keeps the name scan within the text.
    return c == 0 || IsBlank(c) || c == '|' || c == '&';
}

bool IsEmpty(const WCHAR* text) {
    return text == nullptr || text[0] == 0;
}

// One condition line: 1 true, 0 false; r carries the running result.
INT EvalConditionLine(SettingContext* ctx, const ItemNode* node, const char* line, INT r) {
    // Starting as if an '&' came before makes sure that the first term is evaluated, even when r
    // comes in as 1.
    INT previousAnd = 1;
    char name[kLineChars + 1];
    const char* p = line;
    for (;;) {
        INT negate = 0;
        INT isAnd = 0;
        p += CfgNextConditionToken(p, name, sizeof name, &negate, &isAnd);
        // An empty name marks the end of the line; a line without any term hands r back unchanged.
        if (name[0] == 0) {
            return r;
        }
        // This makes '|' bind tighter than '&'. In "A|B&C" with A true, B is skipped but its '&'
        // is noted, so C is evaluated and decides: the line reads as (A or B) and C.
        if (r != 0 && previousAnd == 0) {
            // A true term before '|': the terms up to the next '&' are skipped.
            previousAnd = isAnd;
            continue;
        }
        previousAnd = isAnd;
        const ConstantRecord* constant = StgFindConstantByName(name);
        if (constant == nullptr) {
            r = 0; // not a constant: false, with or without '!'
        } else {
            const bool holds =
                DscIsOptionExcluded(node, static_cast<WORD>(constant->value), ctx) != 0;
            r = (holds != (negate != 0)) ? 1 : 0;
        }
        // A false term before '&' settles the line. Before '|' the loop goes on, as the next term
        // can still make it true.
        if (r == 0 && isAnd != 0) {
            return 0;
        }
    }
}

} // namespace

BOOL CfgIsFileEnabledForDriver(const WCHAR* path, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return TRUE;
    }
    // The driver's name is the key. A missing key reads as 0, so a file is enabled unless it names
    // this driver with another value.
    return CfgReadIniInt(kDisableSection, CfgGetDriverName(ctx), 0, path) == 0 ? TRUE : FALSE;
}

// Cuts one term off the text and returns how many characters it took, operator included, so that
// the caller can step on by that amount. For "!A & B" the name is "A", negate and isAnd are 1 and
// the result is 4; the next call starts at " B".
DWORD CfgNextConditionToken(const char* text, char* name, DWORD nameCapacity, INT* negate,
                            INT* isAnd) {
    if (name != nullptr && nameCapacity > 0) {
        name[0] = 0;
    }
    *negate = 0;
    *isAnd = 0;
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (IsBlank(*p)) {
        ++p;
    }
    // The '!' must stand directly before the name, as blanks are skipped only ahead of it.
    if (*p == '!') {
        *negate = 1;
        ++p;
    }
    if (*p == 0) {
        return static_cast<DWORD>(p - text);
    }
    DWORD n = 0;
    while (!EndsName(*p)) {
        // A name that is too long is cut, but the scan runs on to its end so that the returned
        // count still leads to the operator.
        if (name != nullptr && n + 1 < nameCapacity) {
            name[n++] = *p;
        }
        ++p;
    }
    if (name != nullptr && nameCapacity > 0) {
        name[n] = 0;
    }
    while (IsBlank(*p)) {
        ++p;
    }
    if (*p == '|' || *p == '&') {
        *isAnd = *p == '&' ? 1 : 0;
        ++p;
    }
    return static_cast<DWORD>(p - text);
}

BOOL CfgEvalFileConditions(const WCHAR* path, SettingContext* ctx) {
    if (ctx == nullptr) {
        return TRUE;
    }
    const ItemNode* node = DscGetNodeBySeq(ctx, SymbolNumber(Symbol::ZPD_ConditionOption));
    // Without a condition node there is nothing to evaluate against, and the file passes.
    if (node == nullptr) {
        return TRUE;
    }
    INT r = 1;
    WCHAR key[] = u"ConditionOption0_0";
    constexpr std::size_t kGroupDigit = 15;
    constexpr std::size_t kLineDigit = 17;
    // The first digit numbers the groups, which must all hold; the second numbers the lines of a
    // group, of which one is enough. ConditionOption2_1 is thus the second alternative of the
    // third group.
    for (WCHAR g = u'0'; g <= u'9'; ++g) {
        key[kGroupDigit] = g;
        for (WCHAR n = u'0'; n <= u'9'; ++n) {
            key[kLineDigit] = n;
            WCHAR value[kLineChars] = {};
            if (CfgReadIniString(kConditionSection, key, u"", value, kLineChars, path) == 0 ||
                value[0] == 0) {
                // The first missing line ends its group, so the lines must be numbered without
                // gaps. A group with no lines leaves r as it was and passes.
                break;
            }
            // Two bytes for each character and one for the terminator, since a character may need
            // two bytes in a multibyte code page.
            char line[kLineChars * 2 + 1];
            StgWideToAnsi(line, value, sizeof line);
            r = EvalConditionLine(ctx, node, line, r);
            if (r != 0) {
                break; // the group holds
            }
        }
        if (r == 0) {
            return FALSE;
        }
    }
    return r != 0 ? TRUE : FALSE;
}

BOOL CfgIsFileAllowedByStamp(const WCHAR* path, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr ||
        StgGetItem(ctx, SettingItem::zdmFunc2SelectTintBlockUI) == 0) {
        return TRUE;
    }
    const WCHAR* leaf = CfgFindFileName(path);
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = leaf; p != nullptr && *p != 0; ++p) {
        if (*p == u'.') {
            dot = p;
        }
    }
    if (dot == nullptr) {
        return FALSE;
    }
    // The extension tells which section holds the file's items: the printer name for zsr, the
    // language section for zsd. Other files are refused while the function is on.
    const std::u16string extension = dot + 1;
    const WCHAR* section = nullptr;
    if (extension == u"zsr") {
        section = CfgGetPrinterName(ctx);
    } else if (extension == u"zsd") {
        section = CfgGetLanguageSection(ctx);
    } else {
        return FALSE;
    }
    const WCHAR* key = StgGetItemName(ctx, SettingItem::zdmFuncSelectWaterMark);
    if (key == nullptr) {
        return TRUE;
    }
    // A file that does not mention the watermark item reads as 0 and is allowed.
    return CfgReadIniInt(section, key, 0, path) == 0 ? TRUE : FALSE;
}

BOOL CfgAcceptSettingsFile(const WCHAR*, SettingContext*) {
    return TRUE;
}

BOOL CfgAddPresetFileIfApplicable(const WCHAR*, const WCHAR* path, const WCHAR* name,
                                  const WCHAR* comment, DWORD flags, SettingContext* ctx) {
    // Only the driver switch depends on the flag; the conditions and the watermark rule are tested
    // every time. A refused file is no error, so the result is TRUE as well.
    if (((flags & kCfgAdmitTested) != 0 && !CfgIsFileEnabledForDriver(path, ctx)) ||
        !CfgEvalFileConditions(path, ctx) || !CfgIsFileAllowedByStamp(path, ctx)) {
        return TRUE;
    }
    CfgAppendPreset(ctx, path, IsEmpty(name) ? kNoName : name, comment != nullptr ? comment : u"");
    return TRUE;
}

BOOL CfgAddQualityFile(const WCHAR*, const WCHAR* path, const WCHAR* name, INT,
                       SettingContext* ctx) {
    CfgAppendQualityFile(ctx, path, IsEmpty(name) ? kNoName : name);
    return TRUE;
}

// Index 3 gives "QualityList3", or "QualityList3Name" with kind 1. The output needs room for 27
// characters at most, for the longest negative index.
WCHAR* CfgFormatQualityListKey(WCHAR* output, INT index, INT kind) {
    char text[40];
    std::snprintf(text, sizeof text, "QualityList%d%s", index, kind == 1 ? "Name" : "");
    std::size_t i = 0;
    for (; text[i] != 0; ++i) {
        output[i] = static_cast<WCHAR>(text[i]);
    }
    output[i] = 0;
    return output;
}

BOOL CfgAppendQualityFile(SettingContext* ctx, const WCHAR* path, const WCHAR* name) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr) {
        return FALSE;
    }
    // The driver ini is rewritten whole under the mutex by other writers.
    const BOOL held = StgLockGlobalMutex(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    // The old count is the index of the new entry: a count of 2 leads to QualityList2,
    // QualityList2Name and a new count of 3. The mutex spans the reading and the writing, so that
    // two writers holding it cannot take the same index.
    const INT count = static_cast<INT>(CfgReadIniInt(section, kQualityCountKey, 0, ini));
    WCHAR key[40];
    CfgWriteIniString(section, CfgFormatQualityListKey(key, count, 0), path, ini);
    CfgWriteIniString(section, CfgFormatQualityListKey(key, count, 1), name, ini);
    // The count is written after the entry it covers, and only this write decides the result. The
    // sum is formed in 64 bits and cannot overflow.
    const BOOL result =
        CfgWriteIniString(section, kQualityCountKey, StgDecimalText(count + 1LL).c_str(), ini);
    if (held) {
        StgUnlockGlobalMutex(ctx);
    }
    return result;
}

BOOL CfgReadQualityName(const WCHAR* path, const WCHAR* section, WCHAR* output) {
    if (output != nullptr) {
        // The output must have room for MAX_PATH characters.
        CfgReadIniString(section, u"qualityname", u"", output, MAX_PATH, path);
    }
    return FALSE;
}

BOOL CfgResetQualityCount(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // Only the count is cleared; old entries stay in the ini until later ones with the same index
    // replace them.
    return CfgWriteIniString(CfgGetPrinterName(ctx), kQualityCountKey, u"0",
                             CfgGetDriverIniPath(ctx));
}

BOOL CfgHasZstVersion(const WCHAR* path, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // 0xFFFF stands for a missing key.
    return CfgReadIniInt(CfgGetPrinterName(ctx), kCfgZstVersionKey, 0xFFFF, path) != 0xFFFF ? TRUE
                                                                                            : FALSE;
}

void CfgImportRuleSettingsFile(const WCHAR* target, const WCHAR* source, DWORD mode,
                               SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || target == nullptr || source == nullptr) {
        return;
    }
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kSectionBufferChars]());
    if (!buffer) {
        return;
    }
    for (const WCHAR* rules : {kConditionSection, kDisableSection}) {
        // The target's section is removed first, so rules that the source does not have cannot
        // linger there.
        CfgWriteIniString(rules, nullptr, nullptr, target);
        buffer[0] = 0;
        // The section arrives as a list of terminated lines with an empty one at its end, which is
        // the form the write expects, so it is passed on as it is.
        if (GetPrivateProfileSectionW(rules, buffer.get(), kSectionBufferChars, source) != 0 &&
            buffer[0] != 0) {
            WritePrivateProfileSectionW(rules, buffer.get(), target);
        }
    }
    // The load below overwrites items of the context, so the push must come before it and be
    // matched by the pop at the end.
    FmPushSettingsHistory(ctx);
    // The target is written from whatever the source gave, as far as it
    // goes: a source that cannot be read leaves the target's items as the
    // context holds them.
    static_cast<void>(CfgLoadSettingsFile(ctx->printer, source, mode + kCfgSfLanguageSection, ctx));
    CfgSaveSettingsFile(ctx->printer, target, mode + kCfgSfLanguageSection, ctx);
    // The buffer still holds the text of the last rule section and is emptied before its next use.
    buffer[0] = 0;
    CfgReadIniString(CfgGetLanguageSection(ctx), u"Readonly", u"", buffer.get(),
                     kSectionBufferChars, source);
    // The value moves from the language section of the source to the printer section of the
    // target. When the source has none, nothing is written here.
    if (buffer[0] != 0) {
        CfgWriteIniString(CfgGetPrinterName(ctx), u"Readonly", buffer.get(), target);
    }
    FmPopSettingsHistory(ctx, 1);
}
