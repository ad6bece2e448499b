// Device-settings text: the device items moved by id range under their
// names between a context and one section of an ini file, the text export
// "KVSETEXP.txt" of the printer work folder that mirrors the device and
// preset items for other programs, and the device items of the default
// settings file named by the model ini.
#include "config/cfg_ini_image.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_slot.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"

#include <cstring>
#include <string>

namespace {

// Carries device items between the context and named sections of ini files, id by id. One range
// transfer does the work for both directions: it lends each record a section and key, then puts
// them back, and shields the font items and the lock item from lasting change. The device export
// first tries to gather the whole section in a buffer and falls back to writing key by key.
// Callers bracket their writes with the deferred-write calls, whose end delivers the result. The
// general settings text goes another way, through the settings-file transfer with the work
// folder's export path.
constexpr DWORD kTextKeyChars = 261;
constexpr SettingItemRun kFontItems{SettingItem::zdmFontTableNum, SettingItem::zdmOptionFont};
constexpr DWORD kFontItemCount = ItemRunLength(kFontItems);

// The stored bytes of the font-table items, kept across a range transfer
// (the reference items hold handles of heap blocks, which a file never
// changes).
class FontItemsKept {
  public:
    // Notes where each item is stored and copies its bytes. An item that has no storage or is
    // larger than its eight-byte place gets a null pointer, and Zero and the destructor then pass
    // over it.
    explicit FontItemsKept(SettingContext* ctx) {
        for (DWORD i = 0; i < kFontItemCount; ++i) {
            const ItemRecord* record =
                StgFindItem(ctx, *SettingItemAt(kFontItems, static_cast<int>(i)));
            storage_[i] = StgItemStorage(ctx, record);
            size_[i] = record != nullptr ? StgDescriptorSize(StgItemDescriptor(record)) : 0;
            if (storage_[i] == nullptr || size_[i] > sizeof kept_[i]) {
                storage_[i] = nullptr;
                continue;
            }
            std::memcpy(kept_[i], storage_[i], size_[i]);
        }
    }
    // Written as "0".
    void Zero() {
        for (DWORD i = 0; i < kFontItemCount; ++i) {
            if (storage_[i] != nullptr) {
                std::memset(storage_[i], 0, size_[i]);
            }
        }
    }
    // Puts the bytes back after a read as well as after a write, so whatever a file gave for these
    // items is dropped. The storage must not move while the object lives.
    ~FontItemsKept() {
        for (DWORD i = 0; i < kFontItemCount; ++i) {
            if (storage_[i] != nullptr) {
                std::memcpy(storage_[i], kept_[i], size_[i]);
            }
        }
    }
    FontItemsKept(const FontItemsKept&) = delete;
    FontItemsKept& operator=(const FontItemsKept&) = delete;

  private:
    BYTE* storage_[kFontItemCount] = {};
    DWORD size_[kFontItemCount] = {};
    BYTE kept_[kFontItemCount][8] = {};
};

void CopyName(WCHAR* out, const WCHAR* name) {
    out[0] = 0;
    if (name != nullptr) {
        const std::size_t n = std::char_traits<char16_t>::length(name);
        // A name that does not fit is left empty and not cut: 260 characters fit with their
        // terminator, 261 do not.
        if (n < kTextKeyChars) {
            std::char_traits<char16_t>::copy(out, name, n + 1);
        }
    }
}

} // namespace

