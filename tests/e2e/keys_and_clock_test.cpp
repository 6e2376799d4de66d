// What only the PCs that boot a floppy can do: press real keys in the guest during a run
// (FreeDOS and MS-DOS, through QEMU's monitor), and start the real-time clock at a chosen
// time of day (those two and Bochs). DOSBox 0.74 ignores Ctrl-C and Ctrl-Break, and its
// BIOS never wraps its tick count at midnight.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class BootedPc : public PcTest {};

// The report's counts agree with each other for a run of `seconds`.
void expect_counts_of_a_run(const DriverResult& result, int seconds) {
    const std::string text = screen_text(result);
    const auto values = find_count_line(text, values_line(seconds));
    const auto dos_ticks = find_count_line(text, dos_ticks_line);
    const auto timer = find_count_line(text, timer_line);
    const auto user_timer = find_count_line(text, user_timer_line);
    ASSERT_TRUE(values && dos_ticks && timer && user_timer) << text;
    const long expected_ticks = bios_ticks_in(seconds);
    EXPECT_LE(std::labs(timer->count - expected_ticks), 2) << timer->count;
    EXPECT_EQ(user_timer->count, timer->count);
    EXPECT_LE(std::labs(dos_ticks->count - timer->count), 1) << dos_ticks->count;
    EXPECT_LE(std::labs(values->count - dos_ticks->count), 1) << values->count;
}

// Ctrl-Break two seconds into an 8-second run on the console, Ctrl-C a second and a half
// later: nothing acts on them. The run goes on to its end and its report, the keys are
// still waiting in the keyboard buffer afterwards, and the BIOS saw the break.
TEST_P(BootedPc, CtrlBreakAndCtrlCDoNotEndARunOnTheConsole) {
    if (GetParam() == Pc::bochs) {
        GTEST_SKIP() << "not on Bochs: " << no_keys_in_bochs;
    }
    if (GetParam() == Pc::v86) {
        GTEST_SKIP() << "not on V86: " << no_keys_in_v86;
    }
    const PcOutcome outcome = run_on_pc({.pc = GetParam(),
                                         .driver = {.fill_screen = true},
                                         .child_tail = " 8",
                                         .time_limit_seconds = 60,
                                         .keys = {{2.0, "ctrl-pause"}, {3.5, "ctrl-c"}}});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    expect_counts_of_a_run(result, 8);
    EXPECT_GE(result.child_ticks, bios_ticks_in(8) - 1);
    EXPECT_TRUE(result.break_pressed);
    EXPECT_GE(result.keys_waiting, 1);
}

// The clock starts at 23:59:55; DOS is up about three seconds later, so a 5-second run
// crosses midnight and ends with its report, the counts those of any 5-second run: the
// BIOS wraps its tick count, and DOS moves its date on. Bochs's floppy drive takes its
// time as a real one does, so there DOS is up about six seconds after the clock starts.
// MS-DOS 4.00 takes the time of day from the real-time clock wrongly from 22:00 on (23:59:55
// becomes 02:09:21), so there its own TIME command sets the clock first, as a user would.
TEST_P(BootedPc, ARunAcrossMidnightEnds) {
    const DriverSettings driver = {.fill_screen = true};
    PcRequest request{.pc = GetParam(), .driver = driver, .time_limit_seconds = 40};
    if (GetParam() == Pc::msdos) {
        request.command_line = "CALL RUNCASE";
        request.files["RUNCASE.BAT"] =
            "@ECHO OFF\r\nTIME 23:59:57\r\n" + driver_command(driver, "") + "\r\n";
    } else {
        request.start_time = GetParam() == Pc::bochs ? "23:59:52" : "23:59:55";
    }
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.clock_before.day, 24);
    EXPECT_EQ(result.clock_before.hours, 23);
    EXPECT_EQ(result.clock_before.minutes, 59);
    EXPECT_GE(result.clock_before.seconds, 55);
    EXPECT_EQ(result.clock_after.day, 25);
    EXPECT_EQ(result.clock_after.hours, 0);
    EXPECT_EQ(result.clock_after.minutes, 0);
    expect_counts_of_a_run(result, 5);
}

// Midnight during a run while a resident program reads the tick count through the BIOS
// on every tick and so takes the day-rollover flag: DOS keeps its date, and the run still
// ends after its 5 seconds with the counts of any 5-second run.
TEST_P(BootedPc, ARunAcrossAMidnightTheDateMissesEnds) {
    const PcOutcome outcome = run_on_pc(
        {.pc = GetParam(),
         .driver = {.fill_screen = true, .ticks_before_midnight = 36, .tick_reader = true},
         .time_limit_seconds = 40});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.clock_before.day, 24);
    EXPECT_EQ(result.clock_before.hours, 23);
    EXPECT_EQ(result.clock_after.day, 24);
    EXPECT_EQ(result.clock_after.hours, 0);
    EXPECT_EQ(result.clock_after.minutes, 0);
    expect_counts_of_a_run(result, 5);
}

// The run-time error's key pause across midnight: the driver sets the clock four ticks
// before midnight and starts "PENDULIX 3000000000"; midnight falls in the half-second
// pause before the prompt. The program leaves the BIOS's day-rollover flag to DOS, which
// moves its date on.
TEST_P(BootedPc, TheKeyPauseAcrossMidnightLeavesTheNewDayToDos) {
    const PcOutcome outcome =
        run_on_pc({.pc = GetParam(),
                   .driver = {.fill_screen = true, .feed_keys = true, .ticks_before_midnight = 4},
                   .child_tail = " 3000000000",
                   .time_limit_seconds = 30});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(trimmed_row(result, 4).substr(0, 31), "Hit any key to return to system");
    EXPECT_EQ(result.clock_before.day, 24);
    EXPECT_EQ(result.clock_before.hours, 23);
    EXPECT_EQ(result.clock_before.minutes, 59);
    EXPECT_EQ(result.clock_before.seconds, 59);
    EXPECT_EQ(result.clock_after.day, 25);
    EXPECT_EQ(result.clock_after.hours, 0);
}
INSTANTIATE_TEST_SUITE_P(Keys, BootedPc, testing::ValuesIn(booted_pcs()), pc_test_name);

} // namespace
