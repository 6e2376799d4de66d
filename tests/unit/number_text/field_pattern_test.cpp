// Field patterns: one value in one field (rounding, plain and "%" forms, exponent form),
// whole patterns with fewer and more values than fields, and the refused patterns.

#include "number_text/field_pattern.h"
#include "sim/simulated_run_time_error.h"
#include "unit/case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string fields_text(const char* pattern, const std::vector<double>& values) {
    const FieldText text =
        format_fields(pattern, values.data(), static_cast<uint8_t>(values.size()));
    return std::string(text.chars, text.length);
}

struct FieldCase {
    const char* field;
    double value;
    const char* text;
};

class OneField : public testing::TestWithParam<FieldCase> {};

std::string field_row_name(const testing::TestParamInfo<FieldCase>& info) {
    return row_name(info, info.param.text);
}

TEST_P(OneField, LaysTheValueOut) {
    EXPECT_EQ(fields_text(GetParam().field, {GetParam().value}), GetParam().text)
        << GetParam().field << " " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    TwoPlacesTwoDecimals, OneField,
    testing::Values(FieldCase{"##.##", 0.05, " 0.05"}, FieldCase{"##.##", 34.61, "34.61"},
                    FieldCase{"##.##", 0, " 0.00"}, FieldCase{"##.##", -0.0, " 0.00"},
                    FieldCase{"##.##", -0.05, "-0.05"}, FieldCase{"##.##", -1.5, "-1.50"},
                    FieldCase{"##.##", -12.5, "%-12.50"},
                    FieldCase{"##.##", -86399.95, "%-86399.95"}, FieldCase{"##.##", 0.005, " 0.01"},
                    FieldCase{"##.##", -0.005, "-0.01"}, FieldCase{"##.##", -0.004, "-0.00"},
                    FieldCase{"##.##", -0.0001, "-0.00"}, FieldCase{"##.##", 0.285, " 0.29"},
                    FieldCase{"##.##", 0.125, " 0.13"}, FieldCase{"##.##", 2.675, " 2.68"},
                    FieldCase{"##.##", 1.005, " 1.01"}, FieldCase{"##.##", 0.999, " 1.00"},
                    FieldCase{"##.##", 99.995, "%100.00"}, FieldCase{"##.##", 59.95, "59.95"},
                    FieldCase{"##.##", 0.06, " 0.06"}),
    field_row_name);

INSTANTIATE_TEST_SUITE_P(
    ThreeDecimals, OneField,
    testing::Values(
        FieldCase{"###.###", 18.2, " 18.200"}, FieldCase{"###.###", 0, "  0.000"},
        FieldCase{"###.###", 0.0625, "  0.063"}, FieldCase{"###.###", 7.0 / 80, "  0.087"},
        FieldCase{"###.###", 999.9994, "999.999"}, FieldCase{"###.###", 999.9995, "%1000.000"},
        FieldCase{"###.###", 1000, "%1000.000"}, FieldCase{"###.###", 12345678.9, "% 12.346D+06"},
        FieldCase{"###.###", -12345678.9, "%-12.346D+06"}, FieldCase{"####.###", 1024, "1024.000"},
        FieldCase{"####.###", 18.2, "  18.200"}, FieldCase{"####.###", 0, "   0.000"},
        FieldCase{"####.###", -314604.4, "%-314604.400"},
        FieldCase{"####.###", 99999999.9999, "% 100.000D+06"}),
    field_row_name);

INSTANTIATE_TEST_SUITE_P(
    FiveDecimals, OneField,
    testing::Values(FieldCase{"#.#####", 500.0 / 9100, "0.05495"},
                    FieldCase{"#.#####", 0.055, "0.05500"}, FieldCase{"#.#####", 1, "1.00000"},
                    FieldCase{"#.#####", 9.999995, "%10.00000"},
                    FieldCase{"#.#####", -0.05, "-.05000"}, FieldCase{"#.#####", 0.05, "0.05000"},
                    FieldCase{"#.#####", 0.000005, "0.00001"},
                    FieldCase{"#.#####", 999999.99, "%0.10000D+07"},
                    FieldCase{"#.#####", -999999.99, "%-.10000D+07"},
                    // Beyond the sixteenth significant digit every place shows "0".
                    FieldCase{"#.####################", 1.0 / 3, "0.33333333333333330000"},
                    FieldCase{"#####################.##", 1e20 / 3, " 33333333333333330000.00"}),
    field_row_name);

