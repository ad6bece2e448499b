// The settings-file transfer engine: the section a mode names, the header
// keys with their version rule, the administrator-lock check of a plain
// load, the item selection by mode, and the walk that moves the selected
// items between the settings block and the section.
#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "config/cfg_stored_items.h"
#include "description/devmode_convert.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/language.h"
#include "settings/language_texts.h"
#include "settings/lock_table.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/predicates_lock.h"
#include "settings/private_devmode.h"
#include "settings/text_convert.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kTransferSectionChars = 261;
constexpr DWORD kLockValueChars = 260;
constexpr INT kMissingNumber = 0xFFFF;

// Modes whose sections carry "ZstVersion" alone or no header.
constexpr DWORD kCfgSfShortHeaderModes =
    kCfgSfStamp | kCfgSfFreeSize | kCfgSfSourceFreeSize | kCfgSfDefaults;

// Record limits of the walk.
constexpr DWORD kPlainRecordLimit = 1248;
constexpr DWORD kSkipFirstIndex = 696; // items 697 to 914
constexpr DWORD kSkipLastIndex = 913;

// Module events of a transfer.
using FmItemSelectEvent = FmItemSelectArgs;
using FmFileTransferEvent = FmFileTransferArgs;

thread_local CfgTransferObserver tObserver = nullptr;
thread_local void* tObserverUser = nullptr;

bool InRange(DWORD id, DWORD first, DWORD last) {
    return id >= first && id <= last;
}

bool HasMark(const ItemRecord* record, DWORD64 mark) {
    return (record->flags & mark) != 0;
}

bool IsRead(DWORD mode) {
    return (mode & kCfgSfRead) != 0;
}

const ModelSlot* Model(const SettingContext* ctx) {
    const ModelSlot* slots = StgModelSlots(ctx);
    return slots != nullptr ? slots : StgGetModelTemplate();
}

DWORD ModelNumber(const SettingContext* ctx, DWORD slot) {
    return static_cast<DWORD>(Model(ctx)[slot].number);
}

constexpr DWORD kModelSlotSettingsFileVersion = 58;

void CopySection(WCHAR* out, const WCHAR* name) {
    out[0] = 0;
    if (name != nullptr) {
        const std::size_t n = std::char_traits<char16_t>::length(name);
        if (n < kTransferSectionChars) {
            std::char_traits<char16_t>::copy(out, name, n + 1);
        }
    }
}

// The section a transfer of the mode uses (sanitised).
void ChooseSection(SettingContext* ctx, DWORD mode, WCHAR* out) {
    const bool read = IsRead(mode);
    if (((mode & kCfgSfLanguageSection) != 0 || (mode & kCfgSfDefaults) != 0) && read) {
        CopySection(out, CfgGetLanguageSection(ctx));
    } else if ((mode & kCfgSfZsdSection) != 0 && (mode & kCfgSfLanguageSection) == 0) {
        CopySection(out, kCfgZsdSection);
    } else {
        CopySection(out, CfgGetPrinterName(ctx));
    }
    CfgSanitizeSectionName(out);
}

// The leading signed decimal number of a text (at most 15 characters).
long long LeadingLongNumber(const WCHAR* text) {
    const WCHAR* p = text;
    const WCHAR* end = text + 15;
    while (p < end && (*p == u' ' || *p == u'\t')) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    long long v = 0;
    while (p < end && *p >= u'0' && *p <= u'9') {
        v = v * 10 + (*p - u'0');
        ++p;
    }
    return negative ? -v : v;
}

void Observe(const WCHAR* section, const ItemRecord* record, INT outcome) {
    if (tObserver != nullptr) {
        tObserver(tObserverUser, section, record, outcome);
    }
}

// Whether a number text fits the item's width: signed items their signed
// range, unsigned items their unsigned range; 32-bit items also take the
// signed form of a value.  Bits take any number (non-zero sets them).
bool FitsItemWidth(DWORD type, const WCHAR* text) {
    if (StgIsBitType(type)) {
        return true;
    }
    const long long v = LeadingLongNumber(text);
    switch (type) {
    case kValueInt8:
        return v >= -128 && v <= 127;
    case kValueUInt8:
        return v >= 0 && v <= 255;
    case kValueInt16:
        return v >= -32768 && v <= 32767;
    case kValueUInt16:
        return v >= 0 && v <= 65535;
    default:
        return v >= -2147483648LL && v <= 4294967295LL;
    }
}

