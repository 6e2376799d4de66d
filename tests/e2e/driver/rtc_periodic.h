#pragma once
// The CMOS real-time clock's periodic interrupt, which the BIOS leaves off: turned on at
// 1024 per second around a child program and put back exactly as it was afterwards.

#include <stdint.h>

struct RtcSettings {
    uint8_t register_a;
    uint8_t register_b;
    uint8_t slave_mask;
    uint8_t master_mask;
};

// Sets rate 6 (1024 Hz) in register 0Ah and the periodic-interrupt enable (bit 6) in
// register 0Bh, unmasks IRQ 8 and the cascade IRQ 2, and reads register 0Ch so that the
// clock raises its first request. Returns what it changed, for `restore_rtc`.
RtcSettings enable_rtc_periodic_interrupt();
void restore_rtc(const RtcSettings& saved);
