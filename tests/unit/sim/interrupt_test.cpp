// The simulated PC's interrupts: the controller holding one request per source while
// interrupts are off or a handler runs, the clock dropping periods on purpose, counting chains
// passing every entry on to the BIOS, the real-time clock and its alarm, and faults for a vector
// that leads nowhere.

#include "platform/interrupt_vectors.h"
#include "probes/clock_readers.h"
#include "probes/interrupt_counter.h"
#include "sim/simulated_pc.h"
#include "sim/simulated_run_time_error.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t ms = 1000000;
constexpr int64_t second = nanoseconds_per_second;

// A 100 Hz timer, so that request times are whole milliseconds.
SimulatedPcConfig hundred_hertz_pc() {
    SimulatedPcConfig config;
    config.timer_rate = {100, 1};
    return config;
}

void install_all() {
    interrupts_off();
    install(timer_counter);
    install(user_timer_counter);
    install(rtc_counter);
    install(alarm_counter);
    interrupts_on();
}

TEST(InterruptController, HoldsOneRequestPerSourceWhileInterruptsAreOff) {
    reset_simulated_pc(hundred_hertz_pc());
    interrupts_off();
    spend_simulated_time(35 * ms);
    EXPECT_EQ(simulated_pc_stats().timer_requests, 3u);
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, 0u);
    interrupts_off(); // a second CLI changes nothing, one STI releases
    interrupts_on();
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, 1u);
    EXPECT_EQ(simulated_pc_stats().lost_timer_requests, 2u);
    spend_simulated_time(10 * ms);
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, 2u);
}

// Every Nth period of the real-time clock makes no request: the 4th, 8th... of 64 a
// second, the rest each reaching the BIOS's 70h.
TEST(InterruptController, DropsEveryNthPeriodOfTheClock) {
    for (const uint32_t every : {0u, 2u, 4u}) {
        SCOPED_TRACE(every);
        SimulatedPcConfig config;
        config.timer_rate = {0, 1};
        config.rtc_rate = {64, 1};
        config.rtc_lose_every = every;
        reset_simulated_pc(config);
        spend_simulated_time(second + ms / 2);
        const uint64_t dropped = every == 0 ? 0 : 64 / every;
        EXPECT_EQ(simulated_pc_stats().rtc_requests, 64 - dropped);
        EXPECT_EQ(simulated_pc_stats().lost_rtc_requests, dropped);
        EXPECT_EQ(simulated_pc_stats().bios_rtc_entries, 64 - dropped);
    }
}

TEST(InterruptController, ServesTheTimerBeforeTheClockWhenBothWait) {
    SimulatedPcConfig config = hundred_hertz_pc();
    config.rtc_rate = {100, 1};
    reset_simulated_pc(config);
    interrupts_off();
    install(timer_counter);
    install(rtc_counter);
    spend_simulated_time(15 * ms);
    interrupts_on();
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, 1u);
    EXPECT_EQ(simulated_pc_stats().bios_rtc_entries, 1u);
    interrupts_off();
    EXPECT_EQ(remove(timer_counter), 1u);
    EXPECT_EQ(remove(rtc_counter), 1u);
    interrupts_on();
}

TEST(InterruptController, RequestsDuringAHandlerWaitUntilItHasPassedOn) {
    SimulatedPcConfig config = hundred_hertz_pc();
    config.counting_handler_ns = 25 * ms; // longer than two timer periods
    reset_simulated_pc(config);
    install_all();
    spend_simulated_time(1 * second);
    const SimulatedPcStats& stats = simulated_pc_stats();
    // Each entry takes 25 ms in 08h's counter and, on the tick, 25 ms in 1Ch's: 50 ms
    // with interrupts off, in which four more requests arrive and one is kept.
    EXPECT_GT(stats.lost_timer_requests, 0u);
    EXPECT_EQ(stats.bios_timer_entries, 20u);
    interrupts_off();
    EXPECT_EQ(remove(timer_counter), stats.bios_timer_entries);
    EXPECT_EQ(remove(user_timer_counter), stats.bios_user_timer_entries);
    interrupts_on();
}

