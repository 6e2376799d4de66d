#pragma once
// Run-time errors: a request that cannot be served ends the program at once with a
// report on the DOS console output. There are no error results anywhere else.

#include <stdint.h>

enum class RunTimeError : uint8_t {
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    division_by_zero = 11,
};

// Reports `error` and ends the program with exit status 0; never returns. The report is
// CR LF, the message, " in module PENDULIX at address SSSS:OOOO", CR LF, where the
// address is the place of the failing call; then, when standard input and standard
// output are both the console, the "Hit any key to return to system" pause. Before the
// program ends the cursor is shown again in its shape from the start and every
// interrupt vector the program took is given back.
[[noreturn]] void run_time_error(RunTimeError error);
