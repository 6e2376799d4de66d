// The clock readers on DOS: one software interrupt each, then integer arithmetic.

#include "probes/clock_readers.h"

#include "dos/dos_clock_calls.h"

int32_t read_dos_time() {
    return hundredths_of(get_time());
}

int32_t read_dos_date() {
    const RawDosDate date = get_date();
    return static_cast<int32_t>(static_cast<uint32_t>(date.year) << 16 | date.month_and_day);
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
