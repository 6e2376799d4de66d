#pragma once
// The command tail on the simulated PC: the 127 bytes from offset 81h of the program
// segment prefix, set by whoever starts the simulated program. Implements
// platform/command_tail.h. Bytes not set hold zero.

#include <string_view>

// The tail as DOS stores it: `text`, then a carriage return, then zeros.
void set_simulated_command_tail(std::string_view text);

// Exactly these bytes from offset 81h (no carriage return added), then zeros. Longer than
// the 127-byte area is `std::length_error`.
void set_simulated_command_tail_bytes(std::string_view bytes);
