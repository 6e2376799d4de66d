// The sampling loop's spin on DOS: Get Time back to back, comparing raw fields only.

#include "probes/clock_readers.h"

#include "dos/dos_clock_calls.h"

namespace {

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

int32_t read_dos_time_change(int32_t previous) {
    RawDosTime time = get_time();
    for (;;) {
        const int32_t reading = hundredths_of(time);
        if (reading != previous)
            return reading;
        time = get_time_after(time);
    }
}