// A number item's text, checked against the item's width before it is
// stored; other items as the stored-item reader takes them.
INT ReadItem(SettingContext* ctx, ItemRecord* record, const WCHAR* path, const WCHAR* section,
             const char* body, DWORD* offset) {
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    if (!StgIsBitType(type) && !StgIsIntegerType(type)) {
        return CfgReadItemFromIni(ctx, record, path, body, offset) ? kCfgItemRead : kCfgItemMissing;
    }
    WCHAR text[kCfgNumberChars] = {};
    const DWORD n =
        body != nullptr
            ? CfgIniImageGetString(record->iniKey, u"", text, kCfgNumberChars, body, offset)
            : CfgReadIniString(section, record->iniKey, u"", text, kCfgNumberChars, path);
    text[kCfgNumberChars - 1] = 0;
    LONG_PTR raw = 0;
    if (n == 0 || text[0] == 0 || !CfgParseItemNumber(type, StgDescriptorSize(d), text, &raw)) {
        return kCfgItemMissing;
    }
    if (!FitsItemWidth(type, text)) {
        return kCfgItemOutOfRange;
    }
    StgWriteRaw(ctx, record, raw);
    return kCfgItemRead;
}

// The record's ini section and key point at the transfer's for one item.
class KeySwap {
  public:
    KeySwap(ItemRecord* record, const WCHAR* section, const WCHAR* key)
        : record_(record), section_(record->iniSection), key_(record->iniKey) {
        record->iniSection = section;
        record->iniKey = key;
    }
    ~KeySwap() {
        record_->iniSection = section_;
        record_->iniKey = key_;
    }
    KeySwap(const KeySwap&) = delete;
    KeySwap& operator=(const KeySwap&) = delete;

  private:
    ItemRecord* record_;
    const WCHAR* section_;
    const WCHAR* key_;
};

// Rules 2 to 6 of the selection: the record at the walk's index.
bool SelectedByGroup(const ItemRecord* record, DWORD mode) {
    const DWORD id = static_cast<DWORD>(record->id);
    if ((mode & kCfgSfPreset) != 0 && !HasMark(record, kItemGroupPreset)) {
        if ((mode & kCfgSfRead) != 0 ||
            ((mode & kCfgSfPresetOnly) != 0 && (mode & kCfgSfWrite) != 0) ||
            (mode & kCfgSfLanguageSection) != 0) {
            return false;
        }
    }
    if ((mode & kCfgSfQuality) != 0 && !HasMark(record, kItemGroupQuality)) {
        return false;
    }
    if ((mode & kCfgSfStamp) != 0) {
        if (!HasMark(record, kItemGroupStamp)) {
            return false;
        }
    } else if ((mode & kCfgSfWrite) != 0 && InRange(id, 1022, 1032)) {
        return false; // the watermark tile items
    }
    if ((mode & kCfgSfDefaults) != 0 && !CfgIsNotDevmodeHeaderItem(id)) {
        return false;
    }
    return true;
}

// Rules 9 to 17 (the item-id rules), and no secret in any file written.
bool SelectedByRules(const ItemRecord* record, DWORD mode) {
    const DWORD id = static_cast<DWORD>(record->id);
    if ((mode & kCfgSfArea3) != 0 && StgDescriptorArea(StgItemDescriptor(record)) != 3) {
        return false;
    }
    if ((mode & kCfgSfDeviceItems) != 0 && !CfgIsStoredDeviceItem(id) &&
        !CfgIsCustomMediaItemSaved(id)) {
        return false;
    }
    // The device items of a file in a folder every user may write carry no
    // administrator lock.
    if ((mode & kCfgSfDeviceItems) != 0 && CfgIsLockDeviceItem(id)) {
        return false;
    }
    if (mode == kCfgSfRead && (!CfgIsPlainLoadItem(id) || !CfgIsNotNotifySupportItem(id))) {
        return false;
    }
    if ((mode & kCfgSfZsdSection) != 0 && !HasMark(record, kItemGroupPreset)) {
        return false;
    }
    if (!CfgIsNotAuthenticationItem(id)) {
        return false;
    }
    if ((mode & kCfgSfDefaults) != 0 && !CfgIsNotNotifyItem(id)) {
        return false;
    }
    if (!CfgIsNotLockInfoItem(id)) {
        return false;
    }
    if (mode == kCfgSfWrite && !CfgIsPlainSaveItem(id)) {
        return false;
    }
    if ((mode & kCfgSfWrite) != 0 && !IsRead(mode) && !CfgIsNotSecretItem(id)) {
        return false;
    }
    return record->side != nullptr && record->side->name != nullptr && record->side->name[0] != 0;
}

