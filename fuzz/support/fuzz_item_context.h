// A context over the built-in item table for the fuzz targets: every item
// record initialised, full load, the mutex and administrator checks on, and
// the settings block and its lock-default copy stamped with their area
// words.
#pragma once

#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_access.h"
#include "settings/item_table.h"

#include <cstddef>
#include <vector>

namespace zelp::fuzz {

struct ItemContext {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    SettingsBlock lockDefault{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;

    // printer may be null for targets that never reach the spooler.
    explicit ItemContext(HANDLE printer) : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        ctx.items = {kItemCount, records.data()};
        ctx.printer = printer;
        ctx.driverPrinter = printer;
        ctx.settings = &block;
        ctx.work = &work;
        work.lockDefaultBlock = &lockDefault;
        work.useMutex = 1;
        work.checkAdmin = 1;
        work.loadMode = kLoadFull;
        for (SettingsBlock* b : {&block, &lockDefault}) {
            StgWriteU16(b->bytes + kArea1OffsetWord, kArea1Start);
            StgWriteU16(b->bytes + kArea2OffsetWord, kArea2Start);
            StgWriteU16(b->bytes + kArea3OffsetWord, kArea3Start);
        }
    }
};

// The run's context on the sample printer (SamplePrinter()), made on first
// use; null when the printer could not be installed.
inline ItemContext* SamplePrinterContext() {
    static ItemContext* const context = [] {
        HANDLE printer = SamplePrinter();
        return printer != nullptr ? new ItemContext(printer) : nullptr;
    }();
    return context;
}

// Compiles, flattens and relocates a description text for a target's
// context: the loaded image, or null (the context then has no description).
inline void* LoadDescription(SettingContext* ctx, const char* text, std::size_t size) {
    void* image = DscBuildImage(DscCompileBuffer(text, size, nullptr, nullptr));
    if (image != nullptr && DscRelocateImage(image)) {
        ctx->description = static_cast<const DescImage*>(image);
    }
    return image;
}

} // namespace zelp::fuzz
