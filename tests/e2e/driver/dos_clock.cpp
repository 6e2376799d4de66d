#include "dos_clock.h"

#include "dos/dos_clock_calls.h"

DosClock read_dos_clock() {
    RawDosDate before, after;
    RawDosTime time;
    do {
        before = get_date();
        time = get_time();
        after = get_date();
    } while (before.year != after.year || before.month_and_day != after.month_and_day);
    return {after.year,
            static_cast<uint8_t>(after.month_and_day >> 8),
            static_cast<uint8_t>(after.month_and_day),
            static_cast<uint8_t>(time.hours_minutes >> 8),
            static_cast<uint8_t>(time.hours_minutes),
            static_cast<uint8_t>(time.seconds_hundredths >> 8),
            static_cast<uint8_t>(time.seconds_hundredths)};
}