namespace {

// The range transfer; a write goes into the buffer when one is given (and
// *fits turns false when a key does not fit), else straight to the file.
void TransferRange(const WCHAR* path, DWORD mode, SettingContext* ctx, const WCHAR* section,
                   WCHAR* keyBuffer, WORD first, WORD last, char* buffer, DWORD* length,
                   bool* fits) {
    const bool write = (mode & kCfgSfWrite) != 0;
    // Lives until the function returns, so the font items are restored only after the last id.
    FontItemsKept fonts(ctx);
    if (write) {
        fonts.Zero();
    }
    // The counter is wider than the bounds, so a last id of 65535 would still end the loop.
    for (DWORD id = first; id <= last; ++id) {
        if ((mode & kCfgSfDefaults) != 0 && id >= 10001 && id <= 10003) {
            continue;
        }
        // Secret items are held back from writes only; a read takes them when the file has them.
        if (write && !CfgIsNotSecretItem(id)) {
            continue;
        }
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        const WCHAR* name = item ? StgGetItemName(ctx, *item) : nullptr;
        // Numbers in the range that have no item, record or name are passed over.
        if (record == nullptr || name == nullptr || name[0] == 0) {
            continue;
        }
        CopyName(keyBuffer, name);
        const WCHAR* savedSection = record->iniSection;
        const WCHAR* savedKey = record->iniKey;
        // The record only borrows these pointers. The key buffer is filled anew for every id, so
        // the record's own pointers must return before the next one.
        record->iniSection = section;
        record->iniKey = keyBuffer;
        if (write) {
            BYTE kept[4] = {};
            // The file gets 1 or 0 for whether there is a lock at all, in place of the stored
            // value. The item's four bytes are saved first and put back after the write.
            BYTE* storage = id == ItemId(SettingItem::zdmLockInfoLockInfo)
                                ? StgItemStorage(ctx, record)
                                : nullptr;
            if (storage != nullptr) {
                std::memcpy(kept, storage, sizeof kept);
                StgWriteRaw(ctx, record, StgHasAnyLock(ctx) ? 1 : 0);
            }
            // A failure counts only with a buffer; for a direct write fits is a null pointer and
            // must not be touched. The loop goes on either way.
            if (!CfgWriteItemToIni(nullptr, ctx, record, path, buffer, length) &&
                buffer != nullptr) {
                *fits = false;
            }
            if (storage != nullptr) {
                std::memcpy(storage, kept, sizeof kept);
            }
        } else {
            CfgReadItemFromIni(ctx, record, path, nullptr, nullptr);
        }
        record->iniSection = savedSection;
        record->iniKey = savedKey;
    }
}

} // namespace

// The key buffer must hold 261 characters, since names are copied into it up to that size. The
// null buffer makes each write go straight to the file.
void CfgTransferItemRange(const WCHAR* path, DWORD mode, SettingContext* ctx, const WCHAR* section,
                          WCHAR* keyBuffer, WORD first, WORD last) {
    if (ctx == nullptr || ctx->settings == nullptr || section == nullptr || keyBuffer == nullptr) {
        return;
    }
    TransferRange(path, mode, ctx, section, keyBuffer, first, last, nullptr, nullptr, nullptr);
}

BOOL CfgTransferDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR key[kTextKeyChars] = {};
    WCHAR section[kTextKeyChars] = {};
    // Only a read of the defaults uses the language section; every write and any other read uses
    // the fixed device section.
    const bool languageRead = (mode & kCfgSfRead) != 0 && (mode & kCfgSfDefaults) != 0;
    CopyName(section, languageRead ? CfgGetLanguageSection(ctx) : kCfgPrnSection);
    if ((mode & kCfgSfWrite) != 0 && ctx->settings != nullptr && path != nullptr) {
        // The section is written whole in one rewrite when it fits the
        // buffer (nothing else is kept in it), else key by key; either way
        // the file is replaced once.
        zelp::platform::ProfileBeginDeferredWrites();
        char* buffer = static_cast<char*>(GlobalAlloc(GPTR, kCfgIniWriteBufferSize));
        DWORD length = 0;
        // A failed allocation makes fits false here, which leads to the writing key by key.
        bool fits = buffer != nullptr && CfgIniBufferAddSection(&length, section, buffer);
        if (fits) {
            TransferRange(path, mode, ctx, section, key, kItemSecondRunFirstId, kItemLastId, buffer,
                          &length, &fits);
            // Tray names lie in a range of their own and need a second pass. It can only turn fits
            // false, never back to true, so an overflow in the first pass is remembered.
            TransferRange(path, mode, ctx, section, key, kCfgFirstTrayNameItem,
                          kCfgLastTrayNameItem, buffer, &length, &fits);
        }
        const bool written = fits && CfgRewriteIniSection(ctx, path, section, buffer, length);
        GlobalFree(buffer);
        // An incomplete buffer never reaches the file; both ranges are written again from the
        // start, directly.
        if (!written) {
            CfgTransferItemRange(path, mode, ctx, section, key, kItemSecondRunFirstId, kItemLastId);
            CfgTransferItemRange(path, mode, ctx, section, key, kCfgFirstTrayNameItem,
                                 kCfgLastTrayNameItem);
        }
        return zelp::platform::ProfileEndDeferredWrites();
    }
    // Reads come here, and so do writes that lack settings or a path. Without settings the range
    // transfer returns at once, and the result is TRUE all the same.
    CfgTransferItemRange(path, mode, ctx, section, key, kItemSecondRunFirstId, kItemLastId);
    CfgTransferItemRange(path, mode, ctx, section, key, kCfgFirstTrayNameItem,
                         kCfgLastTrayNameItem);
    return TRUE;
}