// Fields of other shapes: no decimals, a bare point, no places before the point, and an
// exponent of three digits.
INSTANTIATE_TEST_SUITE_P(
    OtherShapes, OneField,
    testing::Values(FieldCase{"###", 12.5, " 13"}, FieldCase{"###", -0.4, " -0"},
                    FieldCase{"##.", 7.25, " 7."}, FieldCase{".##", 0.456, ".46"},
                    FieldCase{".##", -0.456, "%-.46"}, FieldCase{".##", 3.5, "%3.50"},
                    FieldCase{"#", 1234567, "%1D+06"}, FieldCase{"#", 9876543, "%1D+07"},
                    FieldCase{"###", 1e9, "% 10D+08"}, FieldCase{"##.#", 1e200, "% 1.0D+%0"},
                    FieldCase{"##.#", -2.5e-300, "-0.0"},
                    FieldCase{"########################", 12345.0, "                   12345"}),
    field_row_name);

struct PatternCase {
    const char* pattern;
    std::vector<double> values;
    const char* text;
};

class WholePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(WholePattern, GivesTheLine) {
    EXPECT_EQ(fields_text(GetParam().pattern, GetParam().values), GetParam().text);
}

constexpr const char* difference_line = "##.## - ##.## = ##.##";
constexpr const char* average_line =
    "          The average increment over this period was #.##### second.";

INSTANTIATE_TEST_SUITE_P(
    Lines, WholePattern,
    testing::Values(
        PatternCase{difference_line, {34.61, 34.56, 0.05}, "34.61 - 34.56 =  0.05"},
        PatternCase{difference_line, {0.01, 59.95, 0.06}, " 0.01 - 59.95 =  0.06"},
        PatternCase{difference_line, {0, 59.95, -86399.95}, " 0.00 - 59.95 = %-86399.95"},
        PatternCase{difference_line, {1, 2, 3, 4, 5}, " 1.00 -  2.00 =  3.00 4.00 -  5.00 = "},
        PatternCase{difference_line, {0, 59.95}, " 0.00 - 59.95 = "},
        PatternCase{difference_line, {}, ""},
        PatternCase{"###.### per second.", {18.2}, " 18.200 per second."},
        PatternCase{"###.### per second.", {18.2, 0.5}, " 18.200 per second.  0.500 per second."},
        PatternCase{"####.### per second.", {1024}, "1024.000 per second."},
        PatternCase{average_line,
                    {500.0 / 9100},
                    "          The average increment over this period was 0.05495 second."},
        // Leading literal text comes again when the pattern starts over.
        PatternCase{"[#]", {1, 2}, "[1][2]"},
        // Points that start no field, and characters other patterns treat as special,
        // are literal text.
        PatternCase{". #.. +#- $$#,# **! & _#", {1, 2, 3, 4}, ". 1.. +2- $$3,4 **! & _"},
        // A point directly followed by a place starts a field; after a field's decimals
        // the next point starts the next one.
        PatternCase{"#.#.#", {1.25, 0.5}, "1.3.5"}),
    [](const testing::TestParamInfo<PatternCase>& info) {
        return row_name(info, info.param.text);
    });

struct RefusedCase {
    const char* name;
    const char* pattern;
};

class RefusedPattern : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPattern, IsIllegalFunctionCall) {
    const double value = 1;
    try {
        format_fields(GetParam().pattern, &value, 1);
        ADD_FAILURE() << "no error for \"" << GetParam().pattern << "\"";
    } catch (const SimulatedRunTimeError& error) {
        EXPECT_EQ(error.error_number, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RefusedPattern,
    testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"NoField", "per second."},
                    RefusedCase{"OnlyAPoint", "."}, RefusedCase{"PointAtTheEnd", "values ."},
                    RefusedCase{"TwentyFivePlaces", "#########################"},
                    RefusedCase{"TwentyFiveWithPoint", "############.############"},
                    RefusedCase{"TooWideAfterAGoodField", "##.## then ####################.####"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(WidestField, TwentyFourCharactersAreAccepted) {
    EXPECT_EQ(fields_text("###########.############", {0.5}), "          0.500000000000");
}

TEST(LongResult, BeyondTheCapacityIsAnErrorNotAnOverrun) {
    const std::vector<double> values(60, 1.0); // 60 * 5 characters
    try {
        fields_text("##.##", values);
        ADD_FAILURE() << "no error";
    } catch (const SimulatedRunTimeError& error) {
        EXPECT_EQ(error.error_number, 7);
    }
    // Exactly the capacity still fits: 51 values of five characters.
    EXPECT_EQ(fields_text("##.##", std::vector<double>(51, 1.0)).size(), FieldText::capacity);
}

} // namespace
