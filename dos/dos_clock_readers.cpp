// The clock readers on DOS: the DOS time of day and date (int 21h functions 2Ch and 2Ah),
// the BIOS tick count (int 1Ah function 00h), the sampling loop's spin on the DOS clock,
// and the processor's interrupt flag. One software interrupt each, then integer
// arithmetic. The project's DOS tools read the clock through these too.

#include "probes/clock_readers.h"

#include "probes/dos_time_fields.h"

namespace {

// Get Time's fields as DOS gives them.
struct RawDosTime {
    uint16_t hours_minutes;      // CH hours, CL minutes
    uint16_t seconds_hundredths; // DH seconds, DL hundredths
};

RawDosTime get_time() {
    RawDosTime time;
    asm volatile("movb $0x2C, %%ah\n\tint $0x21"
                 : "=c"(time.hours_minutes), "=d"(time.seconds_hundredths)
                 :
                 : "ax");
    return time;
}

int32_t hundredths_of(RawDosTime time) {
    return hundredths_since_midnight(static_cast<uint8_t>(time.hours_minutes >> 8),
                                     static_cast<uint8_t>(time.hours_minutes),
                                     static_cast<uint8_t>(time.seconds_hundredths >> 8),
                                     static_cast<uint8_t>(time.seconds_hundredths));
}

// Get Time again and again until CX:DX differ from `last`; per read one call, one
// comparison and one branch, as tight as the spin can be.
RawDosTime get_time_after(RawDosTime last) {
    RawDosTime time;
    asm volatile("1:\n\t"
                 "movb $0x2C, %%ah\n\t"
                 "int $0x21\n\t"
                 "cmpw %%dx, %[last_dx]\n\t"
                 "jne 2f\n\t"
                 "cmpw %%cx, %[last_cx]\n\t"
                 "je 1b\n"
                 "2:"
                 : "=c"(time.hours_minutes), "=d"(time.seconds_hundredths)
                 : [last_cx] "S"(last.hours_minutes), [last_dx] "D"(last.seconds_hundredths)
                 : "ax", "cc");
    return time;
}

} // namespace

int32_t read_dos_time() {
    return hundredths_of(get_time());
}

// The sampling loop's spin: Get Time back to back, comparing raw fields only.
int32_t read_dos_time_change(int32_t previous) {
    RawDosTime time = get_time();
    for (;;) {
        const int32_t reading = hundredths_of(time);
        if (reading != previous)
            return reading;
        time = get_time_after(time);
    }
}

int32_t read_dos_date() {
    uint16_t year;          // CX
    uint16_t month_and_day; // DH month, DL day
    asm volatile("movb $0x2A, %%ah\n\tint $0x21" : "=c"(year), "=d"(month_and_day) : : "ax");
    return static_cast<int32_t>(static_cast<uint32_t>(year) << 16 | month_and_day);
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
