// Other software sets the clock back by 13 hours during a run, across half a day, and
// forward again two seconds later (driver option B, from 23:30:00 on). The DOS date stays,
// so the fall is a set-back, not midnight: the run goes on to its end and its report, with
// the counts of any 8-second run, on every emulator.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int seconds = 8;

class ClockSetBack : public PcTest {};

TEST_P(ClockSetBack, AcrossHalfADayIsNotMidnight) {
    const PcOutcome outcome = run_on_pc(
        {.pc = GetParam(),
         .driver = {.fill_screen = true, .clock_set_back = true, .break_checking_on = true},
         .child_tail = " 8",
         .time_limit_seconds = 60});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.before.break_checking, 1);
    EXPECT_EQ(result.clock_before.day, result.clock_after.day);
    EXPECT_EQ(result.clock_before.hours, 23);
    EXPECT_EQ(result.clock_after.hours, 23);

    // The run lasted its 8 seconds and a clock step: the set-back and the setting forward
    // cancel in the BIOS count the driver reads on both sides.
    const long run_ticks = bios_ticks_in(seconds);
    EXPECT_GE(result.child_ticks, run_ticks - 1);
    EXPECT_LE(result.child_ticks, run_ticks + 18);

    const std::string text = screen_text(result);
    const auto values = find_count_line(text, values_line(seconds));
    const auto dos_ticks = find_count_line(text, dos_ticks_line);
    const auto timer = find_count_line(text, timer_line);
    ASSERT_TRUE(values && dos_ticks && timer) << text;
    EXPECT_LE(std::labs(timer->count - run_ticks), 2) << timer->count;
    EXPECT_LE(std::labs(dos_ticks->count - timer->count), 1) << dos_ticks->count;
    EXPECT_LE(std::labs(values->count - dos_ticks->count), 1) << values->count;
}

INSTANTIATE_TEST_SUITE_P(Runs, ClockSetBack, each_pc(), pc_test_name);

} // namespace
