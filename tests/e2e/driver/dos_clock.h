#pragma once
// The DOS date and time of day (int 21h functions 2Ah and 2Ch), read together so that a
// test can see where the clock stood before and after a child, midnight included.

#include <stdint.h>

struct DosClock {
    uint16_t year;
    uint8_t month, day;
    uint8_t hours, minutes, seconds, hundredths;
};

// The date is read before and after the time, and again until both readings agree, so
// that a midnight between them cannot pair one day's date with the next day's time.
DosClock read_dos_clock();
