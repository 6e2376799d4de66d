#pragma once
// DOS standard output (handle 1): device information (int 21h function 44h) and writes
// (function 40h).

#include <stdint.h>

// True when standard output is the console device (not redirected to a file or another
// device). Asked once; the answer does not change during a run.
bool standard_output_is_console();

// Writes `length` bytes to standard output as they are. While standard output is the
// console this path is not used by the console, so no write here checks for a break.
void standard_output_write(const char* bytes, uint16_t length);
