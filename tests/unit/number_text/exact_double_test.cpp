// The exact-double helpers against the host: quotients against hardware division (and,
// beyond 2^53, against the C library reading the exact decimal quotient), decimal text
// against strtod, rounding to int32 against nearbyint, magnitudes against fabs.

#include "number_text/exact_double.h"
#include "sim/simulated_run_time_error.h"
#include "unit/case_names.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

uint64_t bits_of(double value) {
    return __builtin_bit_cast(uint64_t, value);
}

int error_number_of(void (*request)()) {
    try {
        request();
    } catch (const SimulatedRunTimeError& error) {
        return error.error_number;
    }
    return -1;
}

// A random magnitude with a random number of bits, up to `max_bits`.
int64_t random_operand(std::mt19937_64& random, int max_bits) {
    const int bits = 1 + static_cast<int>(random() % max_bits);
    const int64_t magnitude = static_cast<int64_t>(random() >> (64 - bits));
    return (random() & 1) != 0 ? -magnitude : magnitude;
}

TEST(QuotientDouble, MatchesHardwareDivisionWhereOperandsAreExactDoubles) {
    std::mt19937_64 random(21);
    for (int i = 0; i < 5000; ++i) {
        const int64_t numerator = random_operand(random, 53);
        int64_t denominator = random_operand(random, 53);
        if (denominator == 0) {
            denominator = 7;
        }
        const double want = static_cast<double>(numerator) / static_cast<double>(denominator);
        ASSERT_EQ(bits_of(double_from_quotient(numerator, denominator)), bits_of(want))
            << numerator << " / " << denominator;
    }
}

// The quotient's decimal expansion, cut after enough digits to decide its rounding, with
// a "1" after the cut when anything was left, read by the C library's exact strtod.
double quotient_through_decimal_text(int64_t numerator, int64_t denominator) {
    const bool negative = (numerator < 0) != (denominator < 0);
    const unsigned long long n = numerator < 0 ? -numerator : numerator;
    const unsigned long long d = denominator < 0 ? -denominator : denominator;
    std::string text = negative ? "-" : "";
    text += std::to_string(n / d) + ".";
    unsigned __int128 remainder = n % d;
    for (int digit = 0; digit < 300 && remainder != 0; ++digit) {
        remainder *= 10;
        text += static_cast<char>('0' + static_cast<int>(remainder / d));
        remainder %= d;
    }
    if (remainder != 0) {
        text += '1';
    }
    return std::strtod(text.c_str(), nullptr);
}

TEST(QuotientDouble, IsCorrectlyRoundedForOperandsUpTo2To62) {
    std::mt19937_64 random(22);
    for (int i = 0; i < 4000; ++i) {
        const int64_t numerator = random_operand(random, 62);
        int64_t denominator = random_operand(random, 62);
        if (denominator == 0) {
            denominator = 3;
        }
        ASSERT_EQ(bits_of(double_from_quotient(numerator, denominator)),
                  bits_of(quotient_through_decimal_text(numerator, denominator)))
            << numerator << " / " << denominator;
    }
}

struct QuotientCase {
    int64_t numerator;
    int64_t denominator;
    double value;
};

class QuotientEdges : public testing::TestWithParam<QuotientCase> {};

TEST_P(QuotientEdges, GiveTheNearestDouble) {
    const QuotientCase& c = GetParam();
    EXPECT_EQ(bits_of(double_from_quotient(c.numerator, c.denominator)), bits_of(c.value))
        << c.numerator << " / " << c.denominator;
}

constexpr int64_t top = (int64_t{1} << 62) - 1;

