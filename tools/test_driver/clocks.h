#pragma once
// The clocks around the child: the DOS date and time read together and the BIOS tick
// count set. The BIOS alarm, the periodic interrupt and the fast timer are the DOS tools'
// shared ones (tools/harness/clock_hardware.h).

#include <stdint.h>

// The DOS date and time of day, read together so that a test can see where the clock
// stood before and after a child, midnight included: the date is read before and after
// the time, and again until both readings agree, so that a midnight between them cannot
// pair one day's date with the next day's time.
struct DosClock {
    uint16_t year;
    uint8_t month, day;
    uint8_t hours, minutes, seconds, hundredths;
};
DosClock read_dos_clock();

// Sets the BIOS tick count (int 1Ah function 01h, which also clears the day-rollover
// flag) rather than the DOS time, which DOSBox 0.74 does not carry out.
void set_bios_ticks(uint32_t ticks);

// Midnight during a child: the BIOS tick count set to `ticks_before` ticks before the end
// of the day (at most a day's).
void set_clock_before_midnight(uint16_t ticks_before);
