// A settings context for the predicate, unit and paper-rule tests: the item
// fixture with a model record, and the pending-query hooks restored after
// each test.
#pragma once

#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "description/rule_evaluator.h"
#include "settings/predicate_queries.h"
#include "settings/vocab_types.h"
#include "tests/settings/item_fixture.h"

#include <gtest/gtest.h>

struct PredicateFixture : ItemFixture {
    ModelSlot model[kModelSlotCount] = {};

    PredicateFixture() { ctx.model = model; }

    LONG_PTR Get(SettingItem item) { return StgGetItem(&ctx, item); }
    void Set(SettingItem item, LONG_PTR value) { StgSetItem(&ctx, item, value); }
};

// Every test starts and ends with the least forms of the pending queries.
class PredicateTest : public ::testing::Test {
  protected:
    PredicateTest() : fixture(std::make_unique<PredicateFixture>()), ctx(&fixture->ctx) {
        StgPredicateQueryHooks() = PredicateQueryHooks{};
    }
    ~PredicateTest() override { StgPredicateQueryHooks() = PredicateQueryHooks{}; }

    LONG_PTR Get(SettingItem item) { return fixture->Get(item); }
    void Set(SettingItem item, LONG_PTR value) { fixture->Set(item, value); }

    std::unique_ptr<PredicateFixture> fixture;
    SettingContext* ctx;
};
