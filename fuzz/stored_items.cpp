// Fuzz target: printer data of a printer as the spooler hands it back to
// the stored-item reads.  The first byte picks the value name (a stored
// item's key, a packed lock group, a locked value, "LockDefaultData"); the
// rest, of any length from 0, is stored under it as REG_BINARY.  Then the
// stored items of area 2 are read as a context open reads them, the locks
// applied, and the locked defaults, lock bytes and authentication mode read.
// Every text item must end with a terminator and the lock-default copy must
// keep its area words.
#include "config/cfg_enables.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_stored_items.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zelp::platform;

namespace {

HANDLE gPrinter = nullptr;

const char16_t* const kNames[] = {
    u"LockDefaultData",
    u"Tray1",
    u"Other",
    u"DllUserCode",
    u"Tray1Paper",
    u"RAM",
    u"Logging",
    u"TakeOver",
    u"zdmLockInfo",
    u"zdmLock000InfoBit",
    u"zdmLock001InfoBit",
    u"LockTrayData",
    u"LockNUPTypeData",
    u"LockColorData",
    u"AuthenticationMode",
    u"LockResolutionBoth",
    u"ServerUse",
    u"CoverTray",
};

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPrinter = zelp::fuzz::SamplePrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || gPrinter == nullptr) {
        return 0;
    }
    std::u16string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    ++data;
    --size;
    std::vector<BYTE> value(data, data + size);
    SetPrinterDataW(gPrinter, name.data(), REG_BINARY, value.empty() ? nullptr : value.data(),
                    static_cast<DWORD>(value.size()));

    static auto* context = new zelp::fuzz::ItemContext(gPrinter);
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    CfgReadStoredItems(gPrinter, ctx, 2, kStoredReadNormal, nullptr);
    CfgReadLockDefaultData(gPrinter, ctx);
    CfgApplyAdminLocks(gPrinter, ctx);
    BYTE bits = 0;
    CfgReadLockInfoBits(gPrinter, &bits, SettingItem::zdmLock000InfoBitDefault);
    CfgReadLockInfoBits(gPrinter, &bits, SettingItem::zdmLock001InfoBitColor);
    DWORD mode = 0;
    CfgReadAuthenticationMode(gPrinter, &mode);

    for (const ItemRecord& r : c.records) {
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD type = StgDescriptorType(d);
        const DWORD itemSize = StgDescriptorSize(d);
        if (StgDescriptorArea(d) != 2 || r.iniKey == nullptr || itemSize == 0 ||
            !(StgIsAnsiType(type) || StgIsWideType(type))) {
            continue;
        }
        const BYTE* p = StgItemStorage(ctx, &r);
        Check(p != nullptr, "no storage");
        Check(p[itemSize - 1] == 0, "text without terminator");
    }
    Check(StgReadU16(c.lockDefault.bytes + kArea2OffsetWord) == kArea2Start &&
              StgReadU16(c.lockDefault.bytes + kArea3OffsetWord) == kArea3Start,
          "lock-default copy lost its area words");
    Check(StgReadU16(c.block.bytes + kArea2OffsetWord) == kArea2Start,
          "settings block lost its area words");
    DeletePrinterDataW(gPrinter, name.data());
    return 0;
}
