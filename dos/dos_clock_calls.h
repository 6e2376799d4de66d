#pragma once
// DOS Get Time and Get Date (int 21h functions 2Ch and 2Ah) as the clock readers and the
// project's DOS tools use them: the raw fields as DOS gives them in CX and DX, and the
// time's conversion to hundredths of a second since midnight.

#include "probes/dos_time_fields.h"

#include <stdint.h>

struct RawDosTime {
    uint16_t hours_minutes;      // CH hours, CL minutes
    uint16_t seconds_hundredths; // DH seconds, DL hundredths
};

inline RawDosTime get_time() {
    RawDosTime time;
    asm volatile("movb $0x2C, %%ah\n\tint $0x21"
                 : "=c"(time.hours_minutes), "=d"(time.seconds_hundredths)
                 :
                 : "ax");
    return time;
}

inline int32_t hundredths_of(RawDosTime time) {
    return hundredths_since_midnight(static_cast<uint8_t>(time.hours_minutes >> 8),
                                     static_cast<uint8_t>(time.hours_minutes),
                                     static_cast<uint8_t>(time.seconds_hundredths >> 8),
                                     static_cast<uint8_t>(time.seconds_hundredths));
}

struct RawDosDate {
    uint16_t year;          // CX
    uint16_t month_and_day; // DH month, DL day
};

inline RawDosDate get_date() {
    RawDosDate date;
    asm volatile("movb $0x2A, %%ah\n\tint $0x21"
                 : "=c"(date.year), "=d"(date.month_and_day)
                 :
                 : "ax");
    return date;
}
