#pragma once
// The DOS and BIOS services the bench driver needs. All run in the driver's main
// sequence; none is called at interrupt time. Failures come back as false or no_handle.

#include <stdint.h>

constexpr uint16_t no_handle = 0xFFFF;

// Gives the driver's memory block back down to `paragraphs` (int 21h function 4Ah), so
// that the child has room to load.
bool shrink_own_memory(uint16_t paragraphs);

// An interrupt vector (function 35h) and setting one (function 25h) to `offset` in the
// driver's own segment. A vector is offset in the low half, segment in the high half.
uint32_t get_interrupt_vector(uint8_t vector);
void set_interrupt_vector(uint8_t vector, uint32_t handler);
void set_own_interrupt_vector(uint8_t vector, void (*handler)());

// Runs the program file `name` (NUL-ended) with the command tail of `length` characters
// (function 4B00h) and waits until it ends. Returns false if DOS could not start it.
bool run_child(const char* name, const char* tail, uint8_t length);

// The child's return code (low byte) and how it ended (high byte), function 4Dh.
uint16_t child_return_code();

uint16_t create_file(const char* name);
void write_handle(uint16_t handle, const char* bytes, uint16_t length);
void close_handle(uint16_t handle);

// A byte or word outside the driver's segment (BIOS data area, video memory).
uint8_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);

// The byte at `offset` of the driver's own program segment prefix.
uint8_t own_prefix_byte(uint16_t offset);
