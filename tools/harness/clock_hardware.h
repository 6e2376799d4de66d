#pragma once
// The PC's clocks as the project's DOS tools switch them on around a child and give them
// back after: the BIOS alarm, the CMOS real-time clock's periodic interrupt and a faster
// system timer. The test driver (tools/test_driver/) and CLOCKS.COM (tools/clocks/) share
// these, one copy of each rule.

#include <stdint.h>

// The BIOS alarm (int 1Ah functions 06h and 07h): the real-time clock interrupts once at
// a set time of day, and the BIOS's int 70h handler then issues int 4Ah. Not every BIOS
// has it (the DOSBoxes' do not); setting it then fails and nothing happens. The set reads
// the clock's time (function 02h) and sets the alarm `seconds_ahead` seconds later (across
// midnight if need be); false if the BIOS refused: no alarm function, or an alarm already
// set. The clear clears it again (function 07h), whether or not it has gone off.
bool set_bios_alarm(uint8_t seconds_ahead);
void clear_bios_alarm();

// The CMOS rate (status register A's low four bits) of a periodic rate of `hertz`
// interrupts a second: rate r gives 32768 >> (r - 1) a second, so the powers of two from
// 2 (rate 15) to 8192 (rate 3) are the rates it has. 0 for any other number.
uint8_t cmos_rate_of_hertz(uint16_t hertz);

// The interrupt controllers' masks and the CMOS clock's status registers A and B: what
// the periodic interrupt changes, and what a tool shows to have given back.
struct RtcSettings {
    uint8_t register_a;
    uint8_t register_b;
    uint8_t slave_mask;
    uint8_t master_mask;
};
RtcSettings read_rtc_settings();

// The CMOS real-time clock's periodic interrupt, which the BIOS leaves off: turned on
// around a child at the rate `rate` of status register A (`cmos_rate_1024_hz`,
// `cmos_rate_8192_hz`, `cmos_rate_of_hertz`) and put back exactly as it was afterwards.
// The enable sets the rate in status register A and the periodic-interrupt enable in
// status register B, unmasks IRQ 8 and the cascade IRQ 2, and reads status register C so
// that the clock raises its first request; it returns what it changed, for `restore_rtc`.
RtcSettings enable_rtc_periodic_interrupt(uint8_t rate);
void restore_rtc(const RtcSettings& saved);

// A faster system timer, as resident programs and sound players set it: 8254 channel 0
// runs at `divisor` (1193182 / divisor interrupts a second) under a handler on 08h
// (fast_timer.S), which passes every `bios_every`-th interrupt on to the handler it found
// (the BIOS's, which counts the tick and issues 1Ch) and acknowledges the others at the
// interrupt controller itself. The stop puts channel 0 back to the BIOS's rate (divisor
// 65536) and gives 08h back.
void start_fast_timer(uint16_t divisor, uint16_t bios_every);
void stop_fast_timer();

// 8254 channel 0's highest count in latched reads over one BIOS tick (at least one whole
// period of the timer, however many interrupts the BIOS is passed): a little under the
// divisor it counts down from, since the reads come some counts apart (at the BIOS's
// divisor 65536 above 60000 on every PC here; a timer sped up twice or more stays at or
// under 32768). 0 when a wait for a BIOS tick took more than 65,535 reads.
uint16_t read_timer_highest_count();