// Rules 8 to 17: the feature modules may drop an item first.
bool SelectedByItem(SettingContext* ctx, ItemRecord* record, DWORD mode) {
    if (record->id == 0) {
        return false;
    }
    FmItemSelectEvent event{record, 0};
    StgRaiseModuleEvent(ctx, kFmEventItemSelect, &event);
    if (event.drop == 1) {
        return false;
    }
    return SelectedByRules(record, mode);
}

// Whether a file of this kind carries the item's key: a save of the same
// mode writes it.  A read that finds no such key found a file cut short
// or of an older kind; items the save leaves out were never there.
bool CarriedByFile(const ItemRecord* record, DWORD readMode) {
    const DWORD writeMode = (readMode & ~kCfgSfRead) | kCfgSfWrite;
    return SelectedByGroup(record, writeMode) && SelectedByRules(record, writeMode);
}

// Whether the section lacks the key (an empty value is the file's own).
bool KeyAbsent(const WCHAR* path, const WCHAR* section, const char* body, const WCHAR* key) {
    constexpr const WCHAR* kAbsent = u"\x1";
    WCHAR text[4] = {};
    DWORD offset = 0;
    if (body != nullptr) {
        CfgIniImageGetString(key, kAbsent, text, 4, body, &offset);
    } else {
        CfgReadIniString(section, key, kAbsent, text, 4, path);
    }
    return text[0] == kAbsent[0] && text[1] == 0;
}

// The record that takes part at index i of the walk, or null; *end is set
// when the walk is over.
ItemRecord* SelectAt(SettingContext* ctx, DWORD i, DWORD mode, bool* end) {
    if (i >= kSkipFirstIndex && i <= kSkipLastIndex) {
        return nullptr;
    }
    ItemRecord* record = &ctx->items.first[i];
    if (!SelectedByGroup(record, mode)) {
        return nullptr;
    }
    if ((mode & (kCfgSfSourceFreeSize | kCfgSfFreeSize)) != 0) {
        if (i >= 5) {
            *end = true;
            return nullptr;
        }
        constexpr SettingItemRun kSourceSlot{SettingItem::wdmSrcFreeSizeName,
                                             SettingItem::wdmSrcFreeSizeOrient};
        constexpr SettingItemRun kSlot{SettingItem::wdmFreeSizeName,
                                       SettingItem::wdmFreeSizeOrient};
        const std::optional<SettingItem> item = SettingItemAt(
            (mode & kCfgSfSourceFreeSize) != 0 ? kSourceSlot : kSlot, static_cast<int>(i));
        record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record == nullptr) {
            return nullptr;
        }
    }
    return SelectedByItem(ctx, record, mode) ? record : nullptr;
}

DWORD RecordLimit(SettingContext* ctx, DWORD mode) {
    const DWORD limit = (mode & kCfgSfDeviceItems) != 0 ? kItemCount : kPlainRecordLimit;
    return limit < ctx->items.count ? limit : ctx->items.count;
}

// Transfer state freed on every way out.
struct TransferBuffers {
    char* image = nullptr;
    char* buffer = nullptr;
    ~TransferBuffers() {
        if (image != nullptr) {
            CfgFreeIniImage(image);
        }
        GlobalFree(buffer);
    }
};

} // namespace

// --- Predicates -----------------------------------------------------------------

// The sets of items each selection names are data (settings/data/item_sets.tsv).
BOOL CfgIsNotDevmodeHeaderItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::DevmodeHeader, id);
}

BOOL CfgIsPlainLoadItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::LoadSkipped, id);
}

BOOL CfgIsNotAuthenticationItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::Authentication, id);
}

BOOL CfgIsNotNotifySupportItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::NotifySupport, id);
}

BOOL CfgIsNotNotifyItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::Notify, id);
}

BOOL CfgIsNotLockInfoItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::LockInfo, id);
}

BOOL CfgIsPlainSaveItem(DWORD id) {
    return id != 0 && !ItemInSet(ItemSet::SaveSkipped, id);
}

