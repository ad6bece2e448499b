// Fuzz target: the system install ini "ZELP.ini" of the system directory,
// which an administrator prepares by hand, as the set-up's batch install
// reads and consumes it.  The input, of any length from 0, is the whole
// file; the section is the printer's.  Every text item must stay
// terminated, and no key the reader reports present may survive its
// application unless it is one the install leaves (the default file, the
// done flags).  A key whose value reads as absent (nothing after "=", or
// the key's own "not given" value) is never applied, so it may stay.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/inst_batch.h"
#include "settings/item_access.h"
#include "settings/item_table.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char16_t* kInstallIni = u"C:\\Windows\\System32\\ZELP.ini";
HANDLE gPrinter = nullptr;

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPrinter = zelp::fuzz::SamplePrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gPrinter == nullptr) {
        return 0;
    }
    static auto* context = new zelp::fuzz::ItemContext(gPrinter);
    SettingContext* ctx = &context->ctx;
    zelp::fuzz::Plant(kInstallIni, data, size);

    BatchInstallSection section{};
    InstReadBatchSection(kInstallIni, zelp::fuzz::kPrinterName, &section);
    for (const BatchKeyValue* k :
         {&section.defaultZst, &section.userCode, &section.userId, &section.ownerId,
          &section.networkKey, &section.secureMode, &section.authUserName, &section.authMode,
          &section.dataDirectory, &section.clientDirectory, &section.spoolDirectory,
          &section.spoolDirectoryAll}) {
        Check(k->value[kBatchPathChars - 1] == 0, "key value without terminator");
        Check(k->present || k->value[0] == 0, "an absent key with a value");
    }
    InstCheckBatchUserCode(section.userCode);
    InstCheckBatchUserId(section.userId);
    InstCheckBatchOwnerId(section.ownerId);
    InstCheckBatchAuthText(section.networkKey, 32);
    InstCheckBatchMode(section.authMode);
    const BOOL keys = InstHasInstallKeys(&section);
    Check(keys == !InstIsBatchSectionEmpty(kInstallIni, zelp::fuzz::kPrinterName),
          "two answers for one section");

    BOOL changed = FALSE;
    InstApplyBatchUserCode(kInstallIni, zelp::fuzz::kPrinterName, &changed, ctx);
    InstApplyBatchIdentity(kInstallIni, zelp::fuzz::kPrinterName, ctx);
    InstApplyBatchSpoolDirectory(kInstallIni, zelp::fuzz::kPrinterName, ctx);
    InstApplyDataDirectoryKeys(gPrinter, zelp::fuzz::kPrinterName, kInstallIni);
    // Read again as the next set-up would: no key it would apply is left.
    BatchInstallSection after{};
    InstReadBatchSection(kInstallIni, zelp::fuzz::kPrinterName, &after);
    for (const BatchKeyValue* k :
         {&after.userCode, &after.userId, &after.ownerId, &after.networkKey, &after.secureMode,
          &after.authUserName, &after.authMode, &after.dataDirectory, &after.clientDirectory,
          &after.spoolDirectory, &after.spoolDirectoryAll}) {
        Check(!k->present, "a key survived its application");
    }
    for (const ItemRecord& r : context->records) {
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD itemSize = StgDescriptorSize(d);
        if (StgDescriptorArea(d) == 2 && itemSize != 0 && StgIsAnsiType(StgDescriptorType(d))) {
            const BYTE* p = StgItemStorage(ctx, &r);
            Check(p != nullptr && p[itemSize - 1] == 0, "text without terminator");
        }
    }
    return 0;
}
