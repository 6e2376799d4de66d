#pragma once
// The command tail as DOS stored it in the program segment prefix at offset 81h.

#include <stdint.h>

// The 127 bytes from offset 81h of the program segment prefix, unchanged: the tail text,
// normally ended by a carriage return, then whatever follows it. Valid for the whole run.
constexpr uint8_t command_tail_capacity = 127;
const char* command_tail_bytes();