BOOL CfgIsLockDeviceItem(DWORD id) {
    return ItemInSet(ItemSet::LockDevice, id);
}

BOOL CfgIsNotSecretItem(DWORD id) {
    // The items marked secret in the item table (settings/data/items.tsv):
    // the job and stored passwords, the saved-print passwords and the
    // authentication password and key items.
    if (id == 0) {
        return FALSE;
    }
    const ItemRecordStatic* row = StgFindItemRow(id);
    return row != nullptr && (row->flags & kItemSecret) != 0 ? FALSE : TRUE;
}

void CfgSetTransferObserver(CfgTransferObserver observer, void* user) {
    tObserver = observer;
    tObserverUser = user;
}

// --- Header ----------------------------------------------------------------------

BOOL CfgIsSameVersionSeries(WORD first, WORD second) {
    return first / 100 == second / 100 ? TRUE : FALSE;
}

BOOL CfgWriteSettingsFileHeader(const WCHAR* path, char* buffer, SettingContext* ctx,
                                const WCHAR* section, DWORD* bufferLength, BOOL versionOnly) {
    struct Key {
        const WCHAR* name;
        long long value;
    };
    const Key keys[] = {
        {kCfgZstVersionKey, ModelNumber(ctx, kModelSlotSettingsFileVersion)},
        {kCfgZstMachineKey, ModelNumber(ctx, kModelSlotModelCode)},
        {kCfgZstLanguageKey, static_cast<WORD>(StgGetItem(ctx, kLanguageItem))},
        {kCfgZstOsKindKey, static_cast<BYTE>(StgGetItem(ctx, SettingItem::ZPD_zdmOSKind))},
    };
    BOOL result = FALSE;
    for (const Key& key : keys) {
        const std::u16string value = StgDecimalText(key.value);
        result = buffer != nullptr
                     ? CfgIniBufferAddKey(bufferLength, key.name, value.c_str(), buffer)
                     : CfgWriteIniString(section, key.name, value.c_str(), path);
        if (versionOnly) {
            break;
        }
    }
    return result;
}

namespace {

// Room for the section names of a settings file, and for a header value.
constexpr DWORD kSectionNamesChars = 4096;
constexpr DWORD kHeaderValueChars = 64;
constexpr DWORD kVersionsInSeries = 100;
constexpr const WCHAR* kHeaderKeys[] = {kCfgZstVersionKey, kCfgZstMachineKey, kCfgZstLanguageKey};

std::u16string SectionHeader(const WCHAR* path, const WCHAR* section, bool* any) {
    std::u16string out;
    for (const WCHAR* key : kHeaderKeys) {
        WCHAR value[kHeaderValueChars] = {};
        const DWORD got = CfgReadIniString(section, key, u"", value, kHeaderValueChars, path);
        *any = *any || got != 0;
        out += (out.empty() ? u"" : u", ") + std::u16string(key) + u" " +
               (got != 0 ? std::u16string(value) : u"(none)");
    }
    return out;
}

// "[A] header; [B] header", as a message shows the stamps.
std::u16string StampsText(const std::vector<CfgSectionStamp>& stamps) {
    std::u16string out;
    for (const CfgSectionStamp& s : stamps)
        out += (out.empty() ? u"[" : u"; [") + s.section + u"] " + s.header;
    return out;
}

} // namespace

std::vector<CfgSectionStamp> CfgSettingsFileStamps(const WCHAR* path, const WCHAR* section,
                                                   bool* own) {
    std::vector<WCHAR> names(kSectionNamesChars, 0);
    const DWORD got = GetPrivateProfileSectionNamesW(names.data(), kSectionNamesChars, path);
    std::vector<std::u16string> sections;
    for (DWORD at = 0; at < got && names[at] != 0;) {
        sections.emplace_back(names.data() + at);
        at += static_cast<DWORD>(sections.back().size()) + 1;
    }
    const std::u16string wanted = section != nullptr ? section : u"";
    *own =
        sections.empty() || std::find(sections.begin(), sections.end(), wanted) != sections.end();
    bool any = false;
    if (*own)
        return {{wanted, SectionHeader(path, wanted.c_str(), &any)}};
    std::vector<CfgSectionStamp> all;
    std::vector<CfgSectionStamp> stamped;
    for (const std::u16string& name : sections) {
        bool stampedHere = false;
        all.push_back({name, SectionHeader(path, name.c_str(), &stampedHere)});
        if (stampedHere)
            stamped.push_back(all.back());
    }
    return stamped.empty() ? all : stamped;
}

