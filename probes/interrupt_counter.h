#pragma once
// Putting the counting handlers (probes/counting_handlers.h) on the timer and clock
// vectors and taking them off again.

#include "probes/counting_handlers.h"

#include <stddef.h>
#include <stdint.h>

constexpr uint8_t timer_vector = 0x08;      // system timer (IRQ 0)
constexpr uint8_t user_timer_vector = 0x1C; // user timer tick hook
constexpr uint8_t rtc_vector = 0x70;        // real-time clock (IRQ 8)
constexpr uint8_t alarm_vector = 0x4A;      // user alarm hook

// The four counters, each with the vector it belongs on, in the order the measurement
// installs them. Constant data in the program's image; on DOS the end of a process that
// DOS itself ends (dos/process_end.S) walks it too, so its layout there is held by the
// static_assert below.
struct CounterOnVector {
    InterruptCounter* counter;
    uint8_t vector;
};
constexpr uint8_t interrupt_counter_count = 4;
extern "C" const CounterOnVector interrupt_counters[interrupt_counter_count];

static_assert(interrupt_counter_count == 4 &&
                  (sizeof(void*) != 4 ||
                   (sizeof(CounterOnVector) == 8 && offsetof(CounterOnVector, vector) == 4)),
              "dos/process_end.S walks four entries of 8 bytes, the vector at byte 4");

// The vector that `counter` belongs on, from `interrupt_counters`. A record that is not
// one of the four ends the program with the run-time error "Illegal function call".
uint8_t counter_vector(const InterruptCounter& counter);

// Records the vector's current handler, points the vector at the counting handler, then
// zeroes the count, in that order. The caller holds interrupts off and calls it only on
// a counter that is not installed.
void install(InterruptCounter& counter);

// Points the vector back at the handler recorded by `install` (whatever the vector holds
// now is dropped) and returns the count, which is final once the vector is given back.
// The caller holds interrupts off and calls it only on an installed counter.
uint32_t remove(InterruptCounter& counter);

// The way out of a run that ends early: with interrupts off, `remove`s every counter whose
// vector still holds its counting handler, then turns interrupts on. A vector that holds
// anything else (the handler before `install`, or one that other software put in front)
// is left as it is. Reads only the records and the vector table, so it is safe at any
// point of the program, before the first `install` too.
void give_back_installed_counters();
