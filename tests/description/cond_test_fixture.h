// A context over the built-in item table for the built-in condition tests:
// model 186, a portrait page on the effective paper chosen, and nothing
// installed.
#pragma once

#include "description/cond_readers.h"
#include "settings/paper_rules.h"
#include "tests/settings/predicates_fixture.h"

#include <initializer_list>
#include <utility>

class ConditionTest : public PredicateTest {
  protected:
    static constexpr DWORD kModelSlotCode = 36;

    ConditionTest() {
        fixture->model[kModelSlotCode].number = 186;
        Set(SettingItem::dmOrientation, 1);
        Set(SettingItem::zdmOutPaperSize, kOutPaperSameAsSource);
    }

    // The printed paper (source paper, output the same).
    void Paper(DWORD paper) { Set(SettingItem::dmPaperSize, paper); }

    void SetAll(std::initializer_list<std::pair<SettingItem, LONG_PTR>> values) {
        for (const auto& v : values) {
            Set(v.first, v.second);
        }
    }
};
