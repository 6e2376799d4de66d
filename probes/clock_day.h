#pragma once
// The length of a day on the two clocks the probes read: both start again from 0 at
// midnight, the DOS time of day (in hundredths of a second) after `hundredths_per_day`,
// the BIOS tick count after `bios_ticks_per_day`.

#include <stdint.h>

constexpr int32_t hundredths_per_second = 100;
constexpr int32_t hundredths_per_day = 24 * 60 * 60 * hundredths_per_second;

// The count at which the PC BIOS starts a new day (0x1800B0 = 1,573,040); at the timer's
// 1193182 / 65536 ticks a second that is 86,399.85 seconds.
constexpr uint32_t bios_ticks_per_day = 0x1800B0;
