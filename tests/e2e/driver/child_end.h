#pragma once
// Other software ending the child through DOS, as a resident program may: a handler of
// the driver's own on int 21h counts the child's Get Time calls (function 2Ch) and turns
// the one numbered `at_call` into function 4Ch with return code `child_end_return_code`,
// so that DOS ends the child in the middle of its run. Every other call goes on to the
// handler 21h held before unchanged.

#include <stdint.h>

// The return code of the child that the hook ended, as function 4Dh gives it back.
constexpr uint8_t child_end_return_code = 0x2C;

// Hooks 21h, with interrupts off; `at_call` counts from 1.
void start_child_end(uint16_t at_call);

// Gives 21h back to the handler it found, with interrupts off.
void stop_child_end();
