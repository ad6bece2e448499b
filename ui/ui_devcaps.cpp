// Device capabilities: constants of the model from the context template,
// answers from the printer's stored data, and the lists of a context of the
// capability kind, which is parked in the capability cache between calls.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_sort_caps.h"
#include "context/context_open.h"
#include "description/command_table.h"
#include "install/inst_batch.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "modules/option_list.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "settings/context_template.h"
#include "settings/custom_size_limits.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "settings/text_convert.h"
#include "ui/ui_entry.h"
#include "uicommon/ui_device_caps.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kAnswerNone = static_cast<DWORD>(-1);
constexpr DWORD kTraySlots = 32;
constexpr DWORD kLockBitDuplex = 0x20;
constexpr DWORD kLockBitNupLocked = 0x08;
constexpr DWORD kLockBitNupFree = 0x10;
constexpr DWORD kModelSlotVersion = 0;
constexpr DWORD kModelSlotDriver = 1;
// The largest copy count: the model's dmCopies maximum.
constexpr DWORD kModelSlotCopies = 32;
constexpr char kPersonality[] = "ZELP";

// The N-up kinds and their pages per sheet.
struct NupRecord {
    DWORD kind;
    DWORD pages;
};
constexpr NupRecord kNupTable[] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

DWORD Answer(INT value) {
    return static_cast<DWORD>(value);
}

BYTE LockByte(HANDLE printer, SettingItem item) {
    BYTE bits = 0;
    if (!CfgReadLockInfoBits(printer, &bits, item)) {
        bits = 0;
    }
    return bits;
}

} // namespace

INT UiReadStoredDevMode(HANDLE printer, BYTE* buffer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (info == nullptr) {
        return 0;
    }
    INT copied = 0;
    if (info->pDevMode != nullptr) {
        const std::size_t bytes =
            std::min<std::size_t>(UiCallerBytes(info->pDevMode), StgDevmodeSize);
        if (bytes >= offsetof(DEVMODEW, dmFields)) {
            std::memset(buffer, 0, StgDevmodeSize);
            std::memcpy(buffer, info->pDevMode, bytes);
            copied = 1;
        }
    }
    GlobalFree(info);
    return copied;
}

INT UiGetDuplexCapability(HANDLE printer) {
    DWORD type = 0, needed = 0, value = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"Duplex"), &type,
                        reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) != ERROR_SUCCESS ||
        needed != sizeof value) {
        return -1;
    }
    if (value != 0) {
        return 1;
    }
    return (LockByte(printer, SettingItem::zdmLock000InfoBitDefault) & kLockBitDuplex) != 0 ? 1 : 0;
}

INT UiGetColorDeviceCapability(HANDLE printer) {
    auto stored = std::make_unique<BYTE[]>(StgDevmodeSize);
    if (!UiReadStoredDevMode(printer, stored.get())) {
        return -1;
    }
    return StgIsColorDevice(LockByte(printer, SettingItem::zdmLock001InfoBitColor), stored.get())
               ? 1
               : 0;
}

INT UiGetTrueTypeCapability(SettingContext* ctx) {
    return (StgGetItem(ctx, SettingItem::zdmFrontFunc) & 1) != 0 ? DCTT_BITMAP | DCTT_SUBDEV
                                                                 : DCTT_BITMAP;
}

INT UiGetCollateCapability(SettingContext* ctx) {
    return CfgIsSortAvailable(ctx) ? 1 : 0;
}

INT UiGetPersonality(WCHAR* output) {
    if (output != nullptr) {
        std::memset(output, 0, kUiPersonalityChars * sizeof(WCHAR));
        StgAnsiToWide(output, kPersonality, kUiPersonalityChars);
    }
    return 1;
}

INT UiGetPrintRatePpm(HANDLE printer) {
    auto ini = std::make_unique<WCHAR[]>(260);
    auto driver = std::make_unique<WCHAR[]>(260);
    ini[0] = driver[0] = 0;
    if (CfgGetModelIniPathByHandle(printer, ini.get(), 260) == nullptr ||
        CfgGetDriverNameByHandle(printer, driver.get(), 260) == nullptr || driver[0] == 0) {
        return 0;
    }
    return static_cast<INT>(GetPrivateProfileIntW(driver.get(), u"PPM", 0, ini.get()));
}

