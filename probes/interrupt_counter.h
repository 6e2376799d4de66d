#pragma once
// Counting handlers on the timer and clock vectors. Each instance sits in front of the
// handler its vector held, adds one to its 32-bit count on every entry through the
// vector, whatever caused it, and passes the entry on by a far jump with every register
// and flag unchanged.

#include "platform/far_address.h"

#include <stddef.h>
#include <stdint.h>

// The record that the counting handler reaches through its own code segment. Its layout
// is read by assembly, so it is fixed: the previous handler (offset, segment), then the
// count (low half, high half). The vector number is a constant of each instance, not
// stored data.
struct InterruptCounter {
    FarAddress previous_handler;
    uint32_t count;
};

static_assert(sizeof(InterruptCounter) == 8, "counting handlers address these fields directly");
static_assert(offsetof(InterruptCounter, previous_handler) == 0, "previous handler comes first");
static_assert(offsetof(InterruptCounter, count) == 4, "count follows the previous handler");

// The four instances, each with static storage beside its handler code.
extern "C" InterruptCounter timer_counter;      // vector 08h, system timer (IRQ 0)
extern "C" InterruptCounter user_timer_counter; // vector 1Ch, user timer tick hook
extern "C" InterruptCounter rtc_counter;        // vector 70h, real-time clock (IRQ 8)
extern "C" InterruptCounter alarm_counter;      // vector 4Ah, user alarm hook

constexpr uint8_t timer_vector = 0x08;
constexpr uint8_t user_timer_vector = 0x1C;
constexpr uint8_t rtc_vector = 0x70;
constexpr uint8_t alarm_vector = 0x4A;

// The vector that `counter` belongs on: one of the four above.
uint8_t counter_vector(const InterruptCounter& counter);

// Records the vector's current handler, points the vector at the counting handler, then
// zeroes the count, in that order. The caller holds interrupts off and calls it only on
// a counter that is not installed.
void install(InterruptCounter& counter);

// Points the vector back at the handler recorded by `install` (whatever the vector holds
// now is dropped) and returns the count, which is final once the vector is given back.
// The caller holds interrupts off and calls it only on an installed counter.
uint32_t remove(InterruptCounter& counter);
