// What a property page does when it refreshes: the constraint and hidden
// state of every item and of every option of every item of a description.
// Measured on the sample printer's description and on a large generated
// one (hundreds of items with ten options each, every option ruled).
#include "description/rule_evaluator.h"
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/evaluator_stack.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/library_memory.h"
#include "settings/vocab_lookup.h"

#include "bench/desc_generator.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string SampleText() {
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/')) + "/../data/sample/ZLP186.ZPD";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A large description: every plain setting item of the vocabulary as a
// PickOne item of ten options, each option with a constraint and a hidden
// Judge, and a Judge of the item itself.
std::string LargeText(int* itemCount) {
    static const char* const kOptions[] = {
        "IDS_PAPERSIZE_8",  "IDS_PAPERSIZE_9",  "IDS_PAPERSIZE_11", "IDS_PAPERSIZE_70",
        "IDS_PAPERSIZE_12", "IDS_PAPERSIZE_13", "IDS_PAPERSIZE_1",  "IDS_PAPERSIZE_5",
        "IDS_PAPERSIZE_7",  "IDS_PAPERSIZE_3"};
    const std::vector<std::string> names = zelp::bench::GeneratorItemNames();
    std::string text = "*FileVersion: 1.0\n";
    for (const std::string& name : names) {
        text += "*OpenUI *" + name + ": PickOne\n";
        for (const char* option : kOptions)
            text += "*" + name + " " + option + ": \"x\"\n";
        text += "*Default" + name + ": IDS_PAPERSIZE_9\n*CloseUI\n";
    }
    // Judges over the first items, as descriptions compare a few settings.
    const int judges = 40;
    for (int j = 1; j <= judges; ++j) {
        const std::string& a = names[static_cast<std::size_t>(j) % names.size()];
        const std::string& b = names[static_cast<std::size_t>(j * 7) % names.size()];
        const char* test = j % 2 == 0 ? " != " : " == "; // half of them hold
        text += "*Judge " + std::to_string(j) + ": ((" + a + test + "IDS_PAPERSIZE_9) && (" + b +
                " != IDS_PAPERSIZE_8))\n";
    }
    text += "*Exclusive: {\n";
    std::string lists;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lists += "*Item " + std::to_string(i + 1) + ": {";
        for (std::size_t o = 0; o < std::size(kOptions); ++o)
            lists += " {" + std::string(kOptions[o]) + " Judge" +
                     std::to_string(1 + (i + o) % judges) + " Judge" +
                     std::to_string(1 + (i + o + 1) % judges) + " NULL}";
        lists += " }\n";
        text += "  {" + names[i] + " Judge" + std::to_string(1 + i % judges) + " Judge" +
                std::to_string(1 + (i + 3) % judges) + " Item" + std::to_string(i + 1) +
                " NULL NULL NULL NULL}\n";
    }
    text += "}\n" + lists;
    *itemCount = static_cast<int>(names.size());
    return text;
}

// A context over the item table with a loaded image and its stack.
struct BenchContext {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;
    void* image = nullptr;

    explicit BenchContext(const std::string& text) : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i)
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        ctx.items = {kItemCount, records.data()};
        ctx.settings = &block;
        ctx.work = &work;
        StgWriteU16(block.bytes + kArea1OffsetWord, kArea1Start);
        StgWriteU16(block.bytes + kArea2OffsetWord, kArea2Start);
        StgWriteU16(block.bytes + kArea3OffsetWord, kArea3Start);
        DescParseState* state = DscCompileBuffer(text.data(), text.size(), nullptr, nullptr);
        image = DscBuildImage(state);
        if (image != nullptr && !DscRelocateImage(image)) {
            DscFreeMemory(image);
            image = nullptr;
        }
        ctx.description = static_cast<const DescImage*>(image);
        DscAllocEvalStack(&ctx);
    }
    ~BenchContext() {
        DscFreeEvalStack(&ctx);
        DscFreeMemory(image);
    }
};

// One refresh: the states of every item with a node and of all its options.
DWORD Refresh(SettingContext* ctx, std::int64_t* tests) {
    DWORD blocked = 0;
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        const ItemNode* node = DscGetItemNodeAt(ctx, i);
        if (node == nullptr)
            continue;
        blocked += DscIsOptionExcluded(node, 0, ctx) != 0;
        blocked += DscIsOptionHidden(node, 0, ctx) != 0;
        *tests += 2;
        const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
        for (DscOptionView o = view.options(); o; o = o.next()) {
            const WORD option = static_cast<WORD>(o.value());
            blocked += DscIsOptionExcluded(node, option, ctx) != 0;
            blocked += DscIsOptionHidden(node, option, ctx) != 0;
            *tests += 2;
        }
    }
    return blocked;
}

void RunRefresh(benchmark::State& state, const std::string& text, int items) {
    auto bench = std::make_unique<BenchContext>(text);
    if (bench->image == nullptr) {
        state.SkipWithError("description did not compile");
        return;
    }
    std::int64_t tests = 0;
    DWORD blocked = 0;
    for (auto _ : state) {
        blocked = Refresh(&bench->ctx, &tests);
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked_per_refresh"] = blocked;
    state.counters["items"] = items;
    state.counters["tests_per_refresh"] =
        static_cast<double>(tests) / static_cast<double>(state.iterations());
    state.counters["tests"] =
        benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kIsRate);
}

void BM_RefreshSample(benchmark::State& state) {
    const std::string text = SampleText();
    if (text.empty()) {
        state.SkipWithError("sample description not found");
        return;
    }
    int items = 0;
    {
        BenchContext probe(text);
        for (DWORD i = 0; i < probe.ctx.items.count; ++i)
            items += DscGetItemNodeAt(&probe.ctx, i) != nullptr;
    }
    RunRefresh(state, text, items);
}
BENCHMARK(BM_RefreshSample)->Unit(benchmark::kMicrosecond);

void BM_RefreshLarge(benchmark::State& state) {
    int items = 0;
    const std::string text = LargeText(&items);
    RunRefresh(state, text, items);
}
BENCHMARK(BM_RefreshLarge)->Unit(benchmark::kMicrosecond);

} // namespace
