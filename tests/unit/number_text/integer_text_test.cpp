// Integer text: the sign place, the digits without leading zeros and the trailing blank,
// across the whole signed 32-bit range.

#include "number_text/integer_text.h"
#include "unit/case_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string text_of(int32_t value) {
    const IntegerText text = format_integer(value);
    return std::string(text.chars, text.length);
}

struct IntegerCase {
    int32_t value;
    const char* text;
};

class IntegerTextCases : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTextCases, GivesSignPlaceDigitsAndBlank) {
    EXPECT_EQ(text_of(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, IntegerTextCases,
                         testing::Values(IntegerCase{91, " 91 "}, IntegerCase{5, " 5 "},
                                         IntegerCase{-1, "-1 "}, IntegerCase{65536, " 65536 "},
                                         IntegerCase{0, " 0 "}, IntegerCase{10, " 10 "},
                                         IntegerCase{-100, "-100 "},
                                         IntegerCase{2147483647, " 2147483647 "},
                                         IntegerCase{-2147483647 - 1, "-2147483648 "}),
                         [](const testing::TestParamInfo<IntegerCase>& info) {
                             return row_name(info, info.param.text);
                         });

TEST(IntegerText, MatchesTheHostsDecimalTextForRandomValues) {
    std::mt19937 random(2024);
    for (int i = 0; i < 3000; ++i) {
        const int32_t value = static_cast<int32_t>(random() >> (random() % 32));
        const int32_t signed_value = (random() & 1) != 0 ? -value : value;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%c%ld ", signed_value < 0 ? '-' : ' ',
                      signed_value < 0 ? -static_cast<long>(signed_value)
                                       : static_cast<long>(signed_value));
        ASSERT_EQ(text_of(signed_value), expected) << signed_value;
    }
}

} // namespace
