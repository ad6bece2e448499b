// Names copied for the vocabulary lookups: every length up to the longest
// name the tables hold, the empty token of a rule included, and nothing
// longer.
#include "description/desc_value_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>

TEST(ValueTextTest, NameCopyTakesEveryLengthUpToTheLongestName) {
    const std::string longest(kDscNameMax, 'N');
    const std::string tooLong(kDscNameMax + 1, 'N');
    const struct {
        std::string_view word;
        bool copied;
        std::string_view expected;
    } cases[] = {
        {std::string_view(), true, ""}, // an empty token: no bytes, no pointer
        {std::string_view("", 0), true, ""},
        {"A", true, "A"},
        {"PaperSize", true, "PaperSize"},
        {longest, true, longest},
        {tooLong, false, ""},
    };
    for (const auto& c : cases) {
        char buffer[kDscNameMax + 1];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(DscNameCopy(c.word, buffer), c.copied) << c.word.size();
        EXPECT_EQ(std::string_view(buffer), c.expected) << c.word.size();
    }
}