INSTANTIATE_TEST_SUITE_P(
    Edges, QuotientEdges,
    testing::Values(QuotientCase{1, 3, 1.0 / 3}, QuotientCase{-500, 9100, -500.0 / 9100},
                    QuotientCase{0, 5, 0.0}, QuotientCase{0, -5, -0.0},
                    QuotientCase{7, -80, -0.0875}, QuotientCase{top, 1, 0x1p62},
                    QuotientCase{1, top, 0x1p-62}, QuotientCase{top, top, 1.0},
                    // 2^53 + 1 lies halfway between two doubles: the even one below.
                    QuotientCase{(int64_t{1} << 53) + 1, 1, 0x1p53},
                    // 2^53 + 3 lies halfway too: the even one above.
                    QuotientCase{(int64_t{1} << 53) + 3, 1, 0x1p53 + 4},
                    // Just above halfway only by a remainder far below the cut.
                    QuotientCase{(int64_t{1} << 61) + (int64_t{1} << 8) + 1, 1 << 8, 0x1p53 + 2}),
    [](const testing::TestParamInfo<QuotientCase>& info) {
        return row_name(info, std::to_string(info.param.numerator) + " over " +
                                  std::to_string(info.param.denominator));
    });

TEST(QuotientDouble, ZeroDenominatorIsDivisionByZero) {
    EXPECT_EQ(error_number_of([] { double_from_quotient(1, 0); }), 11);
    EXPECT_EQ(error_number_of([] { double_from_quotient(0, 0); }), 11);
}

double from_text(const std::string& digits, int32_t exponent, bool negative) {
    return double_from_decimal(digits.data(), static_cast<uint8_t>(digits.size()), exponent,
                               negative);
}

