// Fuzz target: the page list a user types into the chapter dialog, as the
// dialog hands it in (UTF-16 text read from its edit control).  The first
// byte picks the kind of the new entries and the printed cover, the next
// two the list's limit; the rest is the text, added twice so that the
// second request merges into what the first made.  The list must stay
// sorted without a page twice, within its limit, with pages of 1 to 30000
// and terminated range texts, and the entry after the limit empty.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "modules/chapter_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using zelp::fuzz::Check;

void CheckList(SettingContext* ctx) {
    const WORD limit = FmGetChapterLimit(ctx);
    const WORD count = FmGetChapterCount(ctx);
    Check(count <= limit, "count past the limit");
    const ChapterEntry* list = FmEnsureChapterList(ctx);
    Check(list != nullptr, "no list");
    Check(list[ctx->work->chapterCapacity].page == 0, "the entry after the limit is used");
    for (WORD i = 0; i < limit; ++i) {
        const ChapterEntry& e = list[i];
        if (i >= count) {
            Check(e.page == 0, "an entry past the count");
            continue;
        }
        Check(e.page >= 1 && e.page <= kLastPage, "page out of range");
        Check(i == 0 || list[i - 1].page < e.page, "not sorted");
        Check(std::char_traits<char16_t>::find(e.pageRange, kPageTextChars, 0) != nullptr,
              "range text not terminated");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static auto* context = new zelp::fuzz::ItemContext(nullptr);
    SettingContext* ctx = &context->ctx;
    StgSetItem(ctx, SettingItem::wdmChapterKind, data[0] & 3);
    StgSetItem(ctx, SettingItem::wdmChapterTray, (data[0] >> 2) & 3);
    StgSetItem(ctx, SettingItem::wdmChapterPrint, (data[0] >> 4) & 3);
    StgSetItem(ctx, SettingItem::zdmFuncSelectCover, (data[0] >> 6) & 1); // a cover
    StgSetItem(ctx, SettingItem::zdmCoverType, 2);                        // printed
    StgSetItem(ctx, SettingItem::wdmChapterMax, data[1] | ((data[2] & 3) << 8));
    StgSetItem(ctx, SettingItem::wdmChapterTrayMax, 2);
    StgSetItem(ctx, SettingItem::wdmChapterNum, 0);
    const std::u16string text = zelp::fuzz::Utf16Of(data + 3, size - 3);
    FmAddChapterPages(ctx, nullptr, text.c_str());
    CheckList(ctx);
    FmAddChapterPages(ctx, nullptr, text.c_str());
    CheckList(ctx);
    if (FmGetChapterCount(ctx) > 0) {
        FmDeleteChapterEntry(ctx, nullptr, data[1] % FmGetChapterCount(ctx));
        CheckList(ctx);
    }
    FmFreeChapterList(ctx);
    return 0;
}
