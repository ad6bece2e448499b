// The sample printer's description over the built-in item table, with the
// model record of this build: portrait A4 at 600 dpi, output as the source.
// Module events are recorded; the host library and the test hooks are put
// back after each test.
#pragma once

#include "description/host_library.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "modules/fm_table.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/vocab_tables.h"
#include "tests/description/evaluator_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class SampleSettingsTest : public ::testing::Test {
  protected:
    struct Fixture : zelp::test::EvaluatorFixture {
        ModelSlot model[kModelSlotCount] = {};
    };

    SampleSettingsTest() : f(std::make_unique<Fixture>()), ctx(&f->ctx) {
        StgPredicateQueryHooks() = PredicateQueryHooks{};
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, f->model);
        f->ctx.model = f->model;
        events().clear();
        handledAnswer() = 0;
        FmSetModuleEventHook(&RecordEvent);
    }
    ~SampleSettingsTest() override {
        FmSetModuleEventHook(nullptr);
        DscSetHostLibrary(kDscHostInterface);
        StgPredicateQueryHooks() = PredicateQueryHooks{};
    }

    void SetUp() override {
        ASSERT_TRUE(f->Load(zelp::test::SampleDescriptionText()));
        f->Set(SettingItem::zdmMachineID, 186);
        Page(9, 1, 600);
        f->Set(SettingItem::zdmOutPaperSize, 1024);
        f->Settle();
    }

    // Paper, orientation and resolution (both directions).
    void Page(LONG_PTR paper, LONG_PTR orientation, LONG_PTR resolution) {
        f->Set(SettingItem::dmPaperSize, paper);
        f->Set(SettingItem::dmOrientation, orientation);
        f->Set(SettingItem::zdmDstResolutionW, resolution);
        f->Set(SettingItem::zdmDstResolutionH, resolution);
    }

    LONG_PTR Get(SettingItem item) { return f->Get(item); }
    void Set(SettingItem item, LONG_PTR value) { f->Set(item, value); }
    DWORD Fields() { return static_cast<DWORD>(f->Get(SettingItem::dmFields)); }

    // The module events raised, and an answer for event 45.
    struct Event {
        DWORD id;
        SettingsBlock* block;
    };
    static std::vector<Event>& events() {
        static std::vector<Event> e;
        return e;
    }
    static INT& handledAnswer() {
        static INT answer = 0;
        return answer;
    }
    static BOOL RecordEvent(SettingContext*, DWORD event, void* argument) {
        SettingsBlock* block = nullptr;
        if (event == kEventCustomSizeTaken || event == kEventCustomSizeUpdate) {
            auto* record = static_cast<StgCustomSizeEvent*>(argument);
            block = record->block;
            if (event == kEventCustomSizeUpdate) {
                record->handled = handledAnswer();
            }
        }
        events().push_back({event, block});
        return TRUE;
    }
    size_t CountEvents(DWORD id) {
        return static_cast<size_t>(std::count_if(events().begin(), events().end(),
                                                 [id](const Event& e) { return e.id == id; }));
    }

    std::unique_ptr<Fixture> f;
    SettingContext* ctx;
};
