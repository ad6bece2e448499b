// The device-font, option-font and font-substitution lists between printer
// data and the context.
#include "config/cfg_font_lists.h"

#include "config/cfg_printer_data.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr DWORD kFontNameChars = 32;
constexpr DWORD kHalfBytes = kFontNameChars * sizeof(WCHAR);
constexpr DWORD kErrorNoMemory = 8; // ERROR_NOT_ENOUGH_MEMORY

// One font list of device-font records.
struct FontList {
    const WCHAR* countName;
    const WCHAR* arrayName;
    SettingItem countItem;
    SettingItem referenceItem;
    DeviceFontRecord* (*fromDescription)(SettingContext*, DWORD*);
};
constexpr FontList kDeviceFonts = {u"DeviceFontNum", u"DeviceFont", kItemDeviceFontNum,
                                   kDeviceFontItem, DscListDeviceFonts};
constexpr FontList kOptionFonts = {u"OptionFontNum", u"OptionFont", kItemOptionFontNum,
                                   kOptionFontItem, DscListFontCartridges};

// The count value: false when it cannot be read; a negative count, which
// this system never writes, reads as an empty list.
bool ReadCount(HANDLE printer, const WCHAR* name, DWORD& count) {
    SHORT value = 0;
    if (!CfgGetPrinterData(printer, &value, sizeof value, name)) {
        return false;
    }
    count = value > 0 ? static_cast<DWORD>(value) : 0;
    return true;
}

bool WriteCount(HANDLE printer, const WCHAR* name, DWORD count) {
    const SHORT value = static_cast<SHORT>(count);
    return CfgSetPrinterDataBinary(printer, &value, sizeof value, name) != FALSE;
}

// Font names from outside always end with a terminator.
void Terminate(DeviceFontRecord* records, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        records[i].name[kFontNameChars - 1] = 0;
    }
}

void Terminate(FontSubstitutionRecord* records, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        records[i].trueTypeFace[kFontNameChars - 1] = 0;
        records[i].deviceFont[kFontNameChars - 1] = 0;
    }
}

// True when the list equals the baseline copy (only for a full-load
// context asked to write changes only).
bool SameAsBaseline(SettingContext* ctx, DWORD flags, SettingItem countItem,
                    SettingItem referenceItem, const void* block, DWORD count, DWORD recordSize) {
    if (ctx->work == nullptr || ctx->work->loadMode != 0 || !(flags & kFontWriteIfChanged) ||
        ctx->work->baselineBlock == nullptr) {
        return false;
    }
    const LONG_PTR baseCount = StgGetBaselineItem(ctx, countItem);
    const void* baseBlock = reinterpret_cast<const void*>(StgGetBaselineItem(ctx, referenceItem));
    return baseBlock != nullptr && baseCount == static_cast<LONG_PTR>(count) &&
           std::memcmp(baseBlock, block, static_cast<size_t>(count) * recordSize) == 0;
}

BOOL LoadFontList(HANDLE printer, SettingContext* ctx, const FontList& list,
                  BOOL (*create)(HANDLE, SettingContext*, DWORD)) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    StgSetItem(ctx, list.countItem, 0);
    StgSetItem(ctx, list.referenceItem, 0);
    DWORD count = 0;
    bool haveCount = ReadCount(printer, list.countName, count);
    if (!haveCount) {
        if (!create(printer, ctx, kFontWriteFromDescription)) {
            return TRUE; // no list in the description, or it could not be stored
        }
        haveCount = ReadCount(printer, list.countName, count);
    }
    DeviceFontRecord* block = nullptr;
    if (haveCount && count != 0) {
        const DWORD bytes = count * sizeof(DeviceFontRecord);
        block = static_cast<DeviceFontRecord*>(StgAllocZeroed(bytes));
        if (block != nullptr && CfgGetPrinterData(printer, block, bytes, list.arrayName)) {
            Terminate(block, count);
            StgSetItem(ctx, list.countItem, static_cast<LONG_PTR>(count));
            StgSetItem(ctx, list.referenceItem, reinterpret_cast<LONG_PTR>(block));
            if (reinterpret_cast<void*>(StgGetItem(ctx, list.referenceItem)) != block) {
                StgSetItem(ctx, list.countItem, 0); // no handle left for the block
            }
        }
    }
    if (StgGetItem(ctx, list.countItem) != 0) {
        return TRUE;
    }
    StgSetItem(ctx, list.referenceItem, 0);
    StgFreeItemBlock(ctx, block);
    return FALSE;
}

