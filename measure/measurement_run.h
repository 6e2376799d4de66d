#pragma once
// The timed run: waits for a change of the DOS clock, installs the four interrupt
// counters, samples the DOS clock for the asked duration while showing each new
// difference on row 6 (or a fixed notice), removes the counters and returns the counts.

#include "measure/run_settings.h"

#include <stdint.h>

struct RunResults {
    int32_t value_count;           // unique readings after the start reading
    int32_t difference_sum;        // hundredths of a second
    int32_t dos_ticks;             // BIOS ticks between the two masked windows
    int32_t timer_interrupts;      // 08h
    int32_t user_timer_interrupts; // 1Ch
    int32_t alarm_interrupts;      // 4Ah
    int32_t rtc_interrupts;        // 70h
};

// Leaves the text window set to row 6.
RunResults run_measurement(const RunSettings& settings);
