#pragma once
// The PC's interrupt vector table, reached through DOS (int 21h functions 35h and 25h)
// on the real machine and through the simulated PC's table on the host.

#include "platform/far_address.h"

#include <stdint.h>

// The handler that `vector` holds now. No side effects. Safe with interrupts on or off,
// but a caller that means to replace the handler must hold interrupts off from this
// read until `set_interrupt_vector`, or an interrupt may enter the half-changed chain.
FarAddress get_interrupt_vector(uint8_t vector);

// Points `vector` at `handler`. Takes effect for the very next entry through the vector.
// The caller keeps interrupts off around the change when the vector is live.
void set_interrupt_vector(uint8_t vector, FarAddress handler);
