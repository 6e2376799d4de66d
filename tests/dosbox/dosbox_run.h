#pragma once
// One run of PENDULIX.COM under the test driver, in DOSBox 0.74 or in DOSBox-X, in a
// folder of its own, so that runs can go on in parallel.

#include "driver_result.h"

#include <optional>
#include <string>

// The two implementations of the PC that every end-to-end case runs on: Debian's DOSBox
// 0.74, and DOSBox-X compiled to WebAssembly, run by Node.js through tests/dosbox-x.
enum class Emulator { dosbox, dosbox_x };

// A name for test names and messages: "DOSBox" or "DOSBoxX".
const char* emulator_name(Emulator emulator);

struct DosboxRequest {
    Emulator emulator = Emulator::dosbox;
    // The driver's option letters (see driver/driver_options.h), for example "RF".
    std::string driver_options;
    // The child's command tail exactly as it is to receive it, leading blank included.
    std::string child_tail;
    // Real seconds after which the emulator is stopped.
    int time_limit_seconds = 30;
};

struct DosboxOutcome {
    bool finished_in_time = false;
    // Empty when the emulator ended without a complete result file.
    std::optional<DriverResult> result;
    // The bytes the child wrote to its redirected standard output (driver option O).
    std::string child_output;
    // What the emulator (or its runner) printed, for the failure message of a test.
    std::string dosbox_log;
};

// Makes a fresh folder, copies `program` (as PENDULIX.COM; the build's when empty) and
// TESTDRV.COM into it with the DOSBox configuration, runs the requested emulator headless
// (no window, no sound, HOME pointed at the folder, a fixed 3000 cycles), collects the
// files the driver wrote and removes the folder again.
DosboxOutcome run_in_dosbox(const DosboxRequest& request, const std::string& program = {});

// A short account of an outcome for failure messages: how the emulator ended and its log.
std::string describe(const DosboxOutcome& outcome);