INT UiGetStapleCapability(SettingContext* ctx) {
    return DscHasAllowedValues(ctx, ItemId(SettingItem::zdmStapleType)) ? 1 : 0;
}

INT UiListNupCapability(HANDLE printer, BYTE lockByte, DWORD* output) {
    if ((lockByte & kLockBitNupLocked) == 0 || (lockByte & kLockBitNupFree) != 0) {
        if (output != nullptr) {
            for (std::size_t i = 0; i < std::size(kNupTable); ++i) {
                output[i] = kNupTable[i].pages;
            }
        }
        return static_cast<INT>(std::size(kNupTable));
    }
    // N-up locked: the one-up entry and the stored kind's; the count is
    // what is written, for the size query too.
    auto stored = std::make_unique<BYTE[]>(StgDevmodeSize);
    if (!UiReadStoredDevMode(printer, stored.get())) {
        return 0;
    }
    const DWORD kind = stored[kNupPostKindOffset];
    INT count = 0;
    for (const NupRecord& record : kNupTable) {
        if (record.kind == 0 || record.kind == kind) {
            if (output != nullptr) {
                output[count] = record.pages;
            }
            ++count;
        }
    }
    return count;
}

INT UiListMediaReady(SettingContext* ctx, WCHAR* output) {
    struct Listed {
        DWORD paper;
        LONG_PTR option;
    };
    Listed listed[kTraySlots];
    INT count = 0;
    for (DWORD n = 0; n < kTraySlots; ++n) {
        const std::optional<SettingItem> present =
            FmPerTrayItem(kTrayPresentItems, static_cast<LONG>(n));
        const std::optional<SettingItem> paperItem =
            FmPerTrayItem(kTrayPaperItems, static_cast<LONG>(n));
        if (!present || !paperItem || (StgGetItem(ctx, *present) & 0xFFFF) == 0) {
            continue;
        }
        const DWORD paper = static_cast<DWORD>(StgGetItem(ctx, *paperItem) & 0xFFFF);
        if (paper == 0 || std::any_of(listed, listed + count,
                                      [&](const Listed& l) { return l.paper == paper; })) {
            continue;
        }
        listed[count++] = {paper, StgGetItemOption(ctx, *paperItem)};
    }
    if (output != nullptr) {
        bool reloaded = false;
        for (INT i = 0; i < count; ++i) {
            WCHAR* entry = output + static_cast<std::size_t>(i) * kUiPaperNameChars;
            std::memset(entry, 0, kUiPaperNameChars * sizeof(WCHAR));
            if (CfgIsFreeSizePaperCode(listed[i].paper)) {
                if (!reloaded) {
                    CfgReloadFreeSizes(ctx);
                    reloaded = true;
                }
                const FreeSizeSlot* slot =
                    StgGetFreeSizeSlotRecord(ctx, StgGetFreeSizeSlot(listed[i].paper));
                if (slot != nullptr) {
                    StgAnsiToWideN(entry, kUiPaperNameChars, slot->listName, sizeof slot->listName);
                }
            } else {
                UiLoadString(ctx, TextIdFromOption(listed[i].option), entry, kUiPaperNameChars,
                             TRUE);
            }
        }
    }
    return count;
}

