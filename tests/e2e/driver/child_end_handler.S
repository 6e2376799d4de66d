// The DOS hook of the child end (child_end.h). It runs on the caller's stack, reaches its
// own words through CS and passes every call on to the handler that 21h held before: the
// Get Time call it counts down to as the call in `child_end_terminate_call` (function 4Ch
// with the return code in AL), every other call unchanged.
    .code16
    .text

    .set get_time_function, 0x2C

    .globl child_end_handler
child_end_handler:
    cmpb $get_time_function, %ah
    jne 1f
    cmpw $0, %cs:child_end_calls_left
    je 1f
    decw %cs:child_end_calls_left
    jnz 1f
    movw %cs:child_end_terminate_call, %ax
1:  ljmpw *%cs:child_end_previous

// The driver's int 23h while the child end is armed: counts the break and returns, so
// that DOS carries on with the interrupted call.
    .globl child_end_break_handler
child_end_break_handler:
    incw %cs:child_end_breaks
    iret
