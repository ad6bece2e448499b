// Fuzz target: a settings block and a device mode stored as printer data
// by any process, read back as the configuration store reads them: the
// block into a context and read item by item, the device mode into a
// buffer of this driver's size, identified and taken into a working copy.
#include "config/cfg_printer_data.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_table.h"
#include "settings/private_devmode.h"
#include "tests/settings/item_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void StoredBlocks(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    if (size != 0) {
        std::memcpy(bytes.get(), data, size);
    }
    std::u16string lock = u"LockDefaultData", devmode = u"FuzzDevmode";
    if (SetPrinterDataW(printer, lock.data(), REG_BINARY, bytes.get(), static_cast<DWORD>(size)) !=
            ERROR_SUCCESS ||
        SetPrinterDataW(printer, devmode.data(), REG_BINARY, bytes.get(),
                        static_cast<DWORD>(size)) != ERROR_SUCCESS) {
        return;
    }
    auto f = MakeItemFixture();
    f->ctx.printer = f->ctx.driverPrinter = printer;
    if (CfgGetPrinterData(printer, &f->block, sizeof f->block, lock.c_str())) {
        for (DWORD id : item_ids::kAll) {
            const SettingItem item = *SettingItemFromNumber(id);
            (void)StgGetItem(&f->ctx, item);
            (void)StgGetItemOption(&f->ctx, item);
        }
    }
    std::unique_ptr<BYTE[]> dm(new BYTE[StgDevmodeSize]());
    if (CfgGetPrinterData(printer, dm.get(), StgDevmodeSize, devmode.c_str())) {
        (void)StgIsDevmodeExact(dm.get(), StgDevmodeSize);
        (void)StgCompareDevmodeVersion(dm.get(), StgDevmodeSize);
        // Into a working copy of this driver's sizes.
        StgWriteU16(f->block.bytes + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(f->block.bytes + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        (void)StgCopyInputDevmode(dm.get(), StgDevmodeSize, f->block.bytes, StgDevmodeSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StoredBlocks(zelp::fuzz::SamplePrinter(), data, size);
    return 0;
}
