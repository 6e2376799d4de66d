#include "tools/test_driver/clocks.h"

#include "dos/bios_data_area.h"
#include "probes/clock_day.h"
#include "probes/clock_readers.h"

DosClock read_dos_clock() {
    int32_t before, after, time;
    do {
        before = read_dos_date();
        time = read_dos_time();
        after = read_dos_date();
    } while (before != after);
    const int32_t seconds = time / hundredths_per_second;
    return {static_cast<uint16_t>(after >> 16),
            static_cast<uint8_t>(after >> 8),
            static_cast<uint8_t>(after),
            static_cast<uint8_t>(seconds / 3600),
            static_cast<uint8_t>(seconds / 60 % 60),
            static_cast<uint8_t>(seconds % 60),
            static_cast<uint8_t>(time % hundredths_per_second)};
}

void set_bios_ticks(uint32_t ticks) {
    uint16_t function = 0x0100;
    asm volatile("int $0x1A"
                 : "+a"(function)
                 : "c"(uint16_t(ticks >> 16)), "d"(uint16_t(ticks & 0xFFFF))
                 : "cc");
}

void set_clock_before_midnight(uint16_t ticks_before) {
    set_bios_ticks(bios_ticks_per_day - ticks_before);
}
