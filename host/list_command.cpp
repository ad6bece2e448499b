// zelphost stamp list NAME and zelphost custom-size list NAME: the stored
// watermark stamps and custom paper sizes of a printer as the interface
// reads them from the driver ini.
#include "host/host.h"
#include "host/text_table.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_stamp_list.h"
#include "settings/custom_size_limits.h"
#include "settings/item_access.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zelp::host {
namespace {

// Runs fn on the printer's settings and leaves them as they were.
int WithListedSettings(const std::string& printer, void (*fn)(SettingContext*)) {
    return WithPrinterSettings(printer, [fn](SettingContext* ctx, HANDLE) -> int {
        FmPushSettingsHistory(ctx);
        fn(ctx);
        FmPopSettingsHistory(ctx, 1);
        return kExitOk;
    });
}

std::string Value(SettingContext* ctx, SettingItem item) {
    const ItemRecord* record = StgFindItem(ctx, item);
    const WCHAR* name = StgGetItemName(ctx, item);
    return (name != nullptr ? U(name) : "#" + std::to_string(ItemId(item))) + "=" +
           (record != nullptr ? ItemValueText(ctx, record) : "-");
}

// Watermark kind, name and text, image name and image, font.
constexpr SettingItem kStampShown[] = {SettingItem::zdmWmKind,  SettingItem::wdmWmCharName,
                                       SettingItem::wdmWmChar,  SettingItem::wdmWmImageName,
                                       SettingItem::wdmWmImage, SettingItem::wdmWmFont};

int StampListRun(const HostArgs& args) {
    return WithListedSettings(args.operands[0], [](SettingContext* ctx) {
        const INT count = CfgGetStampCount(ctx);
        std::printf("%d stamp%s\n", count, count == 1 ? "" : "s");
        for (INT i = 0; i < count; ++i) {
            CfgLoadStamp(ctx, i);
            std::string line;
            for (const SettingItem item : kStampShown) {
                line += "  " + Value(ctx, item);
            }
            std::printf("%2d%s\n", i, line.c_str());
        }
    });
}

int CustomSizeListRun(const HostArgs& args) {
    return WithListedSettings(args.operands[0], [](SettingContext* ctx) {
        StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
        CfgReloadFreeSizes(ctx);
        // A name takes 32 bytes of the code page: as many columns at most,
        // and its quotes.
        constexpr std::size_t kNameColumns = 34;
        std::printf("slot paper  %s  width x length (mm)  tray  orientation\n",
                    PadToWidth("name", kNameColumns).c_str());
        for (DWORD n = 0; n < CfgGetFreeSizeSlotCount(ctx); ++n) {
            const FreeSizeSlot* slot = StgGetFreeSizeSlotRecord(ctx, n);
            const double width = slot->width * 25.4 / 1200.0;
            const double length = slot->length * 25.4 / 1200.0;
            // The name is kept in the machine's code page.
            const std::string name(slot->userName, strnlen(slot->userName, sizeof slot->userName));
            WCHAR wide[sizeof slot->userName + 1] = {};
            StgAnsiToWide(wide, name.c_str(), static_cast<INT>(sizeof wide / sizeof wide[0]));
            // Padded by the columns a terminal gives it, not by bytes.
            std::printf("%4u  %4u  %s  %6.1f x %6.1f       %4d  %d\n", n,
                        StgGetFreeSizePaperCode(n, CfgGetFreeSizePaperCount(ctx)),
                        PadToWidth("\"" + U(wide) + "\"", kNameColumns).c_str(), width, length,
                        slot->tray, slot->orientation);
        }
    });
}

} // namespace

const HostVerb kStampListVerb = {
    "stamp list",
    "NAME",
    1,
    1,
    {},
    "list a printer's stored watermark stamps",
    "Lists the watermark stamps stored for printer NAME in its interface\n"
    "language: number, kind, name, text, image and font of each.",
    StampListRun};

const HostVerb kCustomSizeListVerb = {
    "custom-size list",
    "NAME",
    1,
    1,
    {},
    "list a printer's ten custom paper sizes",
    "Lists the ten custom paper sizes of printer NAME as its paper lists\n"
    "take them: slot, paper code, name, size in millimetres, tray and\n"
    "orientation.",
    CustomSizeListRun};

} // namespace zelp::host
