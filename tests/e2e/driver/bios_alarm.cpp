#include "bios_alarm.h"

namespace {

struct ClockTime {
    uint8_t hours, minutes, seconds; // binary
};

uint8_t from_bcd(uint8_t bcd) {
    return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

uint8_t to_bcd(uint8_t value) {
    return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

// Function 02h: CH hours, CL minutes, DH seconds, in BCD; carry set if the clock is not
// running.
bool read_rtc_time(ClockTime& time) {
    uint16_t cx, dx;
    bool failed;
    asm volatile("clc\n\tint $0x1A" : "=@ccc"(failed), "=c"(cx), "=d"(dx) : "a"(0x0200) : "memory");
    time = {from_bcd(static_cast<uint8_t>(cx >> 8)), from_bcd(static_cast<uint8_t>(cx)),
            from_bcd(static_cast<uint8_t>(dx >> 8))};
    return !failed;
}

ClockTime later_by(ClockTime time, uint8_t seconds) {
    uint32_t second_of_day = (time.hours * 60u + time.minutes) * 60u + time.seconds + seconds;
    second_of_day %= 24u * 60u * 60u;
    return {static_cast<uint8_t>(second_of_day / 3600),
            static_cast<uint8_t>(second_of_day / 60 % 60),
            static_cast<uint8_t>(second_of_day % 60)};
}

} // namespace

bool set_bios_alarm(uint8_t seconds_ahead) {
    ClockTime now;
    if (!read_rtc_time(now))
        return false;
    const ClockTime alarm = later_by(now, seconds_ahead);
    const uint16_t cx = static_cast<uint16_t>(to_bcd(alarm.hours) << 8 | to_bcd(alarm.minutes));
    const uint16_t dx = static_cast<uint16_t>(to_bcd(alarm.seconds) << 8);
    uint16_t ax = 0x0600;
    bool failed;
    // A BIOS without the function may return with the carry as it found it: set it first.
    asm volatile("stc\n\tint $0x1A" : "=@ccc"(failed), "+a"(ax) : "c"(cx), "d"(dx) : "memory");
    return !failed;
}

void clear_bios_alarm() {
    asm volatile("int $0x1A" : : "a"(0x0700) : "memory", "cc");
}
