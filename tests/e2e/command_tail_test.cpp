// How the command tail sets the duration and the live display, seen on the screen that
// PENDULIX.COM leaves behind and in how long it ran.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

namespace {

struct TailCase {
    const char* name;
    const char* tail;
    int seconds;
    bool blanked;
    NotOn not_on = {};
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << "tail \"" << c.tail << "\"";
}

class CommandTail : public PcCaseTest<TailCase> {};

// The ticks a PC takes beyond the others to load and start the program. Bochs's floppy
// drive takes its time as a real one does (seek, rotation, transfer at 500 kbit/s):
// loading PENDULIX.COM's 11 KB takes about 7 BIOS ticks there. MS-DOS runs at about a
// million instructions a second, where unpacking and starting the program take about 2
// ticks more than at the others' 3.9 million. The other PCs load it at once.
long loading_ticks(Pc emulator) {
    return emulator == Pc::bochs ? 8 : emulator == Pc::msdos ? 2 : 0;
}

TEST_P(CommandTail, BannerDurationAndLiveRowFollowTheTail) {
    const auto& [emulator, c] = GetParam();
    // QEMU at shift 8 needs about 1.3 real seconds per emulated one alone; on a loaded
    // host (eight cases at once on two cores) the 30-second row took over a minute.
    const PcOutcome outcome =
        run_on_pc({.pc = emulator, .child_tail = c.tail, .time_limit_seconds = 2 * c.seconds + 40});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);

    const std::string row1 = trimmed_row(result, 1);
    EXPECT_EQ(row1.rfind("Pendulix: Version 2.58 ", 0), 0u) << row1;
    EXPECT_EQ(row1.size(), 79u) << row1;
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(trimmed_row(result, row), expected_banner_row(row, c.seconds)) << "row " << row;
    }

    const std::string row6 = trimmed_row(result, 6);
    if (c.blanked) {
        EXPECT_EQ(row6, "          ** Difference display blanked **");
    } else {
        EXPECT_EQ(row6.substr(0, 10), std::string(10, ' ')) << row6;
        EXPECT_TRUE(is_consistent_difference_text(row6.substr(10))) << row6;
    }
    EXPECT_EQ(trimmed_row(result, 7), "");

    const auto values = find_count_line(screen_text(result), values_line(c.seconds));
    ASSERT_TRUE(values) << describe(outcome);
    EXPECT_EQ(values->rate, rate_text(values->count, c.seconds, 0));

    // The run itself lasts the duration shown: the child's whole life in BIOS ticks is the
    // duration plus at most the edge wait, the loading, and the start and end of the program.
    EXPECT_GE(result.child_ticks, bios_ticks_in(c.seconds) - 1);
    EXPECT_LE(result.child_ticks, bios_ticks_in(c.seconds) + 6 + loading_ticks(emulator));
}

// On Bochs, MS-DOS and v86 only the first row runs: how the program reads its tail is its own
// code, alike on every PC, and the other three PCs show every row.
const NotOn first_row_enough = {{Pc::bochs, tail_is_the_programs_own},
                                {Pc::msdos, tail_is_the_programs_own},
                                {Pc::v86, tail_is_the_programs_own}};

const TailCase tail_cases[] = {
    {"Empty", "", 5, false},
    {"NumberAndOption", " 10 Blanked", 10, true, first_row_enough},
    {"OptionBeforeNumber", " Blanked 10", 5, true, first_row_enough},
    {"Negative", " -12", 12, false, first_row_enough},
    {"HalfRoundsUpToEven", " 7.5", 8, false, first_row_enough},
    {"HalfRoundsDownToEven", " 6.5", 6, false, first_row_enough},
    {"BelowMinimum", " 3", 5, false, first_row_enough},
    {"BlanksInsideNumber", " 1 2", 12, false, first_row_enough},
    {"OptionInsideWord", " unblanked 30", 5, true, first_row_enough},
    {"SlashOption", " 6 /blank", 6, true, first_row_enough},
    {"Hexadecimal", " &H1E", 30, false, first_row_enough},
};

INSTANTIATE_TEST_SUITE_P(Tails, CommandTail, on_each_pc(tail_cases), pc_case_name<TailCase>);

} // namespace
