// Fuzz target: a default settings file read by the import of its preset and
// quality lists, as set-up and the batch install hand one in.  Input: one
// control byte picking the import flags, then the whole default file (any
// length from 0): list counts, the names and paths of the listed files,
// and their rule sections when a listed path names the file itself.  The
// preset list never grows past 16 entries, and nothing but the listed
// files' working copies is deleted.
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/inst_default_lists.h"
#include "platform/kernel/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The flag words the callers import with, and the reconcile's.
constexpr DWORD kFlags[] = {0x0, 0x1, 0x2, 0x81, 0x141, 0xC1, 0x10, 0x20, 0x1002, 0x102, 0x41};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::SamplePrinterContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelp::fuzz::ItemContext* context = zelp::fuzz::SamplePrinterContext();
    if (context == nullptr || size == 0) {
        return 0;
    }
    static SettingsBlock* history = new SettingsBlock[kHistoryLevels];
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    for (DWORD i = 0; i < kHistoryLevels; ++i) {
        c.work.historyBlocks[i] = &history[i];
    }
    c.work.historyDepth = 0;
    StgSetItem(ctx, 169, 1);

    const DWORD flags = kFlags[data[0] % std::size(kFlags)];
    const std::u16string file = std::u16string(zelp::fuzz::kDriverDir) + u"ZLDEFLT.zsb";
    zelp::fuzz::Plant(file, data + 1, size - 1);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"Count", u"0", ini);
    WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"QualityCount", u"0", ini);
    InstImportDefaultPresets(file.c_str(), u"us", flags, ctx, 0, nullptr);
    InstImportDefaultQualities(file.c_str(), u"us", flags, ctx);
    if (CfgGetPresetCount(ctx) > kInstMaxPresets) {
        std::fprintf(stderr, "default_file: more than 16 presets registered\n");
        std::abort();
    }
    return 0;
}
