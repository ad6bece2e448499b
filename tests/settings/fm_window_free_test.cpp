// The module table as the graphics and application libraries have it: the
// same rows without the interface's window parts.
#include "modules/fm_table.h"

#include <gtest/gtest.h>

namespace fm_window_free_test {

namespace {

TEST(FmWindowFreeTable, NoModuleTakesAWindowMessage) {
    INT count = 0;
    const FeatureModuleRecord* table = FmGetModuleTable(&count);
    ASSERT_EQ(count, kFmModuleCount);
    for (INT i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].onMessage, FmIgnoreMessage) << i;
        EXPECT_NE(table[i].onEvent, nullptr) << i;
        EXPECT_EQ(table[i].dataSize, i == kFmRowCoverChapter ? 8u : 0u) << i;
    }
}

} // namespace

} // namespace fm_window_free_test