BOOL WriteFontList(HANDLE printer, SettingContext* ctx, DWORD flags, const FontList& list) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    DWORD count = 0;
    DeviceFontRecord* block = nullptr;
    const bool fromDescription = (flags & kFontWriteFromDescription) != 0;
    if (fromDescription) {
        block = list.fromDescription(ctx, &count);
    } else {
        block = reinterpret_cast<DeviceFontRecord*>(StgGetItem(ctx, list.referenceItem));
        const LONG_PTR n = StgGetItem(ctx, list.countItem);
        count = n > 0 ? static_cast<DWORD>(n) : 0;
    }
    if (block == nullptr || count == 0) {
        if (fromDescription) {
            DscFreeMemory(block);
        }
        return FALSE;
    }
    BOOL result = TRUE;
    if (!SameAsBaseline(ctx, flags, list.countItem, list.referenceItem, block, count,
                        sizeof(DeviceFontRecord))) {
        result = WriteCount(printer, list.countName, count) &&
                         CfgSetPrinterDataBinary(printer, block, count * sizeof(DeviceFontRecord),
                                                 list.arrayName)
                     ? TRUE
                     : FALSE;
    }
    if (fromDescription) {
        DscFreeMemory(block);
    }
    return result;
}

// Reads count table records into a fresh block under the count and
// reference items; true when the items hold them.
bool LoadTableRecords(HANDLE printer, SettingContext* ctx, DWORD count, DWORD readFlags,
                      FontSubstitutionRecord*& block) {
    const DWORD bytes = count * sizeof(FontSubstitutionRecord);
    block = static_cast<FontSubstitutionRecord*>(StgAllocZeroed(bytes));
    if (block == nullptr || CfgReadFontTableEntries(printer, block, count, readFlags) != 0) {
        return false;
    }
    StgSetItem(ctx, kItemFontTableNum, static_cast<LONG_PTR>(count));
    StgSetItem(ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(block));
    if (reinterpret_cast<void*>(StgGetItem(ctx, kFontTableItem)) != block) {
        StgSetItem(ctx, kItemFontTableNum, 0);
        StgSetItem(ctx, kFontTableItem, 0);
        return false;
    }
    return true;
}

void FormatName(WCHAR* out, const char* pattern, DWORD index) {
    char text[40];
    std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(index));
    DWORD i = 0;
    for (; text[i] != 0 && i < 39; ++i) {
        out[i] = static_cast<WCHAR>(text[i]);
    }
    out[i] = 0;
}

struct TableNames {
    const WCHAR* countName;
    const char* trueTypePattern;
    const char* devicePattern;
};
constexpr TableNames kNormalNames = {u"LastFontTableNum", "TTFontTable%u", "DevFontTable%u"};
constexpr TableNames kFactoryNames = {u"DefFontTableNum", "TTFontDefTable%u", "DevFontDefTable%u"};

const TableNames& NamesOf(DWORD flags) {
    return (flags & kFontWriteFactory) ? kFactoryNames : kNormalNames;
}

} // namespace

BOOL CfgWriteDeviceFontList(HANDLE printer, SettingContext* ctx, DWORD flags) {
    return WriteFontList(printer, ctx, flags, kDeviceFonts);
}

BOOL CfgWriteOptionFontList(HANDLE printer, SettingContext* ctx, DWORD flags) {
    return WriteFontList(printer, ctx, flags, kOptionFonts);
}

BOOL CfgLoadDeviceFontList(HANDLE printer, SettingContext* ctx) {
    return LoadFontList(printer, ctx, kDeviceFonts, CfgWriteDeviceFontList);
}

BOOL CfgLoadOptionFontList(HANDLE printer, SettingContext* ctx) {
    return LoadFontList(printer, ctx, kOptionFonts, CfgWriteOptionFontList);
}

