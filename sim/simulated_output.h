#pragma once
// DOS standard output on the simulated PC: the console device or redirected (to a file,
// say), with every byte written through `standard_output_write` kept in order.
// Implements platform/standard_output.h. One global instance, reset for every fresh
// program.

#include <cstdint>
#include <string>

// A fresh standard output: the console when `is_console`, nothing written, never asked.
void reset_simulated_output(bool is_console = true);

// Every byte written since the reset.
const std::string& simulated_output_bytes();

// How many times the program asked whether standard output is the console.
uint32_t simulated_output_console_queries();
