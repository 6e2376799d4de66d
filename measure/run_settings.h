#pragma once
// The settings of one run, read from the command tail before anything is shown.

#include <stdint.h>

struct RunSettings {
    int32_t duration_seconds; // 5 or more
    bool show_differences;    // false when the tail holds "blank" in any letter case
};

constexpr int32_t minimum_duration_seconds = 5;

// Reads the command tail. A duration too large for a signed 32-bit integer (or for a
// double) is the run-time error "Overflow", before the screen is touched.
RunSettings read_run_settings();

// The same from a tail given as bytes (stopping at CR, NUL or after `length` bytes).
RunSettings run_settings_from_tail(const char* tail_bytes, uint8_t length);
