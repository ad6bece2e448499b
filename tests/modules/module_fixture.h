// A settings context over the item fixture with its own module list, on a
// fresh machine (the window parts need one).
#pragma once

#include "modules/fm_table.h"
#include "tests/settings/item_fixture.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelp::modules_test {

struct RaisedEvent {
    SettingContext* ctx;
    DWORD code;
    void* argument;
};

inline std::vector<RaisedEvent>& Raised() {
    static std::vector<RaisedEvent> events;
    return events;
}

// Records every event and lets the modules answer.
inline BOOL RecordEvent(SettingContext* ctx, DWORD code, void* argument) {
    Raised().push_back({ctx, code, argument});
    return FALSE;
}

class ModuleTest : public ::testing::Test {
  protected:
    ModuleTest() : fixture(MakeItemFixture()), ctx(&fixture->ctx) {
        Raised().clear();
        FmSetModuleEventHook(RecordEvent);
        FmCreateModuleList(ctx);
    }
    ~ModuleTest() override {
        FmFreeModuleList(ctx);
        FmSetModuleEventHook(nullptr);
    }

    FeatureModuleList* List() { return FmGetModuleList(ctx); }
    bool Saw(DWORD code) const {
        for (const RaisedEvent& e : Raised()) {
            if (e.code == code) {
                return true;
            }
        }
        return false;
    }

    test::TempMachine machine;
    std::unique_ptr<ItemFixture> fixture;
    SettingContext* ctx;
};

} // namespace zelp::modules_test