std::u16string CfgWantedStamp(SettingContext* ctx, BOOL sameSeries) {
    const DWORD version = ModelNumber(ctx, kModelSlotSettingsFileVersion);
    const DWORD series = version / kVersionsInSeries * kVersionsInSeries;
    return std::u16string(kCfgZstVersionKey) + u" " +
           (sameSeries
                ? StgDecimalText(series) + u"-" + StgDecimalText(series + kVersionsInSeries - 1)
                : StgDecimalText(version)) +
           u", " + kCfgZstMachineKey + u" " +
           StgDecimalText(ModelNumber(ctx, kModelSlotModelCode)) + u", " + kCfgZstLanguageKey +
           u" " + StgDecimalText(static_cast<WORD>(StgGetItem(ctx, kLanguageItem)));
}

BOOL CfgCheckSettingsFileHeader(const WCHAR* path, const WCHAR* section, DWORD mode, BOOL warn,
                                SettingContext* ctx, const char* body, char* buffer,
                                DWORD* bufferLength, BOOL sameSeries) {
    const bool read = IsRead(mode);
    const DWORD version = ModelNumber(ctx, kModelSlotSettingsFileVersion);
    const DWORD devmodeVersion = ModelNumber(ctx, kModelSlotDevmodeVersion);
    DWORD offset = 0;
    auto readInt = [&](const WCHAR* key) -> INT {
        if (body != nullptr) {
            return CfgIniImageGetInt(key, kMissingNumber, body, &offset);
        }
        return static_cast<INT>(CfgReadIniInt(section, key, kMissingNumber, path));
    };
    auto convert = [&](INT fileVersion) {
        if (fileVersion >= 300 && devmodeVersion >= 300 &&
            StgCompareVersionNumbers(static_cast<DWORD>(fileVersion), devmodeVersion) == 1) {
            StgRunConvertSteps(static_cast<DWORD>(fileVersion), devmodeVersion, ctx);
        }
    };
    if ((mode & (kCfgSfStamp | kCfgSfFreeSize)) != 0) {
        if (!read) {
            CfgWriteSettingsFileHeader(path, buffer, ctx, section, bufferLength, TRUE);
        } else if ((mode & kCfgSfLanguageSection) == 0) {
            const INT fileVersion = readInt(kCfgZstVersionKey);
            if (fileVersion != kMissingNumber) {
                convert(fileVersion);
            }
        }
        return TRUE;
    }
    if ((mode & (kCfgSfSourceFreeSize | kCfgSfDefaults)) != 0) {
        return TRUE;
    }
    if (!read) {
        CfgWriteSettingsFileHeader(path, buffer, ctx, section, bufferLength, FALSE);
        return TRUE;
    }
    if ((mode & kCfgSfLanguageSection) != 0) {
        return TRUE;
    }
    // The keys are read in the order they are written.
    const INT fileVersion = readInt(kCfgZstVersionKey);
    const INT machine = readInt(kCfgZstMachineKey);
    const INT language = readInt(kCfgZstLanguageKey);
    const bool versionOk = sameSeries ? CfgIsSameVersionSeries(static_cast<WORD>(fileVersion),
                                                               static_cast<WORD>(version)) != 0
                                      : static_cast<DWORD>(fileVersion) == version;
    // A preset or a quality holds settings, not texts of the sheet's
    // language: the printer's presets and qualities serve every user of it,
    // whatever language the sheet that wrote them (or the user reading them)
    // speaks.  (Refused, a quality file would be rebuilt from the driver's
    // copy, and the next save would put that over what its users stored.)
    // The key must be there all the same, as every such file has it.
    const bool languageOk =
        (mode & (kCfgSfPreset | kCfgSfQuality)) != 0 ||
        static_cast<WORD>(language) == static_cast<WORD>(StgGetItem(ctx, kLanguageItem));
    const bool accepted = fileVersion != kMissingNumber && machine != kMissingNumber &&
                          language != kMissingNumber &&
                          static_cast<DWORD>(machine) == ModelNumber(ctx, kModelSlotModelCode) &&
                          languageOk && versionOk;
    if (!accepted) {
        if (warn && (mode & kCfgSfQuality) == 0) {
            // What the file holds against what this printer reads, so that
            // the user sees which driver, model or language wrote it.
            bool own = false;
            const std::u16string held = StampsText(CfgSettingsFileStamps(path, section, &own));
            const std::u16string wanted =
                StampsText({{section != nullptr ? section : u"", CfgWantedStamp(ctx, sameSeries)}});
            const WCHAR* texts[] = {held.c_str(), wanted.c_str()};
            StgShowWarningWithTexts(ctx, nullptr, TextId::SettingsFileForeign, texts,
                                    static_cast<WORD>(std::size(texts)));
        }
        return FALSE;
    }
    convert(fileVersion);
    return TRUE;
}

