#pragma once
// Midnight during a child: the BIOS tick count set to a few ticks before the end of the
// day (int 1Ah function 01h, which also clears the day-rollover flag), and a resident
// program of the kind that reads the tick count through int 1Ah function 00h on every
// tick and so takes the day-rollover flag from DOS, which then does not move its date on.

#include <stdint.h>

// Sets the BIOS tick count to `ticks_before` ticks before midnight (at most a day's).
void set_clock_before_midnight(uint16_t ticks_before);

// Hooks 1Ch with the tick reader, and gives the hook back, each with interrupts off.
void start_tick_reader();
void stop_tick_reader();
