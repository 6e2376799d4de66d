#pragma once
// Other software ending the child through DOS, as a resident program may: a handler of
// the driver's own on int 21h counts the child's Get Time calls (function 2Ch) and turns
// the one numbered `at_call` into function 4Ch with return code `child_end_return_code`,
// so that DOS ends the child in the middle of its run. Every other call goes on to the
// handler 21h held before unchanged.
//
// Meanwhile int 23h (Ctrl-C, Ctrl-Break) leads to a handler that counts the breaks DOS
// acts on and ignores them. DOS gives the driver the 23h it had at the child's start, so
// a break that the ended child left pending, and that DOS acts on at the driver's first
// DOS call after the child, is counted.

#include <stdint.h>

// The return code of the child that the hook ended, as function 4Dh gives it back.
constexpr uint8_t child_end_return_code = 0x2C;

// Hooks 21h, with interrupts off, and 23h; `at_call` counts from 1.
void start_child_end(uint16_t at_call);

// Gives 21h back to the handler it found, with interrupts off; then makes one DOS call
// that checks for a break (function 0Bh, console input status), gives 23h back and
// returns the breaks counted.
uint16_t stop_child_end();
