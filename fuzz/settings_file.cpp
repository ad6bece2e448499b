// Fuzz target: a settings file read into a context, as the settings-file
// dialog, the stored lists and the installation hand one in.  Input: one
// control byte picking the mode of the load, then the whole file (any
// length from 0).  A load never sets an administrator lock or the
// printer's authentication items, and every text item keeps a terminator;
// the admission rules of the same file are evaluated too.
#include "config/cfg_paths.h"
#include "config/cfg_settings_file.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_access.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HANDLE gPrinter = nullptr;

using zelp::fuzz::Check;

// The modes the callers load settings files with.
constexpr DWORD kModes[] = {0x0, 0x8004, 0x20004, 0x10, 0x1010, 0x2010, 0x20, 0x80, 0x200, 0x100};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPrinter = zelp::fuzz::SamplePrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (gPrinter == nullptr || size == 0) {
        return 0;
    }
    static auto* context = new zelp::fuzz::ItemContext(gPrinter);
    static SettingsBlock* history = new SettingsBlock[kHistoryLevels];
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    std::memset(&c.block, 0, sizeof c.block);
    StgWriteU16(c.block.bytes + kArea1OffsetWord, kArea1Start);
    StgWriteU16(c.block.bytes + kArea2OffsetWord, kArea2Start);
    StgWriteU16(c.block.bytes + kArea3OffsetWord, kArea3Start);
    for (DWORD i = 0; i < kHistoryLevels; ++i) {
        c.work.historyBlocks[i] = &history[i];
    }
    c.work.historyDepth = 0;
    StgSetItem(ctx, 169, 1);

    const std::uint8_t control = data[0];
    ++data;
    --size;
    WCHAR path[MAX_PATH] = {};
    CfgMakeWorkFolderPath(path, MAX_PATH, (control & 0x80) != 0 ? u"fuzz.zsq" : u"fuzz.zst", ctx);
    Check(path[0] != 0, "no work folder path");
    zelp::fuzz::Plant(path, data, size);

    const DWORD mode = kModes[(control & 0x7F) % std::size(kModes)];
    static_cast<void>(CfgLoadSettingsFile(gPrinter, path, mode, ctx));
    CfgEvalFileConditions(path, ctx);
    CfgIsFileEnabledForDriver(path, ctx);
    CfgIsFileAllowedByStamp(path, ctx);
    CfgHasZstVersion(path, ctx);

    for (const ItemRecord& r : c.records) {
        const auto id = static_cast<DWORD>(r.id);
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD type = StgDescriptorType(d);
        const DWORD itemSize = StgDescriptorSize(d);
        if (CfgIsLockDeviceItem(id) || id == 10354 || id == 10355) {
            Check(StgReadRaw(ctx, &r) == 0, "a lock or authentication item changed");
        }
        if (itemSize != 0 && StgIsAnsiType(type) && StgItemStorage(ctx, &r) != nullptr) {
            Check(StgItemStorage(ctx, &r)[itemSize - 1] == 0, "text without terminator");
        }
    }
    return 0;
}
