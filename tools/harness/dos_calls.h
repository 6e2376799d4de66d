#pragma once
// The DOS services (int 21h) of the project's own DOS-side tools: the test driver and the
// bench driver, which run PENDULIX.COM as a child and watch it, and CLOCKS.COM, which runs
// a command with the clocks switched on. Every call is synchronous;
// none of them is made from interrupt time. Errors come back as false or as a 0xFFFF
// handle. Interrupt vectors go through platform/interrupt_vectors.h (dos/), as in the
// program.

#include <stdint.h>

constexpr uint16_t no_handle = 0xFFFF;

// Gives the program's memory block back down to `paragraphs` (function 4Ah), so that a
// child has room to load. The stack at the top of the 64 KB segment stays inside it.
bool shrink_own_memory(uint16_t paragraphs);

// Creates (or truncates) the file named by the NUL-ended `name` (function 3Ch).
uint16_t create_file(const char* name);
void write_handle(uint16_t handle, const char* bytes, uint16_t length);
void close_handle(uint16_t handle);

// A second handle for the same file or device (function 45h), and making `target` a copy
// of `source` (function 46h); together they redirect and restore standard output.
uint16_t duplicate_handle(uint16_t handle);
void force_duplicate_handle(uint16_t source, uint16_t target);

// Runs the program file named by `name` as a child with the command tail `tail` of
// `length` characters (function 4B00h), and waits until it ends. The child inherits the
// environment and the open handles. Returns 0 once the child has run, or DOS's error
// code when it could not start it (2 file not found, 8 not enough memory, ...).
uint16_t run_child(const char* name, const char* tail, uint8_t length);

// Where the function 4Bh call of `run_child` returns to: the terminate address DOS gives
// the child, which DOS puts into vector 22h when the child ends.
extern "C" void child_exec_return();

// The return code (low byte) and the way the last child ended (high byte: 0 normal,
// 1 Ctrl-C, 2 critical error, 3 resident), from function 4Dh.
uint16_t child_return_code();
