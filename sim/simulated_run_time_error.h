#pragma once
// On the host a run-time error does not end the process: it unwinds to whoever runs the
// program (a test, or the pendulix-sim tool) as this exception, which then reports it
// the way the DOS program would.

#include "platform/far_address.h"

#include <stdint.h>

struct SimulatedRunTimeError {
    uint8_t error_number;
    FarAddress location;
};

// The address shown for every run-time error on the simulated PC: the simulated
// program's code segment and a fixed offset, since host code has no real-mode address.
constexpr FarAddress simulated_error_location = {0x0100, 0x1000};
