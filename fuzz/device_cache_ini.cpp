// Fuzz target: the device cache ini "KVBIDIFL.ini" of the printer work
// folder, which every user can write, as the device configuration load
// reads it.  The input, of any length from 0, is the whole file.  The load
// must never set a lock item, and every text item must end with a
// terminator.
#include "config/cfg_device_config.h"
#include "config/cfg_stored_items.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zelp::platform;

namespace {

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::SamplePrinterContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelp::fuzz::ItemContext* context = zelp::fuzz::SamplePrinterContext();
    if (context == nullptr) {
        return 0;
    }
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    WCHAR path[MAX_PATH + 1] = {};
    Check(CfgMakeDeviceCachePath(ctx, path, MAX_PATH + 1), "no cache path");
    zelp::fuzz::Plant(path, data, size);
    InstIsDeviceCacheValid(ctx);
    InstHasDeviceCacheEntry(ctx);
    InstHasCacheBidiExFlag(ctx);
    InstIsCacheBidiExFlagSet(ctx);
    InstIsBidiExFlagSet(ctx);
    InstLoadDeviceCache(ctx);

    for (const ItemRecord& r : c.records) {
        const auto id = static_cast<DWORD>(r.id);
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD type = StgDescriptorType(d);
        const DWORD itemSize = StgDescriptorSize(d);
        if (CfgIsAdminLockItem(id)) {
            Check(StgReadRaw(ctx, &r) == 0, "a lock item changed");
        }
        if (StgDescriptorArea(d) == 2 && itemSize != 0 && StgIsAnsiType(type)) {
            const BYTE* p = StgItemStorage(ctx, &r);
            Check(p != nullptr && p[itemSize - 1] == 0, "text without terminator");
        }
    }
    return 0;
}
