// Fuzz target: the device-capabilities lists over a description compiled
// from the bytes, exactly as a printer's description file hands them in
// (any length from 0).  Each list is asked for its count first and then
// filled into a buffer of exactly that many entries, as applications call
// it; the lists must agree with their counts and change no setting.
#include "config/cfg_custom_size_list.h"
#include "description/evaluator_stack.h"
#include "fuzz/support/fuzz_item_context.h"
#include "settings/library_memory.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_device_caps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Context : zelp::fuzz::ItemContext {
    ModelSlot model[kModelSlotCount] = {};
    SettingsBlock baseline{};

    Context() : ItemContext(nullptr) {
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
        ctx.model = model;
        work.baselineBlock = &baseline;
        DscAllocEvalStack(&ctx);
    }
};

// A list asked with a null buffer, then filled into one of exactly that
// many entries of per values each.
template <typename T, typename Query> void Fill(std::size_t per, Query query) {
    const INT count = query(nullptr);
    if (count <= 0) {
        return;
    }
    std::vector<T> buffer(static_cast<std::size_t>(count) * per);
    if (query(buffer.data()) != count) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    SettingContext* ctx = &context->ctx;
    std::memset(&context->block, 0, sizeof context->block);
    StgWriteU16(context->block.bytes + kArea1OffsetWord, kArea1Start);
    StgWriteU16(context->block.bytes + kArea2OffsetWord, kArea2Start);
    StgWriteU16(context->block.bytes + kArea3OffsetWord, kArea3Start);
    std::vector<char> text(data, data + size);
    void* image = zelp::fuzz::LoadDescription(ctx, text.data(), text.size());
    // An application asks an open context, whose custom sizes were read when
    // it opened: the lists must leave those settings as they found them.
    StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
    CfgReloadFreeSizes(ctx);
    const SettingsBlock before = context->block;

    Fill<WORD>(1, [&](WORD* out) { return StgGetPaperIds(ctx, out, ItemId(kCapsPaperItem)); });
    Fill<WCHAR>(kCapsPaperNameChars, [&](WCHAR* out) {
        return StgGetPaperNames(ctx, out, kCapsPaperNameChars, ItemId(kCapsPaperItem));
    });
    Fill<INT>(2, [&](INT* out) { return StgGetPaperSizes(ctx, out, ItemId(kCapsPaperItem)); });
    Fill<WORD>(1, [&](WORD* out) { return StgGetBins(ctx, out, ItemId(kCapsSourceItem)); });
    Fill<WCHAR>(kCapsBinNameChars, [&](WCHAR* out) {
        return StgGetBinNames(ctx, out, kCapsBinNameChars, ItemId(kCapsSourceItem));
    });
    Fill<INT>(2, [&](INT* out) { return StgGetResolutions(ctx, out); });
    if (std::memcmp(&before, &context->block, sizeof before) != 0) {
        std::abort();
    }
    ctx->description = nullptr;
    DscFreeMemory(image);
    return 0;
}
