// The run's two masked windows on the simulated PC: the exact order of installation,
// tick reads and removal, the vectors given back, the counts each counter returns, and
// the screen writes of the sampling loop.

#include "console/text_console.h"
#include "measure/difference_line.h"
#include "measure/measurement_run.h"
#include "platform/interrupt_vectors.h"
#include "probes/interrupt_counter.h"
#include "unit/measure/fresh_program.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskedWindows, InstallReadAndRemoveInTheirOrder) {
    start_simulated_program(SimulatedProgramSetup{});
    run_measurement(RunSettings{5, true});
    // The DOS date is read once before the run, to tell midnight from a set-back later.
    const std::vector<std::string> expected = {"date",
                                               "cli",
                                               "get 08",
                                               "set 08 1000:0200",
                                               "get 1C",
                                               "set 1C 1000:0210",
                                               "ticks",
                                               "get 70",
                                               "set 70 1000:0220",
                                               "get 4A",
                                               "set 4A 1000:0230",
                                               "sti",
                                               "cli",
                                               "set 08 F000:FEA5",
                                               "set 1C F000:FF53",
                                               "ticks",
                                               "set 70 F000:4B1B",
                                               "set 4A F000:FF54",
                                               "sti"};
    EXPECT_EQ(simulated_call_log(), expected);
}

TEST(MaskedWindows, EveryVectorIsGivenBack) {
    start_simulated_program(SimulatedProgramSetup{});
    run_measurement(RunSettings{5, false});
    for (uint8_t vector : {timer_vector, user_timer_vector, rtc_vector, alarm_vector}) {
        const FarAddress held = get_interrupt_vector(vector);
        EXPECT_EQ(held.segment, bios_handler_address(vector).segment) << int(vector);
        EXPECT_EQ(held.offset, bios_handler_address(vector).offset) << int(vector);
    }
    EXPECT_TRUE(simulated_interrupts_enabled());
}

struct CountCase {
    const char* name;
    uint32_t bios_every;
    EventRate rtc_rate;
    bool alarm_set;
    RunResults expected;
};

class InterruptCounts : public testing::TestWithParam<CountCase> {};

TEST_P(InterruptCounts, EachCounterReturnsItsOwnVector) {
    const CountCase& c = GetParam();
    SimulatedProgramSetup setup;
    setup.pc.bios_every = c.bios_every;
    setup.pc.timer_rate = {c.bios_every * int64_t(1193182), 65536};
    setup.pc.rtc_rate = c.rtc_rate;
    setup.pc.alarm_set = c.alarm_set;
    setup.pc.alarm_second_of_day = 12 * 3600 + 3;
    start_simulated_program(setup);
    const RunResults results = run_measurement(RunSettings{5, false});
    EXPECT_EQ(results.dos_ticks, c.expected.dos_ticks);
    EXPECT_EQ(results.timer_interrupts, c.expected.timer_interrupts);
    EXPECT_EQ(results.user_timer_interrupts, c.expected.user_timer_interrupts);
    EXPECT_EQ(results.alarm_interrupts, c.expected.alarm_interrupts);
    EXPECT_EQ(results.rtc_interrupts, c.expected.rtc_interrupts);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, InterruptCounts,
    testing::Values(CountCase{.name = "plain_pc",
                              .bios_every = 1,
                              .rtc_rate = {0, 1},
                              .alarm_set = false,
                              .expected = {.value_count = 91,
                                           .difference_sum = 500,
                                           .dos_ticks = 91,
                                           .timer_interrupts = 91,
                                           .user_timer_interrupts = 91,
                                           .alarm_interrupts = 0,
                                           .rtc_interrupts = 0}},
                    // The timer four times faster, the BIOS reached on every fourth.
                    CountCase{.name = "fast_timer",
                              .bios_every = 4,
                              .rtc_rate = {0, 1},
                              .alarm_set = false,
                              .expected = {.value_count = 91,
                                           .difference_sum = 500,
                                           .dos_ticks = 91,
                                           .timer_interrupts = 364,
                                           .user_timer_interrupts = 91,
                                           .alarm_interrupts = 0,
                                           .rtc_interrupts = 0}},
                    // 1024 Hz periodic interrupts over the 91 ticks (4.998 s) of the run: 5118, and
                    // one more for the alarm at 12:00:03, which comes through the same IRQ 8.
                    CountCase{.name = "rtc_and_alarm",
                              .bios_every = 1,
                              .rtc_rate = {1024, 1},
                              .alarm_set = true,
                              .expected = {.value_count = 91,
                                           .difference_sum = 500,
                                           .dos_ticks = 91,
                                           .timer_interrupts = 91,
                                           .user_timer_interrupts = 91,
                                           .alarm_interrupts = 1,
                                           .rtc_interrupts = 5119}},
                    CountCase{.name = "alarm_alone",
                              .bios_every = 1,
                              .rtc_rate = {0, 1},
                              .alarm_set = true,
                              .expected = {.value_count = 91,
                                           .difference_sum = 500,
                                           .dos_ticks = 91,
                                           .timer_interrupts = 91,
                                           .user_timer_interrupts = 91,
                                           .alarm_interrupts = 1,
                                           .rtc_interrupts = 1}}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// When shown, each unique reading writes something, and at most its 21-character line a
// character a write; with the display off the notice is the only write of the whole run.
class LoopWrites : public testing::TestWithParam<bool> {};

TEST_P(LoopWrites, OnlyTheShownDifferencesAreWritten) {
    const bool show = GetParam();
    start_simulated_program(SimulatedProgramSetup{});
    const uint64_t before = simulated_screen_write_calls();
    const RunResults results = run_measurement(RunSettings{5, show});
    const uint64_t writes = simulated_screen_write_calls() - before;
    if (!show) {
        EXPECT_EQ(writes, 1u);
        return;
    }
    const uint64_t most_writes_a_line = difference_line_length;
    EXPECT_GE(writes, uint64_t(results.value_count));
    EXPECT_LE(writes, uint64_t(results.value_count) * most_writes_a_line);
}

INSTANTIATE_TEST_SUITE_P(DisplayOnAndOff, LoopWrites, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "display_on" : "blanked");
                         });

} // namespace
