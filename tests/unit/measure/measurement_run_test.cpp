// The measurement run on the simulated PC: where it starts (the edge wait), what it
// counts and adds up, and what it leaves on row 6, for ordinary runs, runs at and across
// midnight and a clock set back by other software.

#include "measure/measurement_run.h"
#include "unit/measure/fresh_program.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct RunCase {
    const char* name;
    DosClockSource clock;
    int32_t start_time;
    int64_t read_ns;
    std::vector<ClockSetting> settings = {};
    bool show_differences;
    int32_t value_count;
    int32_t difference_sum;
    int32_t dos_ticks;
    std::string row_6;
};

class MeasurementRun : public testing::TestWithParam<RunCase> {};

TEST_P(MeasurementRun, CountsSumsAndShowsTheLastDifference) {
    const RunCase& c = GetParam();
    SimulatedProgramSetup setup;
    setup.pc.dos_clock = c.clock;
    setup.pc.start_time_of_day = c.start_time;
    setup.pc.read_dos_time_ns = c.read_ns;
    setup.pc.clock_settings = c.settings;
    start_simulated_program(setup);
    const RunResults results = run_measurement(RunSettings{5, c.show_differences});
    EXPECT_EQ(results.value_count, c.value_count);
    EXPECT_EQ(results.difference_sum, c.difference_sum);
    EXPECT_EQ(results.dos_ticks, c.dos_ticks);
    EXPECT_EQ(screen_row(6), c.row_6);
}

const std::string notice = at_column(11, "** Difference display blanked **");

