#pragma once
// The simulated PC on which the portable program runs on the host: a simulated time in
// integer nanoseconds, the 8254 system timer on IRQ 0 (vector 08h), the CMOS real-time
// clock on IRQ 8 (vector 70h) with its periodic interrupt and its alarm, the BIOS
// handlers behind those vectors (the timer handler counts the BIOS ticks and issues
// 1Ch, the real-time clock handler issues 4Ah for the alarm), the DOS time of day, the
// processor's interrupt flag with an interrupt controller that holds at most one request
// per source, and the interrupt vector table that the counters install on.
//
// Every platform call takes a configured simulated time, during which the timer and the
// clocks go on; time with no event in it is jumped over, so long runs stay quick. It is
// all deterministic: the same configuration gives the same run.
//
// The machine is one global instance, reset for every fresh program.

#include "platform/far_address.h"
#include "probes/clock_day.h"
#include "sim/periodic_source.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t nanoseconds_per_second = 1000000000;

// Where Get Time takes the DOS time of day from.
enum class DosClockSource {
    bios_ticks,       // from the BIOS tick count, as DOS does: steps of 5 or 6 hundredths
    exact_hundredths, // the simulated time of day in exact hundredths
};

// Other software at midnight that keeps DOS's date from moving on.
enum class MidnightInterference {
    none,
    // A resident program on 1Ch reads the tick count through int 1Ah function 00h on
    // every tick and so takes the BIOS's day-rollover flag before DOS can.
    tick_reader,
    // Another program sets the DOS date back by the day DOS has just moved it on.
    date_set_back,
};

// Other software setting the DOS time (int 21h function 2Dh) at a moment of the run.
struct ClockSetting {
    int64_t at_ns;       // simulated time since the program started
    int32_t time_of_day; // hundredths since midnight
};

struct SimulatedPcConfig {
    int32_t start_time_of_day = 12 * 360000; // hundredths since midnight
    int32_t start_date = 0;                  // days since 1 January 1980
    // 08h requests a second: the 8254's 1,193,182 Hz input divided by 65536; 0 turns it off.
    EventRate timer_rate = {1193182, 65536};
    uint32_t bios_every = 1;     // timer interrupts per BIOS tick and 1Ch
    EventRate rtc_rate = {0, 1}; // 70h periodic requests a second; 0 is off
    // Every Nth period of the real-time clock raises no 70h request, 0 for none: what a
    // real RTC does when status register C is not read before its next period (the
    // interrupt line stays up, so the period makes no new request), or an emulator that
    // drops periods when it falls behind.
    uint32_t rtc_lose_every = 0;
    bool alarm_set = false;
    int32_t alarm_second_of_day = 0; // the alarm goes off once, when the clock reaches it
    DosClockSource dos_clock = DosClockSource::bios_ticks;
    std::vector<ClockSetting> clock_settings;
    // With the DOS time from the BIOS ticks.
    MidnightInterference midnight = MidnightInterference::none;

    // Simulated time taken by each kind of call.
    int64_t read_dos_time_ns = 20000;
    int64_t read_dos_date_ns = 20000;
    int64_t read_bios_ticks_ns = 20000;
    int64_t vector_call_ns = 5000;   // Get and Set Interrupt Vector
    int64_t interrupt_flag_ns = 0;   // CLI and STI
    int64_t screen_call_ns = 0;      // each call of the console's screen or output
    int64_t counting_handler_ns = 0; // one entry through a counting handler
    int64_t bios_handler_ns = 0;     // one run of a BIOS timer or clock handler

    // A DOS time that reads the same for longer than this is taken never to change again:
    // reading it stops the run with `ClockStall`. So does reading a DOS time that cannot
    // change at all (taken from the ticks with the timer off and no setting to come).
    int64_t stall_limit_ns = 2 * 86400 * nanoseconds_per_second;
    // Reading the DOS time later than this stops the run with `TimeLimitPassed`, for a
    // test of a run that might never end; 0 for no limit.
    int64_t time_limit_ns = 0;
};

// Thrown by `read_dos_time` past the time limit.
struct TimeLimitPassed {
    int64_t at_ns;
};

// Thrown by `read_dos_time` when the DOS time has stood still past the stall limit.
struct ClockStall {
    int64_t at_ns;
    int32_t time_of_day;
};

// Thrown when an entry through a vector reaches an address that is neither a counting
// handler nor a BIOS handler (or a chain of counting handlers that never ends): on a
// real PC the processor would run whatever lies there.
struct MachineFault {
    uint8_t vector;
    FarAddress address;
};

// What the BIOS handlers and the interrupt controller saw, for tests.
struct SimulatedPcStats {
    uint64_t timer_requests;      // raised by the 8254, whether served or not
    uint64_t rtc_requests;        // raised by the real-time clock
    uint64_t lost_timer_requests; // arrived while one was already pending
    uint64_t lost_rtc_requests;   // arrived while one was pending, or a period dropped
    uint64_t bios_timer_entries;  // entries into the BIOS handler behind each vector
    uint64_t bios_user_timer_entries;
    uint64_t bios_rtc_entries;
    uint64_t bios_alarm_entries;
};

// A fresh machine for a fresh program: time 0, interrupts on, nothing pending, the
// vectors at the BIOS handlers, the four counters zeroed, the BIOS tick count and the
// DOS time taken from the configured time of day.
void reset_simulated_pc(const SimulatedPcConfig& config);

const SimulatedPcStats& simulated_pc_stats();
int64_t simulated_now_ns();
bool simulated_interrupts_enabled();

// Lets `nanoseconds` of simulated time pass, raising every event that falls in it and
// serving it when interrupts are on.
void spend_simulated_time(int64_t nanoseconds);

// The console's screen and output calls take this: the configured screen call time.
void spend_screen_call_time();

// A program executing INT `vector`: an entry through the vector as it stands now, with
// interrupts off inside the handlers.
void issue_software_interrupt(uint8_t vector);

// The BIOS tick count and the DOS time of day now, without a platform call's time.
uint32_t peek_bios_ticks();
int32_t peek_dos_time_of_day();

// The DOS date in days since 1 January 1980, as DOS holds it now. It moves on by a day
// at midnight: with the DOS time from the BIOS ticks, when DOS (Get Time or Get Date)
// finds the BIOS's day-rollover flag that the tick count's wrap to 0 set; a BIOS tick
// read (int 1Ah) that takes the flag first loses that day, as on a PC. With the exact
// clock, as its time passes midnight. Setting the time leaves the date as it is.
int32_t peek_dos_date();

// DOS taking the BIOS's day-rollover flag, as Get Time and Get Date do first: a set flag
// moves the date on by a day and is cleared.
void dos_take_day_rollover();

// The BIOS's tick read (int 1Ah function 00h) taking the day-rollover flag.
void bios_take_day_rollover();

// False when nothing on the machine can move the DOS time any more: it is taken from the
// BIOS ticks, the timer is off and no clock setting is still to come.
bool simulated_dos_time_can_change();

// The address of the BIOS's own handler for one of the four vectors.
FarAddress bios_handler_address(uint8_t vector);

// Every CLI, STI, Get and Set Interrupt Vector and BIOS tick read since the reset, in
// order: "cli", "sti", "get 08", "set 08 1000:0200", "ticks".
const std::vector<std::string>& simulated_call_log();
