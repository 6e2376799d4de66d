// Decimal digits: the worked values, and the integer code against the exact reference over
// doubles of every kind (random bits, subnormals, short decimals, neighbours of powers
// of ten, the extremes).

#include "extended_reference.h"
#include "number_text/decimal_digits.h"
#include "unit/case_names.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string digits_of(const DecimalDigits& d) {
    return std::string(d.digits, d.digit_count);
}

std::string describe(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

struct DigitsCase {
    double value;
    bool negative;
    const char* digits;
    int exponent;
};

class DecimalDigitsCases : public testing::TestWithParam<DigitsCase> {};

TEST_P(DecimalDigitsCases, GiveSignDigitsAndExponent) {
    const DigitsCase& c = GetParam();
    const DecimalDigits d = decimal_digits(c.value);
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(digits_of(d), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecimalDigitsCases,
    testing::Values(DigitsCase{0.0, false, "0", 0}, DigitsCase{-0.0, false, "0", 0},
                    DigitsCase{0.05, false, "5", -1}, DigitsCase{-0.05, true, "5", -1},
                    DigitsCase{18.2, false, "182", 2}, DigitsCase{1024, false, "1024", 4},
                    DigitsCase{0.285, false, "285", 0},
                    DigitsCase{7.0 / 80, false, "8749999999999999", -1},
                    DigitsCase{9.87, false, "9869999999999999", 1},
                    DigitsCase{1.0 / 3, false, "3333333333333333", 0},
                    DigitsCase{500.0 / 9100, false, "5494505494505494", -1},
                    DigitsCase{1, false, "1", 1}, DigitsCase{0.1, false, "1", 0},
                    DigitsCase{86399.95, false, "8639995", 5},
                    DigitsCase{DBL_MAX, false, "1797693134862316", 309},
                    DigitsCase{DBL_MIN, false, "2225073858507201", -307},
                    DigitsCase{DBL_TRUE_MIN, false, "4940656458412465", -323},
                    DigitsCase{-1e300, true, "1", 301}),
    [](const testing::TestParamInfo<DigitsCase>& info) {
        return row_name(info, info.param.digits);
    });

void expect_same_as_reference(double value) {
    const DecimalDigits got = decimal_digits(value);
    const DecimalDigits want = reference_decimal_digits(value);
    ASSERT_EQ(digits_of(got), digits_of(want)) << describe(value);
    ASSERT_EQ(got.exponent, want.exponent) << describe(value);
    ASSERT_EQ(got.negative, want.negative) << describe(value);
    // The form itself: 1 to 16 digits, neither end "0" (unless the value is zero).
    ASSERT_GE(got.digit_count, 1) << describe(value);
    ASSERT_LE(got.digit_count, 16) << describe(value);
    if (value != 0) {
        ASSERT_NE(got.digits[0], '0') << describe(value);
        ASSERT_NE(got.digits[got.digit_count - 1], '0') << describe(value);
    }
}

std::vector<double> random_bit_doubles(std::mt19937_64& random, int count) {
    std::vector<double> values;
    while (static_cast<int>(values.size()) < count) {
        const double value = __builtin_bit_cast(double, random());
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    return values;
}

std::vector<double> random_subnormals(std::mt19937_64& random, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        const uint64_t fraction = random() >> (12 + random() % 52);
        values.push_back(__builtin_bit_cast(double, fraction == 0 ? 1 : fraction));
    }
    return values;
}

// Values written with few digits, where the bias decides between "x" and "x-1...9".
std::vector<double> random_short_decimals(std::mt19937_64& random, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        char text[48];
        unsigned long long limit = 10;
        for (int digits = 1 + static_cast<int>(random() % 15); digits > 1; --digits) {
            limit *= 10;
        }
        const int exponent = static_cast<int>(random() % 80) - 40;
        std::snprintf(text, sizeof text, "%llue%d", random() % limit, exponent);
        values.push_back(std::strtod(text, nullptr) * ((random() & 1) != 0 ? 1 : -1));
    }
    return values;
}

std::vector<double> powers_of_ten_and_neighbours() {
    std::vector<double> values;
    for (int power = -323; power <= 308; ++power) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", power);
        const double value = std::strtod(text, nullptr);
        values.push_back(value);
        values.push_back(std::nextafter(value, 0.0));
        values.push_back(std::nextafter(value, HUGE_VAL));
    }
    return values;
}

struct ValueSource {
    const char* name;
    std::vector<double> (*make)();
};

class DecimalDigitsAgainstReference : public testing::TestWithParam<ValueSource> {};

TEST_P(DecimalDigitsAgainstReference, AgreeOnEveryValue) {
    for (double value : GetParam().make()) {
        expect_same_as_reference(value);
    }
}

std::mt19937_64& source_random() {
    static std::mt19937_64 random(77);
    return random;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DecimalDigitsAgainstReference,
    testing::Values(
        ValueSource{"RandomBits", [] { return random_bit_doubles(source_random(), 4000); }},
        ValueSource{"Subnormals", [] { return random_subnormals(source_random(), 2000); }},
        ValueSource{"ShortDecimals", [] { return random_short_decimals(source_random(), 4000); }},
        ValueSource{"PowersOfTen", powers_of_ten_and_neighbours},
        ValueSource{"Extremes",
                    [] {
                        return std::vector<double>{
                            DBL_MAX,      -DBL_MAX,      DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                            DBL_TRUE_MIN, -DBL_TRUE_MIN, 1.0,     0.5,
                            2.0};
                    }}),
    [](const testing::TestParamInfo<ValueSource>& info) { return info.param.name; });

} // namespace
