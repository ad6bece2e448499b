// Fuzz target: the answers of a job-control component to the client's
// reads, as the component's get-value slot hands them back.  The input is
// [u32 size the component asks for][u8 value id selector][u8 result of the
// second call][bytes the component writes, of any length from 0]; the
// component writes those bytes into the buffer it is given (never more than
// its size, as a component in the process could) and answers an absurd
// size the second time.  Every text item read must end with a terminator
// inside the item.
#include "config/cfg_job_control.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Answers {
    DWORD needed = 0;
    DWORD secondResult = 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
Answers gAnswers;

DWORD Attributes(void*, DWORD, DWORD* attributes) {
    *attributes = kJobAttrAvailable;
    return 0;
}

DWORD GetValue(void*, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
    if (buffer == nullptr) {
        *needed = gAnswers.needed;
        return 0;
    }
    if (gAnswers.size != 0) {
        std::memcpy(buffer, gAnswers.bytes, std::min<size_t>(size, gAnswers.size));
    }
    *needed = 0xFFFFFFFF;
    return gAnswers.secondResult;
}

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    static auto* context = new zelp::fuzz::ItemContext(nullptr);
    zelp::fuzz::ItemContext& c = *context;
    static JobControlInterface iface = [] {
        JobControlInterface table{};
        table.getAttributes = Attributes;
        table.getValue = GetValue;
        return table;
    }();
    std::memcpy(&gAnswers.needed, data, 4);
    const DWORD valueIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 256, 0x12345};
    const DWORD valueId = valueIds[data[4] % (sizeof valueIds / sizeof valueIds[0])];
    gAnswers.secondResult = data[5] & 1 ? 5 : 0;
    gAnswers.bytes = data + 6;
    gAnswers.size = size - 6;

    c.work.jobControl = {};
    c.work.jobControl.iface = &iface;
    c.work.jobControl.session = &c;
    c.work.jobControl.version = kJobControlVersion;
    CfgReadJobControlValue(&c.ctx, valueId);
    c.work.jobControl = {};

    const JobControlRequest* row = CfgFindJobControlRequest(valueId);
    if (row != nullptr && row->item) {
        const ItemRecord* record = StgFindItem(&c.ctx, *row->item);
        const ValueDescriptor d = StgItemDescriptor(record);
        const DWORD type = StgDescriptorType(d);
        const DWORD itemSize = StgDescriptorSize(d);
        if (StgIsAnsiType(type) && itemSize != 0) {
            const BYTE* p = StgItemStorage(&c.ctx, record);
            Check(p != nullptr && p[itemSize - 1] == 0, "text without terminator");
        }
    }
    return 0;
}
