// Fuzz target: a compiled description file as any process may have left
// it: checked, and when accepted relocated and read through every view.
#include "description/desc_image.h"
#include "description/desc_image_dump.h"
#include "settings/item_table.h"
#include "settings/library_memory.h"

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
    // The load's own road, which relocates while it checks, takes exactly
    // the images the check takes.
    BOOL relocated = -1;
    if (size >= kDscImageHeaderSize && DscLoad<DWORD>(data, kDscHeaderImageSize) == size) {
        void* second = DscAllocZeroed(size);
        if (second == nullptr) {
            DscFreeMemory(block);
            return 0;
        }
        std::memcpy(second, data, size);
        relocated = DscRelocateImage(second);
        DscFreeMemory(second);
    }
    DscRelocationPlan plan{};
    const BOOL checked = DscCheckImage(block, size, &plan);
    if (relocated != -1 && relocated != checked)
        __builtin_trap();
    if (checked) {
        DscApplyRelocation(block, &plan);
        // Every record the readers can reach, through the views.
        std::string dump = DscDumpImage(static_cast<const DescImage*>(block));
        for (DWORD id = 0; id <= kItemLastId; ++id)
            if (DscNodeView node = DscImageSlot(static_cast<const DescImage*>(block), id))
                for (DscOptionView o = node.options(); o; o = o.next())
                    (void)o.command();
        (void)dump;
    }
    DscFreeMemory(block);
    return 0;
}
