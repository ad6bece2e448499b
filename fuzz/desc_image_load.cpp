// Fuzz target: a compiled description file as any process may have left
// it: checked, and when accepted relocated and read through every view.
#include "description/desc_image.h"
#include "description/desc_image_dump.h"
#include "description/desc_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kDscImageMaxSize)
        return 0;
    void* block = DscAllocZeroed(size);
    if (block == nullptr)
        return 0;
    if (size != 0)
        std::memcpy(block, data, size);
    DscRelocationPlan plan{};
    if (DscCheckImage(block, size, &plan)) {
        DscApplyRelocation(block, &plan);
        // Every record the readers can reach, through the views.
        std::string dump = DscDumpImage(static_cast<const DescImage*>(block));
        for (DWORD id = 0; id <= 10434; ++id)
            if (DscNodeView node = DscImageSlot(static_cast<const DescImage*>(block), id))
                for (DscOptionView o = node.options(); o; o = o.next())
                    (void)o.command();
        (void)dump;
    }
    DscFreeMemory(block);
    return 0;
}