// --- Administrator locks ------------------------------------------------------------

BOOL CfgIsLockedItemKept(SettingContext* ctx, const WCHAR* path, const WCHAR* section,
                         const WCHAR* itemName, SettingItem item) {
    WCHAR value[kLockValueChars] = {};
    if (CfgReadIniString(section, itemName, u"", value, kLockValueChars, path) == 0 ||
        value[0] == 0) {
        return FALSE;
    }
    const auto fileValue = static_cast<int32_t>(LeadingLongNumber(value));
    if (item == SettingItem::zdmNUPPOSTKind &&
        StgGetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll) != 0) {
        return fileValue >= 1 && fileValue <= 4 ? TRUE : FALSE;
    }
    return fileValue == static_cast<int32_t>(StgGetItem(ctx, item)) ? TRUE : FALSE;
}

BOOL CfgCheckLockedItems(SettingContext* ctx, const WCHAR* path, const WCHAR* section, DWORD) {
    for (const LockedSetting& row : StgSettingsFileLocks()) {
        if (StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        const WCHAR* name = StgGetItemName(ctx, row.item);
        if (name == nullptr || !CfgIsLockedItemKept(ctx, path, section, name, row.item)) {
            Observe(section, StgFindItem(ctx, row.item), kCfgItemLocked);
            StgShowWarningWithText(ctx, nullptr, TextId::SettingsFileLockedDiffer, path);
            return FALSE;
        }
    }
    return TRUE;
}

// --- Transfer -------------------------------------------------------------------------

BOOL CfgTransferSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx,
                             DWORD* lackingKeys) {
    if (lackingKeys != nullptr) {
        *lackingKeys = 0;
    }
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    StgSetFileLoadStatus(ctx, kCfgSfApplied);
    if (path == nullptr || path[0] == 0 || path[1] != u':') {
        return FALSE;
    }
    const bool read = IsRead(mode);
    if (!read && (mode & kCfgSfWrite) == 0) {
        return FALSE;
    }
    WCHAR section[kTransferSectionChars];
    ChooseSection(ctx, mode, section);

    TransferBuffers held;
    const char* body = nullptr;
    DWORD length = 0;
    if (read) {
        held.image = CfgOpenIniImage(path, FALSE);
        if (held.image == nullptr) {
            StgSetFileLoadStatus(ctx, kCfgSfUnreadable);
            return FALSE;
        }
        body = CfgIniImageFindSection(section, held.image);
        // A section that says it was cut short or changed is not read at all.
        const CfgSectionCheck check = CfgCheckSectionText(body);
        CfgNoteSectionCheck(check);
        if (CfgSectionDamaged(check)) {
            StgSetFileLoadStatus(ctx, kCfgSfUnreadable);
            return FALSE;
        }
    } else {
        held.buffer = static_cast<char*>(GlobalAlloc(GPTR, kCfgIniWriteBufferSize));
        if (held.buffer == nullptr || !CfgIniBufferAddSection(&length, section, held.buffer)) {
            return FALSE;
        }
    }
    const BOOL warn = (mode & kCfgSfNoWarning) == 0 ? TRUE : FALSE;
    const DWORD bodyStart = length;
    if (!CfgCheckSettingsFileHeader(path, section, mode, warn, ctx, body, held.buffer, &length,
                                    TRUE)) {
        StgSetFileLoadStatus(ctx, kCfgSfHeaderRefused);
        return TRUE;
    }
    if (mode == kCfgSfRead && StgHasAnyLock(ctx) &&
        !CfgCheckLockedItems(ctx, path, section, mode)) {
        StgSetFileLoadStatus(ctx, kCfgSfLockRefused);
        return FALSE;
    }

    const DWORD headerEnd = length;
    BOOL result = TRUE;
    DWORD offset = 0;
    const DWORD limit = RecordLimit(ctx, mode);
    for (DWORD i = 0; i < limit; ++i) {
        bool end = false;
        ItemRecord* record = SelectAt(ctx, i, mode, &end);
        if (end) {
            break;
        }
        if (record == nullptr) {
            continue;
        }
        const DWORD id = static_cast<DWORD>(record->id);
        KeySwap swap(record, section, record->side->name);
        if (read) {
            const INT outcome = ReadItem(ctx, record, path, section, body, &offset);
            if (outcome == kCfgItemRead) {
                record->flags = (record->flags & ~kItemChangeMark) | 1;
                ctx->work->settingsDirty = 1;
            } else {
                result = FALSE;
                if (lackingKeys != nullptr && outcome == kCfgItemMissing &&
                    CarriedByFile(record, mode) &&
                    KeyAbsent(path, section, body, record->side->name)) {
                    ++*lackingKeys;
                }
            }
            Observe(section, record, outcome);
            if (mode == kCfgSfRead && id == ItemId(SettingItem::zdmPresetNo)) {
                StgWriteRaw(ctx, record, 255);
            }
        } else if (!CfgWriteItemToIni(printer, ctx, record, path, held.buffer, &length)) {
            result = FALSE;
        }
    }

    if (!read) {
        if (mode == kCfgSfWrite) {
            CfgExportDeviceSettingsText(path, kCfgSfDefaults, ctx);
        }
        // A section that could not be built whole is not written: the old
        // file stays as it was.
        // A section with the whole header also carries its check line.
        if (result && (mode & kCfgSfShortHeaderModes) == 0) {
            result = CfgSealSectionText(held.buffer, kCfgIniWriteBufferSize, &length, bodyStart,
                                        headerEnd);
        }
        if (result) {
            WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
            result = CfgRewriteIniSection(ctx, path, section, held.buffer, length);
            if (!result && StgGetFileLoadStatus(ctx) == kCfgSfApplied) {
                const DWORD error = GetLastError();
                StgSetFileLoadStatus(
                    ctx, static_cast<INT>(error > kCfgSfLockRefused ? error : ERROR_WRITE_FAULT));
            }
        }
    }
    FmFileTransferEvent event{mode, path};
    StgRaiseModuleEvent(ctx, kFmEventFileTransferred, &event);
    return result;
}

