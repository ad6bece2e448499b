// Fuzz target: the job-start, page-start and page-end command text of a
// description compiled from the input, for settings the input patches.  The
// input is [u16 offset][u8 n][n bytes written into the settings block at
// offset][the description text, of any length from 0].  Each list is
// measured, then filled into a buffer of exactly the measured length and
// its NUL; the fill must succeed with the measured length whenever the
// measure did.
#include "description/evaluator_stack.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "graphics/gr_job_text.h"
#include "settings/library_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    zelp::fuzz::ItemContext c(nullptr);
    DscAllocEvalStack(&c.ctx);
    std::uint16_t offset = 0;
    std::memcpy(&offset, data, 2);
    const size_t n = std::min<size_t>(data[2], size - 3);
    const size_t at = offset % StgSettingsBlockSize;
    const size_t room = StgSettingsBlockSize - at;
    std::memcpy(c.block.bytes + at, data + 3, std::min(n, room));
    StgWriteU16(c.block.bytes + kArea1OffsetWord, kArea1Start);
    StgWriteU16(c.block.bytes + kArea2OffsetWord, kArea2Start);
    StgWriteU16(c.block.bytes + kArea3OffsetWord, kArea3Start);
    void* image = zelp::fuzz::LoadDescription(&c.ctx, reinterpret_cast<const char*>(data + 3 + n),
                                              size - 3 - n);
    using Builder = LONG (*)(SettingContext*, DWORD, char*, DWORD*);
    for (Builder build : {GrBuildJobHeaderText, GrBuildPageHeaderText, GrBuildPageTrailerText}) {
        DWORD length = 0;
        if (build(&c.ctx, 0, nullptr, &length) < 0 || length == 0 || length > (1u << 24)) {
            continue;
        }
        std::unique_ptr<char[]> buffer(new char[length + 1]);
        DWORD filled = 0;
        Check(build(&c.ctx, length, buffer.get(), &filled) >= 0, "the fill failed");
        Check(filled == length, "fill and measure differ");
        Check(buffer[length] == 0, "no terminator");
    }
    c.ctx.description = nullptr;
    DscFreeMemory(image);
    DscFreeEvalStack(&c.ctx);
    return 0;
}
