// Fuzz target: the printer's section of the driver ini as any program may
// have left it, read by the chapter settings' preparation the way the first
// page of a dialog asks for them (the limits "ChapterMax" and
// "ChapterTrayMax", the chapter items under their own names and the
// "wdmChapterPage%d" keys and their sisters), then validated, collected,
// stored back and merged into, with the module's history copy taken and
// put back around the merge.  The fuzz bytes, of any length from 0, are
// the whole file after a section header of the printer.  The count must
// stay within the limit, the tray limit within the eight tray items, and
// every range text terminated.
#include "config/cfg_paths.h"
#include "config/cfg_stored_items.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "modules/chapter_list.h"
#include "modules/cover_chapter.h"
#include "modules/fm_table.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/neighbour_services.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using zelp::fuzz::Check;

BOOL Answer(SettingContext* ctx, DWORD code, void* argument) {
    return static_cast<BOOL>(FmCoverChapterOnEvent(ctx, code, argument, nullptr));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::SamplePrinterContext();
    FmSetModuleEventHook(Answer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelp::fuzz::ItemContext* context = zelp::fuzz::SamplePrinterContext();
    if (context == nullptr) {
        return 0;
    }
    SettingContext* ctx = &context->ctx;
    const std::u16string ini = CfgGetDriverIniPath(ctx);
    std::string file = "[Office]\r\n";
    file.append(reinterpret_cast<const char*>(data), size);
    zelp::fuzz::Plant(ini, file);

    ctx->work->chapterPrepared = 0;
    CfgEnsureDeferredSettingsLoaded(ctx);
    const WORD limit = FmGetChapterLimit(ctx);
    Check(FmGetChapterCount(ctx) <= limit, "count past the limit");
    Check(StgGetItem(ctx, SettingItem::wdmChapterTrayMax) <= 8, "tray limit past the tray items");
    for (WORD i = 0; i < FmGetChapterCount(ctx); ++i) {
        const ChapterEntry* e = FmGetChapterEntry(ctx, i);
        Check(e != nullptr, "a counted entry missing");
        Check(std::char_traits<char16_t>::find(e->pageRange, kPageTextChars, 0) != nullptr,
              "range text not terminated");
    }
    // The module's copy for the settings history, taken now and put back
    // after the merge below changed the list.
    void* saved = nullptr;
    FmCoverChapterOnEvent(ctx, 26, nullptr, &saved);
    FmCollectChapterTrays(ctx);
    Check(StgGetItem(ctx, SettingItem::wdmChapterTrayNum) <= 8, "more trays than tray items");
    StgSetItem(ctx, SettingItem::wdmChapterKind, 3);
    FmMergeChapterValue(ctx, 1, u"1-3");
    Check(FmGetChapterCount(ctx) <= FmGetChapterLimit(ctx), "merge past the limit");
    FmCoverChapterOnEvent(ctx, 27, nullptr, &saved);
    FmCoverChapterOnEvent(ctx, 2, nullptr, &saved);
    Check(saved == nullptr, "history copy kept after the list was freed");
    FmSaveChapterList(ctx, nullptr);
    FmDeleteChapterEntry(ctx, nullptr, 0);
    FmFreeChapterList(ctx);
    return 0;
}