// --- Device-item pass -------------------------------------------------------------------

BOOL CfgTransferDeviceItems(const WCHAR* path, DWORD mode, SettingContext* ctx, WORD first,
                            WORD last) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr || path[0] == 0 ||
        path[1] != u':') {
        return FALSE;
    }
    WCHAR section[kTransferSectionChars];
    ChooseSection(ctx, mode, section);
    // Only a plain save writes.  A plain load reads none of these: opening
    // a settings file never changes the printer's authentication settings
    // or its administrator locks.
    if (mode != kCfgSfWrite) {
        return TRUE;
    }
    BOOL result = TRUE;
    for (DWORD id = first; id <= last; ++id) {
        const bool auth = id == ItemId(SettingItem::zdmPrnFuncAuthenticationMode) ||
                          id == ItemId(SettingItem::zdmPrnFuncAuthenticationSecureMode);
        if (!auth && !CfgIsLockDeviceItem(id)) {
            continue;
        }
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        const WCHAR* name = item ? StgGetItemName(ctx, *item) : nullptr;
        if (record == nullptr || name == nullptr || name[0] == 0) {
            continue;
        }
        KeySwap swap(record, section, name);
        const LONG_PTR kept = StgReadRaw(ctx, record);
        if (id == ItemId(SettingItem::zdmLockInfoLockInfo)) {
            StgWriteRaw(ctx, record, StgHasAnyLock(ctx) ? 1 : 0);
        }
        if (!CfgWriteItemToIni(nullptr, ctx, record, path, nullptr, nullptr)) {
            result = FALSE;
        }
        if (id == ItemId(SettingItem::zdmLockInfoLockInfo)) {
            StgWriteRaw(ctx, record, kept);
        }
    }
    // The section's check comes to cover these keys too.
    if (result && !CfgSealWholeSection(ctx, path, section)) {
        result = FALSE;
    }
    return result;
}
