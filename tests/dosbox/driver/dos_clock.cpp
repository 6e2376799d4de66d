#include "dos_clock.h"

#include "dos/dos_get_time.h"

namespace {

struct DosDate {
    uint16_t year;
    uint16_t month_and_day;
};

DosDate read_date() {
    uint16_t ax = 0x2A00, cx, dx;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "memory");
    return {cx, dx};
}

} // namespace

DosClock read_dos_clock() {
    DosDate before, after;
    RawDosTime time;
    do {
        before = read_date();
        time = get_time();
        after = read_date();
    } while (before.year != after.year || before.month_and_day != after.month_and_day);
    return {after.year,
            static_cast<uint8_t>(after.month_and_day >> 8),
            static_cast<uint8_t>(after.month_and_day),
            static_cast<uint8_t>(time.hours_minutes >> 8),
            static_cast<uint8_t>(time.hours_minutes),
            static_cast<uint8_t>(time.seconds_hundredths >> 8),
            static_cast<uint8_t>(time.seconds_hundredths)};
}
