#pragma once
// A handler of the project's DOS tools put in front of an interrupt vector and taken off
// again. One rule for every such hook: the vector is read and set straight in the vector
// table with interrupts off, so that no interrupt and no DOS call (which may turn
// interrupts on inside) ever meets a half-changed chain. The handler passes entries on
// through `previous`, which it reads with a CS override at interrupt time.
//
// Hooks go in and come out with interrupts off: the caller holds them off
// (`interrupts_off`, probes/clock_readers.h) around `hook` or `unhook` and whatever it arms
// or disarms with the hook (the handler's own counters and flags), so that the handler
// sees all of that at once.

#include "platform/far_address.h"

#include <stdint.h>

struct VectorHook {
    uint8_t vector;
    void (*handler)();    // the hook's entry, in the tool's own segment
    FarAddress* previous; // where the handler finds the handler the vector held before
};

// Keeps the vector's handler in `*hook.previous` and points the vector at `hook.handler`.
void hook(const VectorHook& hook);

// Points the vector back at `*hook.previous`.
void unhook(const VectorHook& hook);
