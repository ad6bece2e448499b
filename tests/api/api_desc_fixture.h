// A small description compiled for the interface tests, with the model
// record of the template: the fixture of tests that ask description nodes
// without a printer.  Subclasses name their settings in the vocabulary.
#pragma once

#include "settings/vocab_tables.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelp::api_test {

class ApiDescTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
        f.ctx.model = model;
    }
    void TearDown() override { f.ctx.model = nullptr; }
    bool Load(const std::string& text) { return f.Load(text, &vocabulary.table); }
    // A Numeric setting of the given range (the default is its minimum).
    static std::string Numeric(const char* name, int minimum, int maximum) {
        return std::string("*OpenUI *") + name + ": Numeric\n*NumericValue: 0 \"4 " +
               std::to_string(minimum) + " " + std::to_string(minimum) + " " +
               std::to_string(maximum) + " 1 10 1 1\"\n*CloseUI\n";
    }

    test::TestVocabulary vocabulary;
    test::EvaluatorFixture f;
    ModelSlot model[kModelSlotCount] = {};
    SettingContext* ctx = &f.ctx;
};

} // namespace zelp::api_test