TEST(CountingChain, EveryEntryIsCountedAndReachesTheBios) {
    SimulatedPcConfig config;
    config.bios_every = 2;
    config.rtc_rate = {1024, 1};
    reset_simulated_pc(config);
    install_all();
    spend_simulated_time(5 * second);
    interrupts_off();
    const uint32_t timer = remove(timer_counter);
    const uint32_t user_timer = remove(user_timer_counter);
    const uint32_t rtc = remove(rtc_counter);
    const uint32_t alarm = remove(alarm_counter);
    interrupts_on();
    const SimulatedPcStats& stats = simulated_pc_stats();
    EXPECT_EQ(timer, 91u);
    EXPECT_EQ(user_timer, 45u);
    EXPECT_EQ(rtc, 5120u);
    EXPECT_EQ(alarm, 0u);
    EXPECT_EQ(stats.bios_timer_entries, timer);
    EXPECT_EQ(stats.bios_user_timer_entries, user_timer);
    EXPECT_EQ(stats.bios_rtc_entries, rtc);
}

TEST(CountingChain, VectorsAreGivenBackAndNoLongerCount) {
    reset_simulated_pc(hundred_hertz_pc());
    install_all();
    EXPECT_EQ(get_interrupt_vector(timer_vector).offset, counting_handler_of(timer_counter).offset);
    interrupts_off();
    remove(timer_counter);
    remove(user_timer_counter);
    remove(rtc_counter);
    remove(alarm_counter);
    interrupts_on();
    for (uint8_t vector : {timer_vector, user_timer_vector, rtc_vector, alarm_vector}) {
        const FarAddress now = get_interrupt_vector(vector);
        const FarAddress bios = bios_handler_address(vector);
        EXPECT_EQ(now.segment, bios.segment);
        EXPECT_EQ(now.offset, bios.offset);
    }
    spend_simulated_time(1 * second);
    EXPECT_EQ(timer_counter.count, 0u);
    EXPECT_EQ(simulated_pc_stats().bios_timer_entries, 100u);
}

// A run that ends early gives back only what is still its own: a vector that other
// software hooked in front of a counter stays with that software.
TEST(CountingChain, GivingBackLeavesAVectorThatOtherSoftwareTookOver) {
    SimulatedPcConfig config;
    config.timer_rate = {0, 1};
    reset_simulated_pc(config);
    install_all();
    const FarAddress other_software = {0x0300, 0x2000};
    set_interrupt_vector(user_timer_vector, other_software);
    give_back_installed_counters();
    EXPECT_TRUE(get_interrupt_vector(user_timer_vector) == other_software);
    for (uint8_t vector : {timer_vector, rtc_vector, alarm_vector})
        EXPECT_TRUE(get_interrupt_vector(vector) == bios_handler_address(vector)) << int(vector);
}

TEST(CountingChain, GivingBackBeforeAnyInstallSetsNoVector) {
    reset_simulated_pc(hundred_hertz_pc());
    give_back_installed_counters();
    for (const std::string& call : simulated_call_log())
        EXPECT_NE(call.substr(0, 4), "set ") << call;
}

TEST(CounterVector, EachCounterHasItsOwnAndAStrangerIsAnIllegalCall) {
    EXPECT_EQ(counter_vector(timer_counter), 0x08);
    EXPECT_EQ(counter_vector(user_timer_counter), 0x1C);
    EXPECT_EQ(counter_vector(rtc_counter), 0x70);
    EXPECT_EQ(counter_vector(alarm_counter), 0x4A);
    InterruptCounter stranger{};
    try {
        counter_vector(stranger);
        FAIL() << "no run-time error";
    } catch (const SimulatedRunTimeError& error) {
        EXPECT_EQ(error.error_number, 5);
    }
}

