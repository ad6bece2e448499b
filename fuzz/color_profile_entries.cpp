// Fuzz target: the driver ini as the colour-profile module reads it: the
// list keys "CmmCount", "CmmDefault" and "CmmMax" of the language section
// and the entry sections "ColorMatching<n>us" with their names and profile
// paths.  The input, of any length from 0, is the whole file.  The module
// loads, names, selects, adds and deletes entries, answers its conditions
// and repairs stale values; its working copy must stay terminated within
// its 260 characters and the count it writes must stay within the list.
#include "config/cfg_paths.h"
#include "context/context_open.h"
#include "fuzz/support/fuzz_machine.h"
#include "modules/color_profile.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zelp::platform;

namespace {

SettingContext* gContext = nullptr;

using zelp::fuzz::Check;

void CheckCopy(SettingContext* ctx) {
    for (const UiControl which : {kFmCmmNameEdit, kFmCmmFileEdit}) {
        const WCHAR* text = FmGetCmmEditText(ctx, which);
        DWORD n = 0;
        while (n <= kFmCmmTextChars && text[n] != 0) {
            ++n;
        }
        Check(n <= kFmCmmTextChars, "working copy without terminator");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HANDLE printer = zelp::fuzz::SamplePrinter();
    if (printer != nullptr) {
        gContext = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingContext* ctx = gContext;
    if (ctx == nullptr) {
        return 0;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    Check(ini != nullptr, "no driver ini");
    zelp::fuzz::Plant(ini, data, size);
    const INT count = FmGetCmmCount(ctx);
    Check(count >= 0 && count <= 16, "count outside the list");
    Check(FmGetCmmMax(ctx) >= 0 && FmGetCmmMax(ctx) <= 16, "capacity outside the list");
    FmGetCmmDefault(ctx);
    for (INT n = -1; n <= count; ++n) {
        FmLoadCmmEntryToItems(ctx, n);
        CheckCopy(ctx);
        FmLoadCmmEntryToControls(ctx, n);
        CheckCopy(ctx);
    }
    WCHAR text[kTextBufferChars] = {};
    for (WORD id = 564; id <= 581; ++id) {
        FmStringDecorationArg arg{id, text};
        FmColorProfileOnEvent(ctx, 16, &arg, nullptr);
        Check(text[kFmCmmTextChars] == 0, "entry name without terminator");
    }
    for (LONG_PTR value : {LONG_PTR{3}, LONG_PTR{200}, LONG_PTR{215}}) {
        StgSetItem(ctx, SettingItem::zdmColorMatchingMode, value);
        StgSetItem(ctx, SettingItem::wdmColorMatchingText, value);
        for (DWORD condition = 1291; condition <= 1293; ++condition) {
            FmEvalColorProfileCondition(ctx, condition);
        }
        for (WORD action = 111; action <= 124; ++action) {
            FmColorProfileOnAction(ctx, action, nullptr);
            CheckCopy(ctx);
            const INT now = FmGetCmmCount(ctx);
            Check(now >= 0 && now <= 16, "count outside the list");
        }
        FmColorProfileOnEvent(ctx, 36, nullptr, nullptr);
    }
    return 0;
}
