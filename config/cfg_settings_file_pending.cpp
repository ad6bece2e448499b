// Stand-in for the settings-file load and save: the items of a list group
// moved between the context and one section, under the global mutex, with
// the "ZstVersion" header (and the machine code for preset and quality
// files).  Goes when the settings-file engine lands.
#include "config/cfg_settings_file_pending.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/vocab_tables.h"

#include <memory>

namespace {

// Moves a group of items between the context's item table and one section of a settings file. The
// mode word picks the items and, for a load, the section; both directions walk the table through
// the same loop, which lends each record the section and key for the length of one call. A load
// reads from an image of the file and reports through the context's load status, while a save
// collects everything in a buffer and rewrites the section only when all of it went in. Both hold
// the global mutex while they work on the file.
constexpr DWORD kModelSlotFileVersion = 58;
constexpr DWORD kModelSlotMachine = 36;

DWORD ModelNumber(SettingContext* ctx, DWORD slot) {
    const ModelSlot* slots = StgModelSlots(ctx);
    // A context without model slots of its own is served from the template.
    if (slots == nullptr) {
        slots = StgGetModelTemplate();
    }
    return static_cast<DWORD>(slots[slot].number);
}

// Items never written to a file in the clear.
bool IsSecretItem(DWORD id) {
    return id == 207 || id == 208 || id == 610 || id == 682 || (id >= 1113 && id <= 1116);
}

bool Selected(const ItemRecord& r, DWORD mode) {
    const auto id = static_cast<DWORD>(r.id);
    // The free-size modes are settled by id alone, before the general exclusions and the group
    // flags. The order of the tests matters when a mode has several bits: the first match decides.
    if (mode & kCfgSfFreeSizeEntry) {
        return id >= 915 && id <= 919;
    }
    if (mode & kCfgSfSourceFreeSizeEntry) {
        return id >= 920 && id <= 924;
    }
    // These ids stay out of every remaining mode, even when their group flag is set: id 700, for
    // instance, is refused for a preset file. The secret items are left out of loads as well as
    // saves.
    if (id == 0 || id > 1248 || (id >= 697 && id <= 914) || IsSecretItem(id) ||
        (id >= 1201 && id <= 1216)) {
        return false;
    }
    if (mode & kCfgSfStampEntry) {
        return (r.flags & kItemGroupStamp) != 0;
    }
    if (mode & kCfgSfQualityFile) {
        return (r.flags & kItemGroupQuality) != 0;
    }
    if (mode & kCfgSfPresetFile) {
        return (r.flags & kItemGroupPreset) != 0;
    }
    // A mode without a group bit takes every item that passed the exclusions.
    return true;
}

// Only the load asks here; the save uses the printer name in every mode.
const WCHAR* SectionOf(SettingContext* ctx, DWORD mode) {
    if (mode & kCfgSfLanguageSection) {
        return CfgGetLanguageSection(ctx);
    }
    return ctx->work->printerName;
}

bool HeaderFits(SettingContext* ctx, const char* body, DWORD mode) {
    // These modes load without a look at the header, and the save writes no machine number for the
    // three entry modes.
    if (mode & (kCfgSfStampEntry | kCfgSfFreeSizeEntry | kCfgSfSourceFreeSizeEntry |
                kCfgSfLanguageSection)) {
        return true;
    }
    DWORD offset = 0;
    const INT version = CfgIniImageGetInt(u"ZstVersion", 0xFFFF, body, &offset);
    offset = 0;
    const INT machine = CfgIniImageGetInt(u"ZstMachine", 0xFFFF, body, &offset);
    // Versions need only agree in their hundreds, the machine number must be equal: 312 and 345
    // both give 3 and fit, 412 gives 4 and is refused.
    return version / 100 == static_cast<INT>(ModelNumber(ctx, kModelSlotFileVersion)) / 100 &&
           machine == static_cast<INT>(ModelNumber(ctx, kModelSlotMachine));
}

// Each selected record with the transfer's section and its name as key.
template <typename Fn>
bool ForEachItem(SettingContext* ctx, DWORD mode, const WCHAR* section, Fn fn) {
    bool ok = true;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* r = &ctx->items.first[i];
        const WCHAR* name = StgGetItemName(ctx, static_cast<DWORD>(r->id));
        if (!Selected(*r, mode) || name == nullptr || name[0] == 0) {
            continue;
        }
        // The lent pointers lead to a buffer of the caller that ends with its call, so the
        // record's own pointers must be put back before the next item, also after a failure.
        const WCHAR* keptSection = r->iniSection;
        const WCHAR* keptKey = r->iniKey;
        r->iniSection = section;
        r->iniKey = name;
        // The call stands before ok so that the remaining items are still transferred after one
        // has failed.
        ok = fn(r) && ok;
        r->iniSection = keptSection;
        r->iniKey = keptKey;
    }
    return ok;
}

} // namespace