TEST(CountingChain, SoftwareInterruptsCountLikeHardwareOnes) {
    SimulatedPcConfig config;
    config.timer_rate = {0, 1};
    reset_simulated_pc(config);
    const uint32_t ticks_before = peek_bios_ticks();
    install_all();
    issue_software_interrupt(0x08);
    issue_software_interrupt(0x1C);
    interrupts_off();
    EXPECT_EQ(remove(timer_counter), 1u);
    EXPECT_EQ(remove(user_timer_counter), 2u); // once itself, once from the BIOS tick
    interrupts_on();
    EXPECT_EQ(simulated_pc_stats().bios_user_timer_entries, 2u);
    EXPECT_EQ(peek_bios_ticks() - ticks_before, 1u);
}

struct AlarmCase {
    const char* name;
    int32_t alarm_second_of_day;
    uint32_t rtc_entries;
    uint32_t alarm_entries;
};

class RtcAlarm : public testing::TestWithParam<AlarmCase> {};

TEST_P(RtcAlarm, GoesOffOnceThroughTheClockInterrupt) {
    const AlarmCase& c = GetParam();
    SimulatedPcConfig config;
    config.alarm_set = true;
    config.alarm_second_of_day = c.alarm_second_of_day;
    reset_simulated_pc(config);
    install_all();
    spend_simulated_time(5 * second);
    interrupts_off();
    remove(timer_counter);
    remove(user_timer_counter);
    EXPECT_EQ(remove(rtc_counter), c.rtc_entries);
    EXPECT_EQ(remove(alarm_counter), c.alarm_entries);
    interrupts_on();
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, RtcAlarm,
    testing::Values(AlarmCase{"within_the_run", 12 * 3600 + 2, 1, 1},
                    AlarmCase{"after_the_run", 12 * 3600 + 6, 0, 0},
                    AlarmCase{"earlier_today_means_tomorrow", 11 * 3600, 0, 0}),
    [](const testing::TestParamInfo<AlarmCase>& info) { return info.param.name; });

struct FaultCase {
    const char* name;
    FarAddress wild;
};

class WildVector : public testing::TestWithParam<FaultCase> {};

TEST_P(WildVector, IsAFaultAtTheNextEntry) {
    reset_simulated_pc(hundred_hertz_pc());
    interrupts_off();
    set_interrupt_vector(timer_vector, GetParam().wild);
    interrupts_on();
    try {
        spend_simulated_time(20 * ms);
        FAIL() << "no fault";
    } catch (const MachineFault& fault) {
        EXPECT_EQ(fault.vector, timer_vector);
        EXPECT_EQ(fault.address.segment, GetParam().wild.segment);
        EXPECT_EQ(fault.address.offset, GetParam().wild.offset);
    }
}

// A counter set into the vector by hand, not installed: it passes on to the address in
// its previous handler, here the wild one.
TEST(WildVector, CounterWithAWildPreviousHandlerFaults) {
    reset_simulated_pc(hundred_hertz_pc());
    interrupts_off();
    timer_counter.previous_handler = {0x5678, 0x1234};
    set_interrupt_vector(timer_vector, counting_handler_of(timer_counter));
    interrupts_on();
    EXPECT_THROW(spend_simulated_time(20 * ms), MachineFault);
    EXPECT_EQ(timer_counter.count, 1u);
}

TEST(WildVector, CounterChainedToItselfFaults) {
    reset_simulated_pc(hundred_hertz_pc());
    interrupts_off();
    timer_counter.previous_handler = counting_handler_of(timer_counter);
    set_interrupt_vector(timer_vector, counting_handler_of(timer_counter));
    interrupts_on();
    EXPECT_THROW(spend_simulated_time(20 * ms), MachineFault);
}

INSTANTIATE_TEST_SUITE_P(Addresses, WildVector,
                         testing::Values(FaultCase{"unknown_address", {0x5678, 0x1234}},
                                         FaultCase{"empty_vector", {0, 0}},
                                         FaultCase{"next_to_a_bios_handler", {0xFEA6, 0xF000}}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return info.param.name;
                         });

} // namespace
