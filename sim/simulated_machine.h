#pragma once
// The simulated PC's own state, shared by its pieces: the machine and its clocks
// (simulated_pc.cpp), the clock readers (simulated_clock_readers.cpp) and the vector
// table (simulated_interrupt_vectors.cpp) and the counting handlers
// (simulated_counting_handlers.cpp). Not for tests.

#include "probes/counting_handlers.h"
#include "sim/simulated_pc.h"

#include <cstddef>
#include <string>
#include <vector>

struct SimulatedMachine {
    SimulatedPcConfig config;
    SimulatedPcStats stats{};
    int64_t now_ns = 0;
    bool interrupts_enabled = true;

    // The interrupt controller: at most one request held per source.
    bool timer_pending = false;
    bool rtc_pending = false;

    PeriodicSource timer{};
    PeriodicSource rtc{};
    int64_t alarm_ns = no_event_ns;
    bool rtc_periodic_flag = false; // the real-time clock's status register C
    bool rtc_alarm_flag = false;

    uint32_t bios_ticks = 0;
    uint32_t timer_interrupts_since_tick = 0;
    bool day_rolled_over = false; // the BIOS's flag, set when the tick count wraps to 0
    int32_t dos_date = 0;         // days since 1 January 1980, with the time from the ticks

    // The exact time of day: `exact_base_time_of_day` at `exact_base_ns`, on the day
    // `exact_base_date`.
    int32_t exact_base_time_of_day = 0;
    int32_t exact_base_date = 0;
    int64_t exact_base_ns = 0;

    std::vector<ClockSetting> clock_settings; // in time order
    size_t next_clock_setting = 0;

    // Watching the DOS time for a stall.
    bool dos_time_read = false;
    int32_t last_dos_time = 0;
    int64_t last_dos_time_change_ns = 0;

    FarAddress vectors[256]{};
    std::vector<std::string> call_log;
};

SimulatedMachine& machine();

// The counter whose counting handler sits at `address`, or null.
InterruptCounter* counter_at(FarAddress address);

// Zeroes the four counters, as a freshly loaded program has them.
void reset_simulated_counters();

// CLI (false) and STI (true); STI serves the requests held meanwhile.
void set_simulated_interrupt_flag(bool enabled);

void log_simulated_call(std::string entry);