BOOL CfgLoadFontTable(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    StgSetItem(ctx, kItemFontTableNum, 0);
    StgSetItem(ctx, kFontTableItem, 0);
    DWORD count = 0;
    bool haveCount = ReadCount(printer, u"FontTableNum", count);
    if (!haveCount) {
        if (!CfgWriteFontTable(printer, ctx, kFontWriteFromDescription)) {
            return TRUE;
        }
        haveCount = ReadCount(printer, u"FontTableNum", count);
    }
    if (!haveCount || count == 0) {
        return TRUE;
    }
    FontSubstitutionRecord* block = nullptr;
    if (LoadTableRecords(printer, ctx, count, 0x2, block)) {
        return TRUE;
    }
    StgFreeItemBlock(ctx, block);
    return FALSE;
}

BOOL CfgLoadFontLists(HANDLE printer, SettingContext* ctx) {
    const BOOL device = CfgLoadDeviceFontList(printer, ctx);
    const BOOL option = CfgLoadOptionFontList(printer, ctx);
    const BOOL table = CfgLoadFontTable(printer, ctx);
    return device && option && table ? TRUE : FALSE;
}

BOOL CfgLoadDefaultFontTable(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    void* held = reinterpret_cast<void*>(StgGetItem(ctx, kFontTableItem));
    StgSetItem(ctx, kFontTableItem, 0);
    StgSetItem(ctx, kItemFontTableNum, 0);
    if (held != nullptr && ctx->work != nullptr && held != ctx->work->keptFontSubstTable) {
        StgFreeItemBlock(ctx, held);
    }
    DWORD count = 0;
    if (!ReadCount(printer, u"DefFontTableNum", count) || count == 0) {
        return TRUE;
    }
    FontSubstitutionRecord* block = nullptr;
    if (LoadTableRecords(printer, ctx, count, kFontWriteFactory, block)) {
        return TRUE;
    }
    StgFreeItemBlock(ctx, block);
    return FALSE;
}

BOOL CfgWriteFontTable(HANDLE printer, SettingContext* ctx, DWORD flags) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    DWORD count = 0;
    FontSubstitutionRecord* block = nullptr;
    const bool fromDescription = (flags & kFontWriteFromDescription) != 0;
    if (fromDescription) {
        block = DscListFontSubstitutions(ctx, &count);
        if (block == nullptr || count == 0) {
            DscFreeMemory(block);
            return TRUE;
        }
    } else {
        block = reinterpret_cast<FontSubstitutionRecord*>(StgGetItem(ctx, kFontTableItem));
        const LONG_PTR n = StgGetItem(ctx, kItemFontTableNum);
        count = n > 0 ? static_cast<DWORD>(n) : 0;
    }
    BOOL result = TRUE;
    if (flags & kFontWriteFactory) {
        WriteCount(printer, u"DefFontTableNum", count);
        result = CfgWriteFontTableEntries(printer, block, count, kFontWriteFactory);
    } else if (block == nullptr || !SameAsBaseline(ctx, flags, kItemFontTableNum, kFontTableItem,
                                                   block, count, sizeof(FontSubstitutionRecord))) {
        WriteCount(printer, u"FontTableNum", count);
        result = CfgWriteFontTableEntries(printer, block, count, 0);
    }
    if (fromDescription) {
        DscFreeMemory(block);
    }
    return result;
}

BOOL CfgSaveChangedFontLists(HANDLE printer, SettingContext* ctx) {
    CfgWriteDeviceFontList(printer, ctx, kFontWriteIfChanged);
    CfgWriteOptionFontList(printer, ctx, kFontWriteIfChanged);
    CfgWriteFontTable(printer, ctx, kFontWriteIfChanged);
    return TRUE;
}

BOOL CfgWriteDescriptionFonts(HANDLE printer, SettingContext* ctx) {
    CfgWriteDeviceFontList(printer, ctx, kFontWriteFromDescription);
    CfgWriteOptionFontList(printer, ctx, kFontWriteFromDescription);
    CfgWriteFontTable(printer, ctx, kFontWriteFromDescription);
    return TRUE;
}

