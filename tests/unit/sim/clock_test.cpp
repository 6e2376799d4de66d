// The simulated PC's clocks: the timer's rate, the BIOS tick count, and the DOS time of
// day derived from it or kept exactly, across midnight and a set-back.

#include "probes/clock_readers.h"
#include "sim/simulated_pc.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int64_t ms = 1000000;
constexpr int64_t second = nanoseconds_per_second;

int32_t time_of_day(int hours, int minutes, int seconds, int hundredths) {
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

struct TickRateCase {
    const char* name;
    EventRate timer_rate;
    uint32_t bios_every;
    int64_t seconds;
    uint64_t timer_interrupts;
    uint32_t bios_ticks;
};

class TickRate : public testing::TestWithParam<TickRateCase> {};

TEST_P(TickRate, TimerInterruptsAndBiosTicksFollowTheRate) {
    const TickRateCase& c = GetParam();
    SimulatedPcConfig config;
    config.start_time_of_day = 0;
    config.timer_rate = c.timer_rate;
    config.bios_every = c.bios_every;
    reset_simulated_pc(config);
    spend_simulated_time(c.seconds * second);
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, c.timer_interrupts);
    EXPECT_EQ(simulated_pc_stats().bios_user_timer_entries, c.bios_ticks);
    EXPECT_EQ(peek_bios_ticks(), c.bios_ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TickRate,
    testing::Values(
        // 18.2065 a second: 182 whole periods in 10 s, 1,573,040 (a day of ticks) in
        // 86,399.9 s, so the last tick of a day falls just before 86,400 s.
        TickRateCase{"pc_timer_10s", {1193182, 65536}, 1, 10, 182, 182},
        TickRateCase{"timer_four_times_faster", {4 * 1193182, 65536}, 4, 10, 728, 182},
        TickRateCase{"hundred_hertz_every_third", {100, 1}, 3, 1, 100, 33},
        TickRateCase{"timer_off", {0, 1}, 1, 1000, 0, 0}),
    [](const testing::TestParamInfo<TickRateCase>& info) { return info.param.name; });

TEST(BiosTicks, RollOverAtMidnight) {
    SimulatedPcConfig config;
    config.start_time_of_day = time_of_day(23, 59, 59, 0);
    reset_simulated_pc(config);
    const uint32_t before = peek_bios_ticks();
    EXPECT_GT(before, bios_ticks_per_day - 20);
    spend_simulated_time(2 * second);
    EXPECT_LT(peek_bios_ticks(), 30u);
    EXPECT_LT(peek_dos_time_of_day(), 200);
}

TEST(DosClockFromTicks, StepsByFiveOrSixHundredths) {
    SimulatedPcConfig config;
    config.read_dos_time_ns = 1 * ms;
    reset_simulated_pc(config);
    std::set<int32_t> steps;
    int32_t previous = read_dos_time();
    int changes = 0;
    while (simulated_now_ns() < 10 * second) {
        const int32_t reading = read_dos_time();
        if (reading != previous) {
            steps.insert(reading - previous);
            ++changes;
        }
        previous = reading;
    }
    EXPECT_EQ(steps, (std::set<int32_t>{5, 6}));
    EXPECT_EQ(changes, 182);
}

struct DosTimeCase {
    const char* name;
    DosClockSource source;
    int32_t start;
    int64_t after_ns;
    int32_t expected;
};

class DosTimeOfDay : public testing::TestWithParam<DosTimeCase> {};

TEST_P(DosTimeOfDay, ReadsTheClockOfTheSource) {
    const DosTimeCase& c = GetParam();
    SimulatedPcConfig config;
    config.dos_clock = c.source;
    config.start_time_of_day = c.start;
    config.read_dos_time_ns = 0;
    reset_simulated_pc(config);
    spend_simulated_time(c.after_ns);
    EXPECT_EQ(read_dos_time(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DosTimeOfDay,
    testing::Values(
        // Ticks: the count starts at the first tick not before the start time; 12:00:00.00
        // lies just past tick 786,520 (11:59:59.99), so tick 786,521 reads 12:00:00.05,
        // and one tick later the time reads 12:00:00.10.
        DosTimeCase{"ticks_start_on_a_tick", DosClockSource::bios_ticks, time_of_day(12, 0, 0, 0),
                    0, time_of_day(12, 0, 0, 5)},
        DosTimeCase{"ticks_one_tick_on", DosClockSource::bios_ticks, time_of_day(12, 0, 0, 0),
                    55 * ms, time_of_day(12, 0, 0, 10)},
        // The last tick of a day reads 23:59:59.94; the ticks never show .99.
        DosTimeCase{"ticks_last_of_day", DosClockSource::bios_ticks, time_of_day(23, 59, 59, 94), 0,
                    time_of_day(23, 59, 59, 94)},
        DosTimeCase{"exact_hundredths", DosClockSource::exact_hundredths,
                    time_of_day(12, 34, 56, 78), 9999999, time_of_day(12, 34, 56, 78)},
        DosTimeCase{"exact_next_hundredth", DosClockSource::exact_hundredths,
                    time_of_day(12, 34, 56, 78), 10 * ms, time_of_day(12, 34, 56, 79)},
        DosTimeCase{"exact_over_midnight", DosClockSource::exact_hundredths,
                    time_of_day(23, 59, 59, 99), 10 * ms, 0},
        DosTimeCase{"exact_after_days", DosClockSource::exact_hundredths, 0,
                    3 * 86400 * second + 10 * second, 1000}),
    [](const testing::TestParamInfo<DosTimeCase>& info) { return info.param.name; });

// The DOS date moves on at midnight and only there; setting the time leaves it alone.
struct DosDateCase {
    const char* name;
    DosClockSource source;
    int32_t start;
    std::vector<ClockSetting> settings = {};
    int64_t after_ns;
    bool bios_ticks_read_first = false; // int 1Ah takes the BIOS's day-rollover flag before DOS
    int32_t expected_time;
    int32_t expected_date; // year * 65536 + month * 256 + day
};

constexpr int32_t new_years_eve_1980 = 365; // days since 1 January 1980, a leap year
constexpr int32_t date_31_12_1980 = 1980 << 16 | 12 << 8 | 31;
constexpr int32_t date_1_1_1981 = 1981 << 16 | 1 << 8 | 1;

class DosDate : public testing::TestWithParam<DosDateCase> {};

TEST_P(DosDate, MovesOnAtMidnightOnly) {
    const DosDateCase& c = GetParam();
    SimulatedPcConfig config;
    config.dos_clock = c.source;
    config.start_time_of_day = c.start;
    config.start_date = new_years_eve_1980;
    config.clock_settings = c.settings;
    config.read_dos_time_ns = 0;
    config.read_dos_date_ns = 0;
    config.read_bios_ticks_ns = 0;
    reset_simulated_pc(config);
    spend_simulated_time(c.after_ns);
    if (c.bios_ticks_read_first)
        read_bios_ticks();
    EXPECT_EQ(read_dos_time(), c.expected_time);
    EXPECT_EQ(read_dos_date(), c.expected_date);
}

INSTANTIATE_TEST_SUITE_P(
    Days, DosDate,
    testing::Values(
        DosDateCase{.name = "ticks_before_midnight",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(23, 59, 59, 0),
                    .after_ns = 500 * ms,
                    .expected_time = time_of_day(23, 59, 59, 50),
                    .expected_date = date_31_12_1980},
        DosDateCase{.name = "ticks_across_midnight",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(23, 59, 59, 0),
                    .after_ns = 2 * second,
                    .expected_time = time_of_day(0, 0, 0, 98),
                    .expected_date = date_1_1_1981},
        // A BIOS tick read after the wrap takes the flag, and DOS never learns of the day.
        DosDateCase{.name = "ticks_day_taken_by_a_tick_read",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(23, 59, 59, 0),
                    .after_ns = 2 * second,
                    .bios_ticks_read_first = true,
                    .expected_time = time_of_day(0, 0, 0, 98),
                    .expected_date = date_31_12_1980},
        DosDateCase{.name = "exact_across_midnight",
                    .source = DosClockSource::exact_hundredths,
                    .start = time_of_day(23, 59, 59, 0),
                    .after_ns = 2 * second,
                    .expected_time = time_of_day(0, 0, 1, 0),
                    .expected_date = date_1_1_1981},
        DosDateCase{.name = "ticks_set_back_13_hours",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(23, 30, 0, 0),
                    .settings = {{1 * second, time_of_day(10, 30, 0, 0)}},
                    .after_ns = 2 * second,
                    .expected_time = time_of_day(10, 30, 1, 4),
                    .expected_date = date_31_12_1980},
        DosDateCase{.name = "exact_set_back_13_hours",
                    .source = DosClockSource::exact_hundredths,
                    .start = time_of_day(23, 30, 0, 0),
                    .settings = {{1 * second, time_of_day(10, 30, 0, 0)}},
                    .after_ns = 2 * second,
                    .expected_time = time_of_day(10, 30, 1, 0),
                    .expected_date = date_31_12_1980},
        // Set to 23:59:59.99, the BIOS count holds the day's last tick (23:59:59.94), and
        // its next tick is midnight.
        DosDateCase{.name = "ticks_set_to_the_last_hundredth",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(12, 0, 0, 0),
                    .settings = {{1 * second, time_of_day(23, 59, 59, 99)}},
                    .after_ns = 1 * second,
                    .expected_time = time_of_day(23, 59, 59, 94),
                    .expected_date = date_31_12_1980},
        DosDateCase{.name = "ticks_after_the_last_hundredth",
                    .source = DosClockSource::bios_ticks,
                    .start = time_of_day(12, 0, 0, 0),
                    .settings = {{1 * second, time_of_day(23, 59, 59, 99)}},
                    .after_ns = 1 * second + 55 * ms,
                    .expected_time = 0,
                    .expected_date = date_1_1_1981}),
    [](const testing::TestParamInfo<DosDateCase>& info) { return info.param.name; });

class SetBack : public testing::TestWithParam<DosClockSource> {};

TEST_P(SetBack, OtherSoftwareSetsTheDosTimeAtItsMoment) {
    SimulatedPcConfig config;
    config.dos_clock = GetParam();
    config.read_dos_time_ns = 0;
    config.clock_settings = {{2 * second, time_of_day(11, 0, 0, 0)}};
    reset_simulated_pc(config);
    spend_simulated_time(2 * second - 1);
    EXPECT_GE(read_dos_time(), time_of_day(12, 0, 1, 90));
    spend_simulated_time(1);
    const int32_t after = read_dos_time();
    EXPECT_GE(after, time_of_day(11, 0, 0, 0));
    EXPECT_LT(after, time_of_day(11, 0, 0, 6));
    spend_simulated_time(1 * second);
    EXPECT_GE(read_dos_time(), time_of_day(11, 0, 0, 94));
}

INSTANTIATE_TEST_SUITE_P(BothClocks, SetBack,
                         testing::Values(DosClockSource::bios_ticks,
                                         DosClockSource::exact_hundredths),
                         [](const testing::TestParamInfo<DosClockSource>& info) {
                             return std::string(info.param == DosClockSource::bios_ticks
                                                    ? "bios_ticks"
                                                    : "exact_hundredths");
                         });

struct StallCase {
    const char* name;
    EventRate timer_rate;
    std::vector<ClockSetting> settings;
    int reads_before_stop;
};

class ClockStalls : public testing::TestWithParam<StallCase> {};

TEST_P(ClockStalls, AStandingDosTimeStopsTheReader) {
    SimulatedPcConfig config;
    config.timer_rate = GetParam().timer_rate;
    config.clock_settings = GetParam().settings;
    config.read_dos_time_ns = 3600 * second;
    reset_simulated_pc(config);
    int reads = 0;
    EXPECT_THROW(
        for (;;) {
            read_dos_time();
            ++reads;
        },
        ClockStall);
    EXPECT_EQ(reads, GetParam().reads_before_stop);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, ClockStalls,
    testing::Values(
        // Nothing can move the time: the first repeated reading stops.
        StallCase{"timer_off", {0, 1}, {}, 1},
        // A setting still to come could move it: the two-day limit applies, counted from
        // the first read at 1 h; the read at 50 h is past it.
        StallCase{"timer_off_setting_to_come", {0, 1}, {{100 * 3600 * second, 0}}, 49},
        // A tick every three days: the same limit.
        StallCase{"tick_every_three_days", {1, 3 * 86400}, {}, 49}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

TEST(LongStretches, AreJumpedOver) {
    SimulatedPcConfig config;
    config.timer_rate = {0, 1};
    config.dos_clock = DosClockSource::exact_hundredths;
    config.read_dos_time_ns = 1000 * second;
    reset_simulated_pc(config);
    int32_t previous = read_dos_time();
    for (int i = 0; i < 100000; ++i) {
        const int32_t reading = read_dos_time();
        ASSERT_EQ((reading - previous + hundredths_per_day) % hundredths_per_day, 100000);
        previous = reading;
    }
}

} // namespace
