// A settings context over the built-in item table whose description is a
// loaded image compiled from text (the sample printer's description, or a
// small fixture), with its evaluation stack.
#pragma once

#include "build_paths.h"
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/desc_vocabulary.h"
#include "description/evaluator_stack.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "tests/settings/item_fixture.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <memory>
#include <string>

namespace zelp::test {

inline std::string SampleDescriptionText() {
    return ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD");
}

// Compiles, flattens and relocates a description: the loaded image
// (freed with DscFreeMemory), or null.
inline void* LoadDescriptionImage(const std::string& text,
                                  const DscVocabulary* vocabulary = nullptr) {
    DescParseState* state = DscCompileBuffer(text.data(), text.size(), vocabulary, nullptr);
    void* image = DscBuildImage(state);
    if (image != nullptr && !DscRelocateImage(image)) {
        DscFreeMemory(image);
        return nullptr;
    }
    return image;
}

struct EvaluatorFixture : ItemFixture {
    void* image = nullptr;

    EvaluatorFixture() { DscAllocEvalStack(&ctx); }
    ~EvaluatorFixture() {
        DscFreeEvalStack(&ctx);
        DscFreeMemory(image);
    }

    bool Load(const std::string& text, const DscVocabulary* vocabulary = nullptr) {
        DscFreeMemory(image);
        image = LoadDescriptionImage(text, vocabulary);
        ctx.description = static_cast<const DescImage*>(image);
        return image != nullptr;
    }

    LONG_PTR Get(SettingItem item) { return StgGetItem(&ctx, item); }
    void Set(SettingItem item, LONG_PTR value) { StgSetItem(&ctx, item, value); }
    LONG_PTR Option(SettingItem item) { return StgGetItemOption(&ctx, item); }
    void SetOption(SettingItem item, LONG_PTR option) { StgSetItemOption(&ctx, item, option); }
    const ItemNode* Node(DWORD id) { return DscFindItemNode(&ctx, id); }

    // Clears the change marks, the dirty flag and the change word.
    void Settle() {
        for (ItemRecord& r : records)
            r.flags &= ~kItemChangeMark;
        work.settingsDirty = 0;
        work.pendingChanges = 0;
    }
};

// The observable state of the settings: the block's bytes, every change
// mark, the dirty flag and the change word.
struct SettingsSnapshot {
    SettingsBlock block;
    std::unique_ptr<DWORD64[]> marks;
    INT dirty;
    DWORD changes;

    explicit SettingsSnapshot(const EvaluatorFixture& f)
        : block(f.block), marks(new DWORD64[f.records.size()]), dirty(f.work.settingsDirty),
          changes(f.work.pendingChanges) {
        for (std::size_t i = 0; i < f.records.size(); ++i)
            marks[i] = f.records[i].flags;
    }
    bool SameAs(const EvaluatorFixture& f) const {
        if (std::memcmp(&block, &f.block, sizeof block) != 0 || dirty != f.work.settingsDirty ||
            changes != f.work.pendingChanges)
            return false;
        for (std::size_t i = 0; i < f.records.size(); ++i)
            if (marks[i] != f.records[i].flags)
                return false;
        return true;
    }
};

} // namespace zelp::test
