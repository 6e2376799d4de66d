#pragma once
// The driver's hooks: other software on the timer, keyboard and DOS vectors around the
// child, each a handler of the driver's own (hook_handlers.S) put in front of a vector
// and taken off again as tools/harness/vector_hook.h says, with interrupts off. Each
// `start_` hooks its vector and arms its handler; each `stop_` gives the vector back to
// the handler it found. Hooks on the same vector (1Ch) come off in the reverse order of
// going on, which the driver's table of options keeps (test_driver.cpp).

#include <stdint.h>

// A faster system timer set by other software, as resident programs and sound players
// set it (start_fast_timer, tools/harness/clock_hardware.h): 8254 channel 0 at divisor
// 1193 (about 1000 interrupts a second), every 55th interrupt passed on to the BIOS, whose
// tick then comes about 18.2 times a second as before.
constexpr uint16_t fast_timer_divisor = 1193;
constexpr uint16_t fast_timer_bios_every = 55;

// Answers a child's wait for a key from outside: a handler on the user timer hook (1Ch)
// that, after `delay_ticks` timer ticks, puts one keystroke into the BIOS keyboard buffer
// on every tick that finds the buffer empty; a program that empties the buffer before it
// waits still gets its key a tick later. The stop empties the buffer of any key left over
// and returns how many keys were put in.
constexpr uint16_t fed_keystroke = 0x1071; // the Q key, lower case: scan code, character
void start_key_feeder(uint16_t delay_ticks);
uint16_t stop_key_feeder();

// What the keyboard holds after a child: the keystrokes waiting in the BIOS buffer, and
// whether Ctrl-Break was pressed (the BIOS's break flag). Taking it empties the buffer and
// clears the flag, so that no key or break meant for the child reaches the shell.
struct KeyboardState {
    uint16_t keys_waiting;
    bool break_pressed;
};
KeyboardState take_keyboard_state();

// Other software setting the clock back across half a day during a child, and forward
// again: the start sets the BIOS tick count to 23:30:00 (int 1Ah function 01h); a handler
// on 1Ch then, 36 ticks (two seconds) later, takes 13 hours of ticks off the BIOS tick
// count, from which DOS reads its time, and 36 ticks later puts them back. The DOS date is
// not touched, as setting the time leaves it alone.
void start_clock_set_back();
void stop_clock_set_back();

// A resident program of the kind that reads the tick count through int 1Ah function 00h
// on every tick (a handler on 1Ch) and so takes the day-rollover flag from DOS, which
// then does not move its date on at midnight.
void start_tick_reader();
void stop_tick_reader();

// Other software ending the child through DOS, as a resident program may: a handler on
// int 21h counts the child's Get Time calls (function 2Ch) and turns the one numbered
// `at_call` (from 1) into function 4Ch with return code `child_end_return_code`, so that
// DOS ends the child in the middle of its run; every other call goes on unchanged.
// Meanwhile int 23h (Ctrl-C, Ctrl-Break) leads to a handler that counts the breaks DOS
// acts on and ignores them. DOS gives the driver the 23h it had at the child's start, so
// a break that the ended child left pending, and that DOS acts on at the driver's first
// DOS call after the child, is counted: the stop gives 21h back, then makes one DOS call
// that checks for a break (function 0Bh), gives 23h back and returns the breaks counted.
constexpr uint8_t child_end_return_code = 0x2C;
void start_child_end(uint16_t at_call);
uint16_t stop_child_end();