INSTANTIATE_TEST_SUITE_P(
    Runs, MeasurementRun,
    testing::Values(
        // 18.2 ticks a second: the first reading is 12:00:00.05, the start reading the
        // next tick's 00.10; the end is 05.10, which a tick meets exactly.
        RunCase{.name = "ticks",
                .clock = DosClockSource::bios_ticks,
                .start_time = time_of_day(12, 0, 0, 0),
                .read_ns = 20000,
                .show_differences = true,
                .value_count = 91,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 5.10 -  5.05 =  0.05")},
        RunCase{.name = "ticks_blanked",
                .clock = DosClockSource::bios_ticks,
                .start_time = time_of_day(12, 0, 0, 0),
                .read_ns = 20000,
                .show_differences = false,
                .value_count = 91,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = notice},
        // Every hundredth seen: start 00.01 (the first reading is 00.00), end 05.01.
        RunCase{.name = "exact",
                .clock = DosClockSource::exact_hundredths,
                .start_time = time_of_day(12, 0, 0, 0),
                .read_ns = 1 * ms,
                .show_differences = true,
                .value_count = 500,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 5.01 -  5.00 =  0.01")},
        // A first reading of 23:59:59.99: the fall to 00:00:00.00 is the change. The BIOS
        // count starts at the day's last tick; the first timer tick is midnight and counts.
        RunCase{.name = "edge_at_last_hundredth_of_day",
                .clock = DosClockSource::exact_hundredths,
                .start_time = time_of_day(23, 59, 59, 99),
                .read_ns = 1 * ms,
                .show_differences = true,
                .value_count = 500,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 5.00 -  4.99 =  0.01")},
        // The last tick of the day reads 23:59:59.94; the next one is 00:00:00.00, the
        // start. Tick 91 reads 4.99, short of the end, so tick 92 (5.05) ends the run.
        RunCase{.name = "edge_at_last_tick_of_day",
                .clock = DosClockSource::bios_ticks,
                .start_time = time_of_day(23, 59, 59, 94),
                .read_ns = 20000,
                .show_differences = true,
                .value_count = 92,
                .difference_sum = 505,
                .dos_ticks = 92,
                .row_6 = at_column(11, " 5.05 -  4.99 =  0.06")},
        // Set back by a second during the edge wait (first reading 00.10, then 59:59.05):
        // smaller readings keep it waiting until the clock passes 00.10 again, at 00.15.
        RunCase{.name = "set_back_during_edge_wait",
                .clock = DosClockSource::exact_hundredths,
                .start_time = time_of_day(12, 0, 0, 0),
                .read_ns = 100 * ms,
                .settings = {{150 * ms, time_of_day(11, 59, 59, 0)}},
                .show_differences = true,
                .value_count = 50,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 5.15 -  5.05 =  0.10")},
        // Across midnight: the step over it is 0.05 like any other, the sum stays the
        // time that passed, and the DOS ticks carry the day.
        RunCase{.name = "across_midnight",
                .clock = DosClockSource::bios_ticks,
                .start_time = time_of_day(23, 59, 58, 0),
                .read_ns = 20000,
                .show_differences = true,
                .value_count = 91,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 3.07 -  3.02 =  0.05")},
        RunCase{.name = "across_midnight_blanked",
                .clock = DosClockSource::bios_ticks,
                .start_time = time_of_day(23, 59, 58, 0),
                .read_ns = 20000,
                .show_differences = false,
                .value_count = 91,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = notice},
        // Set back by an hour after 2 s: that reading counts with a difference of
        // -3601.90, whose wider text leaves "1.90" behind the shorter lines after it; the
        // run then goes on until the clock reaches the end again. Setting the time sets
        // the BIOS count too, so the DOS ticks span the 5 s of clock between start and end.
        RunCase{.name = "set_back",
                .clock = DosClockSource::exact_hundredths,
                .start_time = time_of_day(12, 0, 0, 0),
                .read_ns = 100 * ms,
                .settings = {{2 * second, time_of_day(11, 0, 0, 0)}},
                .show_differences = true,
                .value_count = 36070,
                .difference_sum = 500,
                .dos_ticks = 91,
                .row_6 = at_column(11, " 5.20 -  5.10 =  0.101.90")}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A fall of the DOS clock from the day's last readings to its first is midnight, whatever
// the date says; another fall by more than half a day is midnight only when DOS moved its
// date on. The date is read once before the run and once at each such fall, never else.
struct DayChangeCase {
    const char* name;
    DosClockSource clock;
    int32_t start_time;
    int64_t read_ns;
    std::vector<ClockSetting> settings = {};
    int32_t value_count;
    int32_t difference_sum;
    int32_t dos_ticks;
    size_t date_reads;
    MidnightInterference midnight = MidnightInterference::none;
    int32_t seconds = 5; // the run's duration
};

class DayChange : public testing::TestWithParam<DayChangeCase> {};

TEST_P(DayChange, MidnightIsADayAndASetBackIsNegative) {
    const DayChangeCase& c = GetParam();
    SimulatedProgramSetup setup;
    setup.pc.dos_clock = c.clock;
    setup.pc.start_time_of_day = c.start_time;
    setup.pc.read_dos_time_ns = c.read_ns;
    setup.pc.clock_settings = c.settings;
    setup.pc.midnight = c.midnight;
    // A run with no setting of the clock ends in seconds; one that missed its midnight
    // would go on for ever.
    if (c.settings.empty())
        setup.pc.time_limit_ns = 60 * nanoseconds_per_second;
    start_simulated_program(setup);
    RunResults results{};
    try {
        results = run_measurement(RunSettings{c.seconds, false});
    } catch (const TimeLimitPassed& limit) {
        FAIL() << "the run had not ended after " << limit.at_ns / nanoseconds_per_second
               << " simulated seconds";
    }
    EXPECT_EQ(results.value_count, c.value_count);
    EXPECT_EQ(results.difference_sum, c.difference_sum);
    EXPECT_EQ(results.dos_ticks, c.dos_ticks);
    const std::vector<std::string>& log = simulated_call_log();
    EXPECT_EQ(size_t(std::count(log.begin(), log.end(), "date")), c.date_reads);
}

INSTANTIATE_TEST_SUITE_P(
    Falls, DayChange,
    testing::Values(DayChangeCase{.name = "no_fall",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(12, 0, 0, 0),
                                  .read_ns = 20000,
                                  .value_count = 91,
                                  .difference_sum = 500,
                                  .dos_ticks = 91,
                                  .date_reads = 1},
                    // The BIOS count wraps 2 s in and DOS moves its date on: the run goes on across
                    // midnight as 5 s like any other.
                    DayChangeCase{.name = "midnight",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(23, 59, 58, 0),
                                  .read_ns = 20000,
                                  .value_count = 91,
                                  .difference_sum = 500,
                                  .dos_ticks = 91,
                                  .date_reads = 2},
                    // The same midnight, but DOS's date stays: a resident program took the
                    // BIOS's day-rollover flag, or another program set the date back.
                    DayChangeCase{.name = "midnight_flag_taken_by_a_tick_reader",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(23, 59, 58, 0),
                                  .read_ns = 20000,
                                  .value_count = 91,
                                  .difference_sum = 500,
                                  .dos_ticks = 91,
                                  .date_reads = 2,
                                  .midnight = MidnightInterference::tick_reader},
                    DayChangeCase{.name = "midnight_date_set_back",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(23, 59, 58, 0),
                                  .read_ns = 20000,
                                  .value_count = 91,
                                  .difference_sum = 500,
                                  .dos_ticks = 91,
                                  .date_reads = 2,
                                  .midnight = MidnightInterference::date_set_back},
                    DayChangeCase{.name = "midnight_exact",
                                  .clock = DosClockSource::exact_hundredths,
                                  .start_time = time_of_day(23, 59, 58, 0),
                                  .read_ns = 1 * ms,
                                  .value_count = 500,
                                  .difference_sum = 500,
                                  .dos_ticks = 91,
                                  .date_reads = 2},
                    // 23:30:02.00 set back by 13 hours, 2.5 s in, with a read a second: the date
                    // stays, so the reading 10:30:00.50 counts with a difference of -46801.50 s and
                    // the run goes on until the clock reaches the end (23:30:07.00) again, at
                    // 23:30:07.50. Setting the time sets the BIOS count too: 102 ticks span the 5.5
                    // s of clock from the start to the end, with the count's drift from DOS's
                    // conversion over the 13 hours.
                    DayChangeCase{.name = "set_back_13_hours",
                                  .clock = DosClockSource::exact_hundredths,
                                  .start_time = time_of_day(23, 30, 0, 0),
                                  .read_ns = 1000 * ms,
                                  .settings = {{2500 * ms, time_of_day(10, 30, 0, 0)}},
                                  .value_count = 46808,
                                  .difference_sum = 550,
                                  .dos_ticks = 102,
                                  .date_reads = 2},
                    DayChangeCase{.name = "set_back_13_hours_ticks",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(23, 30, 0, 0),
                                  .read_ns = 1000 * ms,
                                  .settings = {{2500 * ms, time_of_day(10, 30, 0, 0)}},
                                  .value_count = 46808,
                                  .difference_sum = 560,
                                  .dos_ticks = 102,
                                  .date_reads = 2},
                    // Midnight 2 s in, then the clock set back by more than half a day twice:
                    // to 13:00:00.00 at 10 s (from 00:00:10, the day before the one DOS moved
                    // on to) and to 00:30:00.00 at 20 s. The day watch keeps the date DOS moved
                    // on to at midnight, so 13:00 counts as a set back, not as a second
                    // midnight, and the long run goes on to its end.
                    DayChangeCase{.name = "midnight_then_set_back_twice_past_half_a_day",
                                  .clock = DosClockSource::bios_ticks,
                                  .start_time = time_of_day(23, 59, 58, 0),
                                  .read_ns = 1000 * ms,
                                  .settings = {{10000 * ms, time_of_day(13, 0, 0, 0)},
                                               {20000 * ms, time_of_day(0, 30, 0, 0)}},
                                  .value_count = 58218,
                                  .difference_sum = 6000011,
                                  .dos_ticks = 1092391,
                                  .date_reads = 3,
                                  .seconds = 60000}),
    [](const testing::TestParamInfo<DayChangeCase>& info) { return info.param.name; });

} // namespace
