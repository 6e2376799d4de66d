// The run settings read from the command tail: the option word, the number at the start
// of the tail in all its forms, rounding, the minimum, and "Overflow" before the screen.

#include "measure/run_settings.h"
#include "unit/case_names.h"

#include "sim/simulated_command_tail.h"
#include "sim/simulated_run_time_error.h"
#include "unit/console/fresh_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TailCase {
    std::string tail; // the bytes from offset 81h, up to and including the end of the tail
    int32_t duration_seconds;
    bool show_differences;
};

void PrintTo(const TailCase& tail_case, std::ostream* out) {
    *out << testing::PrintToString(tail_case.tail);
}

RunSettings settings_for(const std::string& tail_bytes) {
    set_simulated_command_tail_bytes(tail_bytes);
    return read_run_settings();
}

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, GivesTheSettings) {
    const RunSettings settings = settings_for(GetParam().tail);
    EXPECT_EQ(settings.duration_seconds, GetParam().duration_seconds);
    EXPECT_EQ(settings.show_differences, GetParam().show_differences);
}

// clang-format off
const TailCase documented_tails[] = {
    {"\r", 5, true},
    {"10\r", 10, true},
    {"10 Blanked\r", 10, false},
    {"Blanked 10\r", 5, false},
    {"3\r", 5, true},
    {"-12\r", 12, true},
    {"7.5\r", 8, true},
    {"6.5\r", 6, true},
    {"2 0\r", 20, true},
    {"10 20\r", 1020, true},
    {"1E2\r", 100, true},
    {"30 /blank\r", 30, false},
    {"unblanked 30\r", 5, false},
    {"&H1E\r", 30, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Documented, CommandTail, testing::ValuesIn(documented_tails),
                         printed_row_name<TailCase>);

// clang-format off
const TailCase tail_text_cases[] = {
    {"     \r",                         5,  true},  // only blanks
    {"   10\r",                        10,  true},  // blanks before
    {std::string(125, ' ') + "9\r",    9,  true},  // the last byte of the area
    {std::string(125, ' ') + "42",     42,  true},  // no CR in the whole area
    {"10\rBLANK 99",                   10,  true},  // the CR ends the tail
    {std::string("10\0BLANK", 8),      10,  true},  // so does a NUL
    {"BlAnK\r",                         5, false},
    {"xblankx\r",                       5, false},
    {"BLAN K\r",                        5,  true},
    {"\xE9\x31\x30\r",                  5,  true},  // a byte above 7Fh is no number
    {"\xE2lank\r",                      5,  true},  // and is not folded into a letter
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(TailText, CommandTail, testing::ValuesIn(tail_text_cases),
                         printed_row_name<TailCase>);

// clang-format off
const TailCase decimal_cases[] = {
    {"\t\n 42\r",               42, true},  // white space before
    {"1\t0\n0\r",              100, true},  // and inside
    {"- 90\r",                 90, true},  // between the sign and the digits
    {"+ 1 2\r",                12, true},
    {"1e2\r",                 100, true},  // the exponent letter in either case
    {"1D2\r",                 100, true},
    {"1d+2\r",                100, true},
    {"250E-1\r",               25, true},
    {"1 E 2\r",               100, true},
    {"10 Days\r",              10, true},  // the letter alone is exponent 0
    {"10E\r",                  10, true},
    {"10E+\r",                 10, true},
    {"12.34.5\r",              12, true},  // a second point ends the number
    {".5E2\r",                 50, true},  // the point first
    {"50.\r",                  50, true},  // and last
    {"5.5\r",                   6, true},  // halfway to even, upwards
    {"12.5\r",                 12, true},  // and downwards
    {"13.5\r",                 14, true},
    {"4.5\r",                   5, true},  // 4, raised to the minimum
    {"0." + std::string(60, '0') + "42E62\r", 42, true},
    {std::string(100, '0') + "7\r",          7, true},
    {"1E-400\r",                5, true},  // far too small is zero
    {"2147483647\r",   2147483647, true},
    {"2147483647.4\r", 2147483647, true},
    {"-2147483647\r",  2147483647, true},
    {".\r",                     5, true},  // a sign or point with no digit is 0
    {"-\r",                     5, true},
    {"+.\r",                    5, true},
    {"-.E3\r",                  5, true},
    {"+-5\r",                   5, true},
    {"/10\r",                   5, true},
    {"E5\r",                    5, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Decimal, CommandTail, testing::ValuesIn(decimal_cases),
                         printed_row_name<TailCase>);

// clang-format off
const TailCase based_cases[] = {
    {"&HFF\r",       255,  true},
    {"&hff\r",       255,  true},
    {"&H00001E\r",    30,  true},
    {"&O77\r",        63,  true},
    {"&77\r",         63,  true},
    {"&79\r",          7,  true},  // 9 is no octal digit
    {"&H7FFF\r",   32767,  true},
    {"&H8000\r",   32768,  true},  // -32768
    {"&HFFF0\r",      16,  true},  // -16
    {"&HFFFF\r",       5,  true},  // -1
    {"&O177777\r",     5,  true},  // -1
    {"&\r",            5,  true},  // no digit of the base is 0
    {"&H\r",           5,  true},
    {"&O\r",           5,  true},
    {"&8\r",           5,  true},
    {"&HG1\r",         5,  true},
    {"& H1E\r",        5,  true},  // no white space inside
    {"&H1 E\r",        5,  true},
    {"&H1E BLANK\r",  30, false},
    {" \t&H1E\r",     30,  true},
    {"-&H1E\r",        5,  true},  // a sign takes no prefix
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Based, CommandTail, testing::ValuesIn(based_cases),
                         printed_row_name<TailCase>);

TEST(RunSettingsFromTail, StopsAfterTheGivenLength) {
    const RunSettings settings = run_settings_from_tail("12345 BLANK", 2);
    EXPECT_EQ(settings.duration_seconds, 12);
    EXPECT_TRUE(settings.show_differences);
}

class OverflowingTail : public testing::TestWithParam<std::string> {};

TEST_P(OverflowingTail, IsOverflowBeforeTheScreenIsTouched) {
    start_fresh_console(SimulatedScreenConfig{}, true);
    try {
        settings_for(GetParam() + "\r");
        FAIL() << "no run-time error";
    } catch (const SimulatedRunTimeError& error) {
        EXPECT_EQ(error.error_number, 6);
    }
    EXPECT_FALSE(simulated_screen_started());
    EXPECT_EQ(simulated_output_console_queries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(RunSettings, OverflowingTail,
                         testing::Values("3000000000", "1E400", "1D309", "-1E400", "2147483647.5",
                                         "2147483648", "-2147483648", "1E10", "1E99999999999999",
                                         std::string(120, '9'), "&H10000", "&O200000", "&1000000"),
                         printed_row_name<std::string>);

} // namespace
