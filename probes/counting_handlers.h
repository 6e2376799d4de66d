#pragma once
// The four counting handlers and the records they count in: in assembly beside each other
// on DOS (dos/counting_handlers.S), and as handlers of the simulated PC on the host. Each
// handler sits in front of the handler its vector held, adds one to its record's 32-bit
// count on every entry through the vector, whatever caused it, and passes the entry on by
// a far jump with every register and flag unchanged. probes/interrupt_counter.h puts them
// on their vectors and takes them off.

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

// The four instances, each with static storage beside its handler code, part of the
// program's image (so they hold zero before the start-up code zeroes any storage).
extern "C" InterruptCounter timer_counter;
extern "C" InterruptCounter user_timer_counter;
extern "C" InterruptCounter rtc_counter;
extern "C" InterruptCounter alarm_counter;

// The fixed address of `counter`'s counting handler, the one that `install` writes into
// the vector. Constant for the life of the program; no side effects.
FarAddress counting_handler_of(const InterruptCounter& counter);
