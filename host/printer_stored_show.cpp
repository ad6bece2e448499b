// The part of zelphost printer show that lists what a printer keeps outside
// its device mode: every stored item with where it is kept and its value,
// then the administrator locks.
#include "host/host.h"

#include "config/cfg_device_config.h"
#include "context/context_open.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

// The packed groups are shown under their group names, once.
const char* GroupOf(DWORD id) {
    // The ranges are inclusive and do not overlap, and an id outside them gives null.
    // PrintStoredItems subtracts the same first ids to get a bit number, so a range changed here
    // must change there too.
    if (id >= 10386 && id <= 10417) {
        return "zdmLockInfo";
    }
    if (id >= 10418 && id <= 10425) {
        return "zdmLock000InfoBit";
    }
    if (id >= 10426 && id <= 10433) {
        return "zdmLock001InfoBit";
    }
    return id >= 211 && id <= 226 ? "zdmAction" : nullptr;
}

} // namespace

// Works on a context of its own, opened and freed here, and reads the items through it without
// writing any.
void PrintStoredItems(HANDLE printer) {
    SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, kLoadFull, kKindGeneral);
    // A context can be open and still have no settings, so this path frees it too before giving
    // up.
    if (ctx == nullptr || ctx->settings == nullptr) {
        StgFreeContext(ctx, kCloseFreeNow);
        std::printf("stored items:     unavailable (the printer's settings cannot be opened)\n");
        return;
    }
    std::printf("stored items:\n");
    if (InstIsDeviceCacheValid(ctx))
        std::printf("  (a device query's answer waits in the device cache: the device items "
                    "below show it until an administrator stores it in the printer data)\n");
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord* r = &ctx->items.first[i];
        const auto id = static_cast<DWORD>(r->id);
        const DWORD area = StgDescriptorArea(StgItemDescriptor(r));
        // Printer data counts only for items of area 2, while a driver ini item may be of any area
        // but 0. An item that is neither is skipped below.
        const bool printerData = area == 2 && r->persistence == kPersistPrinterData;
        const bool ini = area != 0 && r->persistence == kPersistDriverIni;
        // The key test also protects the conversion of iniKey in the print below.
        if (r->iniKey == nullptr || (!printerData && !ini)) {
            continue;
        }
        const char* group = GroupOf(id);
        // The bit number is the id less the first id of its group: 10430 - 10426 prints as
        // "zdmLock001InfoBit bit 4". The two higher lock ranges are tested first, so the bare test
        // against 10386 can only meet the first lock group. The temporary strings live until the
        // call ends, which keeps their c_str() pointers valid.
        std::printf("  %-34s %-12s %-24s %s\n", r->side != nullptr ? U(r->side->name).c_str() : "",
                    printerData ? "printer data" : "driver ini",
                    group != nullptr ? (std::string(group) + " bit " +
                                        std::to_string(id - (id >= 10418 && id <= 10425   ? 10418
                                                             : id >= 10426 && id <= 10433 ? 10426
                                                             : id >= 10386                ? 10386
                                                                                          : 211)))
                                           .c_str()
                                     : ("\"" + U(r->iniKey) + "\"").c_str(),
                    ItemValueText(ctx, r).c_str());
    }
    // The locks are read through the same context, so this has to come before it is freed.
    PrintLocks(ctx);
    StgFreeContext(ctx, kCloseFreeNow);
}

} // namespace zelp::host
