// Fuzz target: a device mode carrying a common block, exactly as a caller
// hands it in (any length from 0): applied straight from the caller's bytes,
// then again through the merge's working copy, and the capabilities
// rebuilt afterwards.  The context's own block must come back unchanged
// from the instructions of a foreign block.
#include "config/cfg_common_block.h"
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/evaluator_stack.h"
#include "fuzz/support/fuzz_item_context.h"
#include "settings/private_devmode.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kDescription[] = R"(*FileVersion: 1
*OpenUI *ZPD_OptionDuplex: Boolean
*ZPD_OptionDuplex True: ""
*ZPD_OptionDuplex False: ""
*DefaultZPD_OptionDuplex: False
*CloseUI
*OpenUI *ZPD_zdmFuncSelectDuplex: Boolean
*ZPD_zdmFuncSelectDuplex True: ""
*ZPD_zdmFuncSelectDuplex False: ""
*DefaultZPD_zdmFuncSelectDuplex: False
*CloseUI
*OpenUI *ZPD_zdmDstResolutionW: PickOne
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_300 300dpi: ""
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_600 600dpi: ""
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_1200 1200dpi: ""
*DefaultZPD_zdmDstResolutionW: IDS_DSTRESOLUTIONW_600
*CloseUI
*Judge 1=DuplexOn: (ZPD_zdmFuncSelectDuplex == 1)
*Judge 2=Fine: (ZPD_zdmDstResolutionW == IDS_DSTRESOLUTIONW_1200)
*Action 1=UnitOn: { {ZPD_OptionDuplex 1} }
*Action 2=Coarse: { {ZPD_zdmDstResolutionW Default} }
*Transact 1=MarkUnit: { {DuplexOn UnitOn} }
*Transact 2=NoFine: { {Fine Coarse} }
*Exclusive: {
    {ZPD_zdmFuncSelectDuplex NULL NULL NULL NULL MarkUnit NULL NULL}
    {ZPD_zdmDstResolutionW NULL NULL NULL NULL NoFine NULL NULL}
}
)";

struct Context : zelp::fuzz::ItemContext {
    ModelSlot model[kModelSlotCount] = {};
    SettingsBlock baseline{};
    void* image = nullptr;

    Context() : ItemContext(nullptr) {
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
        ctx.model = model;
        work.baselineBlock = &baseline;
        image = zelp::fuzz::LoadDescription(&ctx, kDescription, sizeof kDescription - 1);
        DscAllocEvalStack(&ctx);
    }

    void Reset() {
        std::memset(&block, 0, sizeof block);
        StgStampPrivateDevmode(&block, &ctx);
        StgWriteU16(block.bytes + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(block.bytes + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        std::memcpy(block.bytes + kDevmodeCommonMarkOffset, "ZCOMMON", 8);
        block.bytes[kDevmodeCommonVersionOffset] = kCommonBlockVersion;
        StgSetItem(&ctx, SettingItem::zdmDstResolutionW, 600);
        work.mergeFlags = 0;
    }
};

// A member field that asks for a rebuild changes the context on purpose;
// any other instruction must leave it as it was.
bool AsksForRebuild(const std::uint8_t* data, std::size_t size) {
    if (size < kDevmodeCommonMemberOffset + 2 || data[kDevmodeCommonMemberOffset + 1] != 1) {
        return false;
    }
    const std::uint8_t mode = data[kDevmodeCommonMemberOffset];
    return mode >= kCommonModeDefaults && mode <= kCommonModeDefaultsStored;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    context->Reset();
    SettingContext* ctx = &context->ctx;

    // The caller's bytes, in a buffer of exactly their length.
    std::vector<std::uint8_t> input(data, data + size);
    const SettingsBlock before = context->block;
    StgApplyCommonBlock(ctx, input.data(), input.size());
    if (!AsksForRebuild(data, size) && std::memcmp(&before, &context->block, sizeof before) != 0) {
        std::abort();
    }

    // The merge's road: the caller's device mode copied into a working copy
    // of the context's device mode, then applied.
    context->Reset();
    std::vector<std::uint8_t> working(context->block.bytes, context->block.bytes + StgDevmodeSize);
    StgCopyInputDevmode(data, size, working.data(), working.size());
    StgApplyCommonBlock(ctx, working.data(), working.size());
    StgBuildCommonCaps(ctx);
    return 0;
}