INT UiQueryContextCapability(HANDLE printer, WORD index, void* output, const DEVMODEW* input) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    struct Freer {
        void* block;
        ~Freer() {
            if (block != nullptr) {
                GlobalFree(block);
            }
        }
    } freer{info};
    if (InstSyncInstallStateEx(printer, 0, info) != 1) {
        return -1;
    }
    SettingContext* ctx =
        StgOpenContextWithPrinterInfo(printer, printer, nullptr, kKindDeviceCaps, info);
    if (ctx == nullptr) {
        return -1;
    }
    INT answer = -1;
    bool usable = ctx->settings != nullptr && ctx->description != nullptr;
    if (usable && index != DC_TRUETYPE && index != DC_DATATYPE_PRODUCED) {
        usable = StgMergeDevmode(ctx, input, UiCallerBytes(input), kUiMergeDeviceCaps) != FALSE;
    }
    if (usable) {
        auto* words = static_cast<WORD*>(output);
        auto* numbers = static_cast<INT*>(output);
        auto* text = static_cast<WCHAR*>(output);
        switch (index) {
        case DC_FIELDS: {
            DWORD fields = 0;
            std::memcpy(&fields, ctx->settings->bytes + offsetof(DEVMODEW, dmFields),
                        sizeof fields);
            answer = static_cast<INT>(fields);
            break;
        }
        case DC_PAPERS:
            answer = StgGetPaperIds(ctx, words, ItemId(kCapsPaperItem));
            break;
        case DC_PAPERSIZE:
            answer = StgGetPaperSizes(ctx, numbers, ItemId(kCapsPaperItem));
            break;
        case DC_BINS:
            answer = StgGetBins(ctx, words, ItemId(kCapsSourceItem));
            break;
        case DC_BINNAMES:
            answer = StgGetBinNames(ctx, text, kUiBinNameChars, ItemId(kCapsSourceItem));
            break;
        case DC_ENUMRESOLUTIONS:
            answer = StgGetResolutions(ctx, numbers);
            break;
        case DC_TRUETYPE:
            answer = UiGetTrueTypeCapability(ctx);
            break;
        case DC_PAPERNAMES:
            answer = StgGetPaperNames(ctx, text, kUiPaperNameChars, ItemId(kCapsPaperItem));
            break;
        case DC_COLLATE:
            answer = UiGetCollateCapability(ctx);
            break;
        case DC_MEDIAREADY:
            answer = UiListMediaReady(ctx, text);
            break;
        case DC_STAPLE:
            answer = UiGetStapleCapability(ctx);
            break;
        default: // DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED
            answer = -1;
            break;
        }
    }
    StgFreeContext(ctx, kCloseDeviceCaps);
    return answer;
}

DWORD UiDeviceCapabilities(HANDLE printer, LPWSTR, WORD index, void* output,
                           const DEVMODEW* input) {
    SettingContext* model = nullptr;
    switch (index) {
    // From the context template: no printer access.
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
        return StgGetPaperExtent(StgGetContextTemplate(), static_cast<WORD*>(output), index);
    case DC_SIZE:
        return StgPublicDevmodeSize & 0xFFFF;
    case DC_EXTRA:
        return (StgDevmodeSize - StgPublicDevmodeSize) & 0xFFFF;
    case DC_VERSION:
        return StgCapsModelNumber(model, kModelSlotVersion);
    case DC_DRIVER:
        return StgCapsModelNumber(model, kModelSlotDriver);
    case DC_FILEDEPENDENCIES:
        return 0;
    case DC_ORIENTATION:
        return StgGetLandscapeAngle(StgGetContextTemplate());
    case DC_COPIES:
        return StgCapsModelNumber(model, kModelSlotCopies);
    case DC_MANUFACTURER:
    case DC_MODEL:
    case DC_PRINTERMEM:
        return kAnswerNone;
    case DC_PERSONALITY:
        return Answer(UiGetPersonality(static_cast<WCHAR*>(output)));
    case DC_PRINTRATEUNIT:
        return PRINTRATEUNIT_PPM;
    // From the printer's data.
    case DC_DUPLEX:
        return Answer(UiGetDuplexCapability(printer));
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM:
        return Answer(UiGetPrintRatePpm(printer));
    case DC_COLORDEVICE:
        return Answer(UiGetColorDeviceCapability(printer));
    case DC_NUP:
        return Answer(UiListNupCapability(printer,
                                          LockByte(printer, SettingItem::zdmLock000InfoBitDefault),
                                          static_cast<DWORD*>(output)));
    // From a context of the capability kind.
    case DC_FIELDS:
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_BINS:
    case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS:
    case DC_TRUETYPE:
    case DC_PAPERNAMES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_DATATYPE_PRODUCED:
    case DC_COLLATE:
    case DC_MEDIAREADY:
    case DC_STAPLE:
        return Answer(UiQueryContextCapability(printer, index, output, input));
    default: // 0 and above 33
        return kAnswerNone;
    }
}