double strtod_of(const std::string& digits, long long exponent, bool negative) {
    const std::string text =
        std::string(negative ? "-" : "") + "0." + digits + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

void expect_same_as_strtod(const std::string& digits, int32_t exponent, bool negative) {
    ASSERT_EQ(bits_of(from_text(digits, exponent, negative)),
              bits_of(strtod_of(digits, exponent, negative)))
        << (negative ? "-0." : "0.") << digits << "e" << exponent;
}

std::string random_digits(std::mt19937_64& random, int count) {
    std::string digits;
    const int leading_zeros = (random() % 4 == 0) ? static_cast<int>(random() % 5) : 0;
    for (int i = 0; i < count; ++i) {
        digits += i < leading_zeros ? '0' : static_cast<char>('0' + random() % 10);
    }
    return digits;
}

struct ExponentRange {
    const char* name;
    int32_t lowest;
    int32_t highest;
    int longest_digits;
};

class DecimalDoubleRandom : public testing::TestWithParam<ExponentRange> {};

TEST_P(DecimalDoubleRandom, MatchesStrtod) {
    const ExponentRange& range = GetParam();
    std::mt19937_64 random(23);
    for (int i = 0; i < 1500; ++i) {
        const int count = 1 + static_cast<int>(random() % range.longest_digits);
        const int64_t span = int64_t{range.highest} - range.lowest + 1;
        const int32_t exponent =
            static_cast<int32_t>(range.lowest + static_cast<int64_t>(random() % span));
        expect_same_as_strtod(random_digits(random, count), exponent, (random() & 1) != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, DecimalDoubleRandom,
                         testing::Values(ExponentRange{"Ordinary", -30, 30, 20},
                                         ExponentRange{"LongDigitStrings", -40, 40, 255},
                                         ExponentRange{"NearOverflow", 300, 312, 40},
                                         ExponentRange{"Subnormal", -326, -300, 40},
                                         ExponentRange{"WholeRange", -345, 330, 255},
                                         ExponentRange{"HugeExponents", INT32_MIN, INT32_MAX, 30}),
                         [](const testing::TestParamInfo<ExponentRange>& info) {
                             return info.param.name;
                         });

// The exact decimal form of the point halfway between a double and the next one up,
// as digits and exponent for 0.d1d2... * 10^exponent; empty when it has over 255 digits.
struct DecimalForm {
    std::string digits;
    int32_t exponent;
};

DecimalForm halfway_above(double value) {
    const long double halfway =
        (static_cast<long double>(value) + std::nextafter(value, HUGE_VAL)) / 2;
    char text[1200];
    std::snprintf(text, sizeof text, "%.1000Le", halfway); // glibc prints it exactly
    std::string mantissa(text, std::strchr(text, 'e'));
    mantissa.erase(1, 1); // the point after the first digit
    while (mantissa.back() == '0') {
        mantissa.pop_back();
    }
    const int32_t exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
    if (mantissa.size() > 255) {
        return {"", 0};
    }
    return {mantissa, exponent};
}

// A digit string one unit of its last place higher.
std::string plus_one_unit(std::string digits) {
    int place = static_cast<int>(digits.size()) - 1;
    while (digits[place] == '9') {
        digits[place--] = '0';
    }
    ++digits[place];
    return digits;
}

TEST(DecimalDouble, HalfwayPointsAndTheirNeighboursMatchStrtod) {
    std::mt19937_64 random(24);
    int halfway_points = 0;
    while (halfway_points < 1000) {
        const int binary_exponent = static_cast<int>(random() % 300) - 150;
        const double value =
            std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, binary_exponent);
        const DecimalForm halfway = halfway_above(value);
        if (halfway.digits.empty()) {
            continue;
        }
        ++halfway_points;
        const bool negative = (random() & 1) != 0;
        expect_same_as_strtod(halfway.digits, halfway.exponent, negative);
        // Cut below the last digit (just below halfway), and one unit above that cut.
        const std::string cut = halfway.digits.substr(0, halfway.digits.size() - 1);
        expect_same_as_strtod(cut, halfway.exponent, negative);
        expect_same_as_strtod(plus_one_unit(cut), halfway.exponent, negative);
        if (halfway.digits.size() < 255) {
            expect_same_as_strtod(halfway.digits + "1", halfway.exponent, negative);
        }
    }
}

TEST(DecimalDouble, ShortestTextsOfRandomDoublesComeBackExactly) {
    std::mt19937_64 random(25);
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = random() & ~(uint64_t{1} << 63);
        if (i % 3 == 0) {
            bits >>= 12; // subnormal
        }
        const double value = __builtin_bit_cast(double, bits);
        if (!std::isfinite(value)) {
            continue;
        }
        char text[40];
        std::snprintf(text, sizeof text, "%.16e", value);
        std::string digits(text, std::strchr(text, 'e'));
        digits.erase(1, 1);
        const int32_t exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
        ASSERT_EQ(bits_of(from_text(digits, exponent, false)), bits) << text;
    }
}

struct DecimalCase {
    const char* name;
    const char* digits;
    int32_t exponent;
    bool negative;
    double value;
};

class DecimalDoubleEdges : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalDoubleEdges, GiveTheNearestDouble) {
    const DecimalCase& c = GetParam();
    EXPECT_EQ(bits_of(from_text(c.digits, c.exponent, c.negative)), bits_of(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DecimalDoubleEdges,
    testing::Values(
        DecimalCase{"Five", "5", 1, false, 5.0}, DecimalCase{"Tenth", "1", 0, false, 0.1},
        DecimalCase{"LeadingZeros", "0005", 4, false, 5.0},
        DecimalCase{"AllZeros", "000", 7, false, 0.0},
        DecimalCase{"NegativeZero", "0", 0, true, -0.0},
        DecimalCase{"Largest", "17976931348623157", 309, false, DBL_MAX},
        // Just below halfway between the largest double and 2^1024: still the largest.
        DecimalCase{"BelowOverflowHalfway", "17976931348623158079", 309, false, DBL_MAX},
        // Halfway itself has 309 digits; a cut of it rounded up lies just above.
        DecimalCase{"AboveOverflowHalfway",
                    "1797693134862315807937289714053034150799341327100378269361737790", 309, false,
                    HUGE_VAL},
        DecimalCase{"Overflow", "1", 310, true, -HUGE_VAL},
        DecimalCase{"HugeExponent", "1", INT32_MAX, false, HUGE_VAL},
        DecimalCase{"HugeNegativeExponent", "9", INT32_MIN, true, -0.0},
        DecimalCase{"HugeExponentOfZero", "0", INT32_MAX, false, 0.0},
        DecimalCase{"LeadingZerosBringBackIntoRange", "0001", 311, false, 1e307},
        DecimalCase{"SmallestSubnormal", "5", -323, false, DBL_TRUE_MIN},
        // Half the smallest subnormal lies between these two cuts of its digits.
        DecimalCase{"JustBelowHalfSmallestSubnormal", "247032822920623272", -323, false, 0.0},
        DecimalCase{"JustAboveHalfSmallestSubnormal", "247032822920623273", -323, true,
                    -DBL_TRUE_MIN},
        DecimalCase{"SmallestNormal", "22250738585072014", -307, false, DBL_MIN}),
    [](const testing::TestParamInfo<DecimalCase>& info) { return info.param.name; });

struct RoundCase {
    const char* name;
    double value;
    int32_t result;
};

class RoundToInt32Edges : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt32Edges, RoundToNearestEven) {
    EXPECT_EQ(round_to_int32(GetParam().value), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RoundToInt32Edges,
    testing::Values(RoundCase{"HalfToZero", 0.5, 0}, RoundCase{"OneAndAHalfToTwo", 1.5, 2},
                    RoundCase{"TwoAndAHalfToTwo", 2.5, 2}, RoundCase{"NegativeHalfToZero", -0.5, 0},
                    RoundCase{"NegativeTwoAndAHalf", -2.5, -2},
                    RoundCase{"JustAboveHalf", 0.5000000000000001, 1},
                    RoundCase{"JustBelowHalf", 0.49999999999999994, 0},
                    RoundCase{"Subnormal", DBL_TRUE_MIN, 0}, RoundCase{"NegativeZero", -0.0, 0},
                    RoundCase{"Largest", 2147483647.0, INT32_MAX},
                    RoundCase{"LargestPlusBelowHalf", 2147483647.4999998, INT32_MAX},
                    RoundCase{"Smallest", -2147483648.0, INT32_MIN},
                    // Halfway below the smallest: the even neighbour is the smallest itself.
                    RoundCase{"SmallestMinusHalf", -2147483648.5, INT32_MIN},
                    RoundCase{"Duration", 18.2 * 5, 91}),
    [](const testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

struct OverflowCase {
    const char* name;
    double value;
};

class RoundToInt32Overflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(RoundToInt32Overflow, IsTheOverflowError) {
    static double value;
    value = GetParam().value;
    EXPECT_EQ(error_number_of([] { round_to_int32(value); }), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundToInt32Overflow,
    testing::Values(OverflowCase{"LargestPlusHalf", 2147483647.5},
                    OverflowCase{"TwoTo31", 2147483648.0},
                    OverflowCase{"SmallestMinusOne", -2147483649.0},
                    OverflowCase{"SmallestMinusOneAndAHalf", -2147483649.5},
                    OverflowCase{"TwoTo52", 0x1p52}, OverflowCase{"LargestDouble", DBL_MAX},
                    OverflowCase{"NegativeLargestDouble", -DBL_MAX},
                    OverflowCase{"Infinity", HUGE_VAL}, OverflowCase{"NegativeInfinity", -HUGE_VAL},
                    OverflowCase{"NotANumber", NAN}),
    [](const testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });

TEST(RoundToInt32, MatchesNearbyintAcrossTheRange) {
    std::mt19937_64 random(26);
    for (int i = 0; i < 5000; ++i) {
        // Mostly near the integers, with halves, up to a little beyond the range.
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 34) - 2);
        double value = static_cast<double>(random() % 1000001) / 1000000.0 * scale;
        if (i % 4 == 0) {
            value = std::floor(value) + 0.5;
        }
        if ((random() & 1) != 0) {
            value = -value;
        }
        const double want = std::nearbyint(value);
        if (want >= -2147483648.0 && want <= 2147483647.0) {
            ASSERT_EQ(round_to_int32(value), static_cast<int32_t>(want)) << value;
        } else {
            static double over;
            over = value;
            ASSERT_EQ(error_number_of([] { round_to_int32(over); }), 6) << value;
        }
    }
}

TEST(AbsoluteValue, ClearsOnlyTheSignBit) {
    std::mt19937_64 random(27);
    const double edges[] = {-0.0, 0.0, -HUGE_VAL, -DBL_TRUE_MIN, -DBL_MAX, -NAN, -1.5};
    for (double value : edges) {
        EXPECT_EQ(bits_of(absolute_value(value)), bits_of(std::fabs(value))) << value;
    }
    for (int i = 0; i < 2000; ++i) {
        const double value = __builtin_bit_cast(double, random());
        ASSERT_EQ(bits_of(absolute_value(value)), bits_of(std::fabs(value)));
    }
}

} // namespace