BOOL CfgImportDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx) {
    // The flag is added and not combined by bits, so mode must not contain it yet.
    return CfgTransferDeviceSettingsText(path, mode + kCfgSfRead, ctx);
}

BOOL CfgExportDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx) {
    WCHAR exportPath[MAX_PATH] = {};
    // With the defaults flag the caller's path is ignored and the export file of the work folder
    // takes its place.
    if ((mode & kCfgSfDefaults) != 0) {
        CfgMakeWorkFolderPath(exportPath, MAX_PATH, kCfgSettingsExportFile, ctx);
        path = exportPath;
    }
    if (path == nullptr || path[0] == 0) {
        return TRUE; // nothing can be written without a path
    }
    return CfgTransferDeviceSettingsText(path, mode + kCfgSfWrite, ctx);
}

BOOL CfgExportDefaultDeviceSettings(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR file[MAX_PATH] = {};
    // A model ini that names no default file is no error; there is simply nothing to export.
    if (!CfgGetModelIniDefaultZst(file, ctx) || file[0] == 0) {
        return TRUE;
    }
    CfgMakeAbsoluteInDriverDir(file, MAX_PATH, ctx);
    // A name that is still without a drive after the expansion is skipped, so nothing is written
    // relative to the current directory.
    if (file[0] == 0 || file[1] != u':') {
        return TRUE;
    }
    WCHAR section[kTextKeyChars] = {};
    WCHAR key[kTextKeyChars] = {};
    CopyName(section, CfgGetLanguageSection(ctx));
    // The header and the items replace the default file once.
    zelp::platform::ProfileBeginDeferredWrites();
    // The header is written ahead of the items, into the same section and within the same deferred
    // write.
    CfgWriteSettingsFileHeader(file, nullptr, ctx, section, nullptr, FALSE);
    const DWORD mode = kCfgSfWrite | kCfgSfDefaults;
    // Starts at the font table. The defaults flag makes the transfer leave out ids 10001 to 10003.
    CfgTransferItemRange(file, mode, ctx, section, key, ItemId(SettingItem::zdmFontTableNum),
                         kItemLastId);
    CfgTransferItemRange(file, mode, ctx, section, key, kCfgFirstTrayNameItem,
                         kCfgLastTrayNameItem);
    return zelp::platform::ProfileEndDeferredWrites();
}

BOOL CfgWriteSettingsTextSection(HANDLE printer, const WCHAR*, DWORD mode, SettingContext* ctx) {
    WCHAR path[MAX_PATH] = {};
    // The caller's path is not used; the target is the export file in the work folder.
    CfgMakeWorkFolderPath(path, MAX_PATH, kCfgSettingsExportFile, ctx);
    return CfgTransferSettingsFile(printer, path, mode + kCfgSfZsdSection + kCfgSfWrite, ctx);
}

BOOL CfgSaveSettingsTextFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // A mode with any further bit keeps the section name that the slot holds now.
    if ((mode & ~(kCfgSfNoWarning | kCfgSfWrite)) != 0) {
        return CfgWriteSettingsTextSection(printer, path, mode, ctx);
    }
    // For a plain save the driver name stands in the slot and so names the section. The holder
    // gives the printer name back on return, after the write has finished.
    CfgSectionSlot slot(ctx, CfgGetDriverName(ctx));
    return CfgWriteSettingsTextSection(printer, path, mode, ctx);
}
