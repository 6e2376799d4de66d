#pragma once
// One run of PENDULIX.COM in DOSBox under the test driver, in a folder of its own, so
// that runs can go on in parallel.

#include "driver_result.h"

#include <optional>
#include <string>

struct DosboxRequest {
    // The driver's option letters (see driver/driver_options.h), for example "RF".
    std::string driver_options;
    // The child's command tail exactly as it is to receive it, leading blank included.
    std::string child_tail;
    // Real seconds after which DOSBox is stopped.
    int time_limit_seconds = 30;
};

struct DosboxOutcome {
    bool finished_in_time = false;
    // Empty when DOSBox ended without a complete result file.
    std::optional<DriverResult> result;
    // The bytes the child wrote to its redirected standard output (driver option O).
    std::string child_output;
    // What DOSBox printed, for the failure message of a test.
    std::string dosbox_log;
};

// Makes a fresh folder, copies PENDULIX.COM and TESTDRV.COM into it with the DOSBox
// configuration, runs DOSBox headless (no window, no sound, HOME pointed at the folder),
// collects the files the driver wrote and removes the folder again.
DosboxOutcome run_in_dosbox(const DosboxRequest& request);

// A short account of an outcome for failure messages: how DOSBox ended and its log.
std::string describe(const DosboxOutcome& outcome);