BOOL CfgInitDefaultFontTable(HANDLE printer, SettingContext* ctx) {
    DWORD count = 0;
    if (!ReadCount(printer, u"DefFontTableNum", count)) {
        return CfgWriteFontTable(printer, ctx, kFontWriteFromDescription | kFontWriteFactory);
    }
    return TRUE;
}

BOOL CfgFreeFontLists(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return TRUE;
    }
    for (SettingItem item : {kDeviceFontItem, kOptionFontItem, kFontTableItem}) {
        void* block = reinterpret_cast<void*>(StgGetItem(ctx, item));
        if (block != nullptr) {
            StgSetItem(ctx, item, 0);
            if (ctx->work == nullptr || block != ctx->work->keptFontSubstTable) {
                StgFreeItemBlock(ctx, block);
            }
        }
    }
    return TRUE;
}

BOOL CfgDeleteFontTableEntries(HANDLE printer) {
    DWORD count = 0;
    if (!ReadCount(printer, u"LastFontTableNum", count)) {
        return TRUE;
    }
    WCHAR name[40];
    for (DWORD i = 1; i <= count; ++i) {
        FormatName(name, kNormalNames.trueTypePattern, i);
        DeletePrinterDataW(printer, name);
        FormatName(name, kNormalNames.devicePattern, i);
        DeletePrinterDataW(printer, name);
    }
    return TRUE;
}

void CfgSplitFontTable(const FontSubstitutionRecord* records, WCHAR (*trueType)[32],
                       WCHAR (*device)[32], DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        std::memcpy(trueType[i], records[i].trueTypeFace, kHalfBytes);
        std::memcpy(device[i], records[i].deviceFont, kHalfBytes);
    }
}

void CfgJoinFontTable(FontSubstitutionRecord* records, const WCHAR (*trueType)[32],
                      const WCHAR (*device)[32], DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        std::memcpy(records[i].trueTypeFace, trueType[i], kHalfBytes);
        std::memcpy(records[i].deviceFont, device[i], kHalfBytes);
    }
}

BOOL CfgWriteFontTableEntries(HANDLE printer, const FontSubstitutionRecord* records, DWORD count,
                              DWORD flags) {
    if (records == nullptr) {
        return FALSE;
    }
    const TableNames& names = NamesOf(flags);
    if (!(flags & kFontWriteFactory)) {
        CfgDeleteFontTableEntries(printer);
    }
    bool ok = true;
    WCHAR name[40];
    for (DWORD i = 1; i <= count; ++i) {
        const FontSubstitutionRecord& record = records[i - 1];
        FormatName(name, names.trueTypePattern, i);
        ok = CfgSetPrinterDataBinary(printer, record.trueTypeFace, kHalfBytes, name) && ok;
        FormatName(name, names.devicePattern, i);
        ok = CfgSetPrinterDataBinary(printer, record.deviceFont, kHalfBytes, name) && ok;
    }
    ok = WriteCount(printer, names.countName, count) && ok;
    return ok ? TRUE : FALSE;
}

DWORD CfgReadFontTableEntries(HANDLE printer, FontSubstitutionRecord* records, DWORD count,
                              DWORD flags) {
    if (records == nullptr) {
        return kErrorNoMemory;
    }
    if (count == 0) {
        return 0;
    }
    const TableNames& names = NamesOf(flags);
    DWORD result = 0;
    WCHAR name[40];
    for (DWORD i = 1; i <= count; ++i) {
        FontSubstitutionRecord& record = records[i - 1];
        std::memset(&record, 0, sizeof record);
        DWORD type = 0;
        DWORD needed = 0;
        FormatName(name, names.trueTypePattern, i);
        const DWORD tt =
            GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(record.trueTypeFace),
                            kHalfBytes, &needed);
        FormatName(name, names.devicePattern, i);
        const DWORD dev = GetPrinterDataW(
            printer, name, &type, reinterpret_cast<LPBYTE>(record.deviceFont), kHalfBytes, &needed);
        if (tt != 0 || dev != 0) {
            result = dev != 0 ? dev : tt;
            record.trueTypeFace[0] = 0;
            record.deviceFont[0] = 0;
        }
    }
    Terminate(records, count);
    return result;
}
