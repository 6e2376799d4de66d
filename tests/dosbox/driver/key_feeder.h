#pragma once
// Answers a child program's wait for a key from outside: a handler on the user timer
// hook (1Ch) that, once armed and after a delay in timer ticks, puts one keystroke into
// the BIOS keyboard buffer on every tick that finds the buffer empty. A program that
// empties the buffer before it waits therefore still gets its key a tick later.

#include <stdint.h>

// Hooks 1Ch and arms the feeder: keys start `delay_ticks` ticks from now.
void start_key_feeder(uint16_t delay_ticks);

// Unhooks 1Ch (giving back the handler it found), disarms the feeder and empties the
// keyboard buffer of any key left over. Returns how many keys were put in.
uint16_t stop_key_feeder();

// The keystroke put in: scan code in the high byte, character in the low byte.
constexpr uint16_t fed_keystroke = 0x1071; // the Q key, lower case