BOOL CfgLoadSettingsFile(HANDLE, const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr || path[0] == 0 ||
        path[1] != u':') {
        return FALSE;
    }
    CfgGlobalMutexScope lock(ctx);
    StgSetFileLoadStatus(ctx, 0);
    char* image = CfgOpenIniImage(path, FALSE);
    if (image == nullptr) {
        StgSetFileLoadStatus(ctx, 2);
        return FALSE;
    }
    WCHAR section[kPrinterNameChars] = {};
    // The name is cleaned in a local copy, so the context's own name stays as it is.
    lstrcpynW(section, SectionOf(ctx, mode), kPrinterNameChars);
    CfgSanitizeSectionName(section);
    const char* body = CfgIniImageFindSection(section, image);
    // A missing section and an unsuitable header end alike: status 1, TRUE, and no item changed.
    if (body == nullptr || !HeaderFits(ctx, body, mode)) {
        CfgFreeIniImage(image);
        StgSetFileLoadStatus(ctx, 1);
        return TRUE;
    }
    DWORD position = 0;
    // The result of the loop is dropped, so an item that cannot be read does not fail the load.
    // The body lies within the image, which is therefore freed only after the last item.
    ForEachItem(ctx, mode, section, [&](ItemRecord* r) {
        return CfgReadItemFromIni(ctx, r, path, body, &position) != FALSE;
    });
    CfgFreeIniImage(image);
    return TRUE;
}

BOOL CfgSaveSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr || path[0] == 0 ||
        path[1] != u':') {
        return FALSE;
    }
    // Allocated before the mutex is taken; when memory is short the result is a null pointer and
    // not an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCfgIniWriteBufferSize]());
    if (!buffer) {
        return FALSE;
    }
    CfgGlobalMutexScope lock(ctx);
    WCHAR section[kPrinterNameChars] = {};
    lstrcpynW(section, ctx->work->printerName, kPrinterNameChars);
    CfgSanitizeSectionName(section);
    DWORD length = 0;
    bool ok = CfgIniBufferAddSection(&length, section, buffer.get()) != FALSE;
    WCHAR number[16] = {};
    auto addNumber = [&](const WCHAR* key, DWORD value) {
        CfgFormatItemNumber(kValueUInt32, value, number, 16);
        // After the first failure nothing more is added to the buffer.
        ok = ok && CfgIniBufferAddKey(&length, key, number, buffer.get());
    };
    if (!(mode & kCfgSfSourceFreeSizeEntry)) {
        addNumber(u"ZstVersion", ModelNumber(ctx, kModelSlotFileVersion));
    }
    if (!(mode & (kCfgSfStampEntry | kCfgSfFreeSizeEntry | kCfgSfSourceFreeSizeEntry))) {
        addNumber(u"ZstMachine", ModelNumber(ctx, kModelSlotMachine));
    }
    ok = ok && ForEachItem(ctx, mode, section, [&](ItemRecord* r) {
             return CfgWriteItemToIni(printer, ctx, r, path, buffer.get(), &length) != FALSE;
         });
    // Leaving here keeps the file untouched, because up to this point everything went into the
    // buffer only.
    if (!ok) {
        return FALSE;
    }
    return CfgRewriteIniSection(ctx, path, section, buffer.get(), length);
}

BOOL StgNotifySettingsLoaded(SettingContext* ctx) {
    FmRaiseModuleEvent(ctx, 11, nullptr);
    return TRUE;
}

WCHAR* CfgMakeAbsoluteInDriverDir(WCHAR* path, DWORD, SettingContext* ctx) {
    if (path == nullptr || ctx == nullptr || path[0] == 0 || path[1] == u':') {
        return path;
    }
    // Joined apart, since path is both the name read and the place of the result. If nothing was
    // joined, path keeps the name.
    WCHAR joined[MAX_PATH] = {};
    CfgMakeDriverDirPath(joined, MAX_PATH, path, ctx->printer);
    if (joined[0] != 0) {
        lstrcpynW(path, joined, MAX_PATH);
    }
    return path;
}
