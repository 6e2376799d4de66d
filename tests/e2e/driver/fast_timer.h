#pragma once
// A faster system timer set by other software, as resident programs and sound players
// set it: 8254 channel 0 runs at divisor 1193 (about 1000 interrupts a second) under a
// handler of the driver's own on 08h, which passes every 55th interrupt on to the handler
// it found (the BIOS's, which counts the tick and issues 1Ch) and acknowledges the others
// at the interrupt controller itself. The BIOS tick then comes about 18.2 times a second
// as before.

#include <stdint.h>

constexpr uint16_t fast_timer_divisor = 1193;
constexpr uint16_t fast_timer_bios_every = 55;

// Hooks 08h and reprograms channel 0, with interrupts off.
void start_fast_timer();

// Puts channel 0 back to the BIOS's rate (divisor 65536) and gives 08h back to the
// handler it found, with interrupts off.
void stop_fast_timer();
