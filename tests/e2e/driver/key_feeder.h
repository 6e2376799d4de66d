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

// What the keyboard holds after a child: the keystrokes waiting in the BIOS buffer, and
// whether Ctrl-Break was pressed (the BIOS's break flag, bit 7 of 0040:0071h).
struct KeyboardState {
    uint16_t keys_waiting;
    bool break_pressed;
};

// Reads the state, then empties the buffer and clears the break flag, so that no key or
// break meant for the child reaches the shell after the driver.
KeyboardState take_keyboard_state();
