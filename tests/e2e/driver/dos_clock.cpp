#include "dos_clock.h"

#include "probes/clock_readers.h"

DosClock read_dos_clock() {
    int32_t before, after, time;
    do {
        before = read_dos_date();
        time = read_dos_time();
        after = read_dos_date();
    } while (before != after);
    const int32_t seconds = time / 100;
    return {static_cast<uint16_t>(after >> 16),
            static_cast<uint8_t>(after >> 8),
            static_cast<uint8_t>(after),
            static_cast<uint8_t>(seconds / 3600),
            static_cast<uint8_t>(seconds / 60 % 60),
            static_cast<uint8_t>(seconds % 60),
            static_cast<uint8_t>(time % 100)};
}
