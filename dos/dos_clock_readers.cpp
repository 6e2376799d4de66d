// The clock readers on DOS: one software interrupt each, then integer arithmetic.

#include "probes/clock_readers.h"

#include "probes/dos_time_fields.h"

int32_t read_dos_time() {
    uint16_t function = 0x2C00;
    uint16_t hours_minutes;
    uint16_t seconds_hundredths;
    asm volatile("int $0x21" : "+a"(function), "=c"(hours_minutes), "=d"(seconds_hundredths));
    return hundredths_since_midnight(
        static_cast<uint8_t>(hours_minutes >> 8), static_cast<uint8_t>(hours_minutes),
        static_cast<uint8_t>(seconds_hundredths >> 8), static_cast<uint8_t>(seconds_hundredths));
}

int32_t read_dos_date() {
    uint16_t function = 0x2A00;
    uint16_t year;
    uint16_t month_day;
    asm volatile("int $0x21" : "+a"(function), "=c"(year), "=d"(month_day));
    return static_cast<int32_t>(static_cast<uint32_t>(year) << 16 | month_day);
}

int32_t read_bios_ticks() {
    uint16_t function = 0x0000;
    uint16_t high;
    uint16_t low;
    asm volatile("int $0x1A" : "+a"(function), "=c"(high), "=d"(low));
    return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | low);
}

void interrupts_off() {
    asm volatile("cli" ::: "memory");
}

void interrupts_on() {
    asm volatile("sti" ::: "memory");
}
