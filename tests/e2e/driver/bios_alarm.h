#pragma once
// The BIOS alarm (int 1Ah functions 06h and 07h): the real-time clock interrupts once at
// a set time of day, and the BIOS's int 70h handler then issues int 4Ah. Not every BIOS
// has it (the DOSBoxes' do not); setting it then fails and nothing happens.

#include <stdint.h>

// Reads the real-time clock's time (function 02h) and sets the alarm `seconds_ahead`
// seconds later (across midnight if need be). False if the BIOS refused: no alarm
// function, or an alarm already set.
bool set_bios_alarm(uint8_t seconds_ahead);

// Clears the alarm again (function 07h), whether or not it has gone off.
void clear_bios_alarm();
