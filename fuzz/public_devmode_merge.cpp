// Fuzz target: a caller's device mode, in a buffer of exactly the size its
// header claims, merged field by field into the public fields of a context
// whose description governs orientation, paper, source, copies and the
// resolution; then the geometry of the paper it left.
#include "config/cfg_public_devmode.h"
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/evaluator_stack.h"
#include "description/paper_geometry.h"
#include "fuzz/support/fuzz_item_context.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/private_devmode.h"
#include "settings/public_devmode.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kDescription[] = R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_9 A4: "A4"
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_8 A3: "A3"
*DefaultZPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_9
*PageMMValue A4 IDS_PAPERSIZE_9: "2100 2970"
*PageValue A4 IDS_PAPERSIZE_9: IDS_DSTRESOLUTIONW_600 IDC_PRESET_RADIO_PORTRAIT "99 99 4763 6818 4961 7016"
*PageMMValue A3 IDS_PAPERSIZE_8: "2970 4200"
*CloseUI
*OpenUI *ZPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot
*ZPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_AUTO AUTO: ""
*ZPD_IDC_PRESET_CHOICE_SOURCETRAY IDC_DEFAULTSOURCE_1 TRAY1: ""
*DefaultZPD_IDC_PRESET_CHOICE_SOURCETRAY: IDS_SOURCE_AUTO
*CloseUI
*OpenUI *ZPD_RADIOLIST_1: PickOne
*ZPD_RADIOLIST_1 IDC_PRESET_RADIO_PORTRAIT PORTRAIT: ""
*ZPD_RADIOLIST_1 IDC_ORIENTATION_2 LANDSCAPE: ""
*DefaultZPD_RADIOLIST_1: IDC_PRESET_RADIO_PORTRAIT
*CloseUI
*OpenUI *ZPD_zdmDstResolutionW: PickOne
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_300 300dpi: ""
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_600 600dpi: ""
*DefaultZPD_zdmDstResolutionW: IDS_DSTRESOLUTIONW_600
*CloseUI
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
)";

// A context over the built-in item table with the description above.
struct Context {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    SettingsBlock baseline{};
    SettingsBlock lockDefault{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;
    ModelSlot model[kModelSlotCount] = {};
    void* image = nullptr;

    Context() : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
        ctx.items = {kItemCount, records.data()};
        ctx.model = model;
        ctx.work = &work;
        work.baselineBlock = &baseline;
        work.lockDefaultBlock = &lockDefault;
        image = zelp::fuzz::LoadDescription(&ctx, kDescription, sizeof kDescription - 1);
        DscAllocEvalStack(&ctx);
    }

    // A fresh block with the public defaults, A4 portrait at 600 dpi.
    void Reset() {
        for (SettingsBlock* b : {&block, &baseline, &lockDefault}) {
            std::memset(b, 0, sizeof *b);
            StgWriteU16(b->bytes + kArea1OffsetWord, kArea1Start);
            StgWriteU16(b->bytes + kArea2OffsetWord, kArea2Start);
            StgWriteU16(b->bytes + kArea3OffsetWord, kArea3Start);
        }
        ctx.settings = &block;
        std::memset(work.freeSizeSlots, 0, sizeof work.freeSizeSlots);
        work.mergeFlags = 0;
        StgApplyPublicFieldDefaults(nullptr, &ctx);
        StgSetItem(&ctx, SettingItem::zdmDstResolutionW, 600);
        StgSetItem(&ctx, SettingItem::zdmDstResolutionH, 600);
        StgSetItem(&ctx, SettingItem::zdmOutPaperSize, 1024);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    ++data;
    --size;
    context->Reset();
    SettingContext* ctx = &context->ctx;
    // The oversize flag and the slot of a custom paper, as earlier steps may
    // have left them.
    StgSetItem(ctx, kGeomOversizeItem, flags & 1);
    context->work.freeSizeSlots[1] = {{}, {}, {}, (flags & 2) ? 20000 : 9921, 14031, 1, 1};

    // The device mode as handed in: exactly its header's size, at least the
    // header itself.
    std::uint8_t header[72] = {};
    std::memcpy(header, data, std::min(size, sizeof header));
    const std::size_t claimed =
        std::size_t{StgReadU16(header + 68)} + StgReadU16(header + kDevmodeDriverExtraOffset);
    std::vector<std::uint8_t> input(std::max<std::size_t>(claimed, sizeof header), 0);
    std::memcpy(input.data(), data, std::min(size, input.size()));

    StgMergePublicFields(nullptr, input.data(), ctx);
    StgComputeSourceGeometry(static_cast<WORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                             SettingItem::dmPaperSize, ctx, nullptr);
    StgComputeOutputGeometry(1024, SettingItem::zdmOutPaperSize, ctx, nullptr);
    StgValidatePublicFields(0, ctx);
    return 0;
}
