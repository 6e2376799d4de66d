// The handlers of the driver's hooks (hooks.h), with the words they share with hooks.cpp.
// Each runs at interrupt or DOS call time on the interrupted program's stack, reaches its
// own words through CS, changes no register it does not say it changes, and passes the
// entry on to the handler its vector held before.

#include "dos/bios_data_area.inc"

    .code16
    .text

// The key feeder's 1Ch: once armed and after its delay, a keystroke into the BIOS
// keyboard buffer on every tick that finds it empty.
    .globl key_feeder_handler
key_feeder_handler:
    cmpw $0, %cs:key_feeder_armed
    je 3f
    cmpw $0, %cs:key_feeder_delay
    je 1f
    decw %cs:key_feeder_delay
    jmp 3f
1:  pushw %ax
    pushw %bx
    pushw %ds
    movw $bios_data_segment, %ax
    movw %ax, %ds
    movw bios_keyboard_tail, %bx
    cmpw bios_keyboard_head, %bx          // equal means empty
    jne 2f
    movw %cs:key_feeder_keystroke, %ax
    movw %ax, (%bx)
    addw $2, %bx
    cmpw bios_keyboard_buffer_end, %bx    // past the end: wrap to the start
    jb 4f
    movw bios_keyboard_buffer_start, %bx
4:  movw %bx, bios_keyboard_tail
    incw %cs:key_feeder_inserted
2:  popw %ds
    popw %bx
    popw %ax
3:  ljmpw *%cs:key_feeder_previous

// The clock set-back's 1Ch: once armed, 13 hours of ticks off the BIOS tick count at its
// 36th tick and back on at its 72nd.
    .set thirteen_hours, 852064 // 13 h of ticks at 1193182/65536 a second
    .set back_at_tick, 36
    .set forward_at_tick, 72

    .globl clock_set_back_handler
clock_set_back_handler:
    cmpw $0, %cs:clock_set_back_armed
    je 3f
    incw %cs:clock_set_back_ticks
    pushw %ax
    pushw %ds
    movw $bios_data_segment, %ax
    movw %ax, %ds
    cmpw $back_at_tick, %cs:clock_set_back_ticks
    jne 1f
    subw $thirteen_hours & 0xFFFF, bios_tick_count
    sbbw $thirteen_hours >> 16, bios_tick_count + 2
1:  cmpw $forward_at_tick, %cs:clock_set_back_ticks
    jne 2f
    addw $thirteen_hours & 0xFFFF, bios_tick_count
    adcw $thirteen_hours >> 16, bios_tick_count + 2
2:  popw %ds
    popw %ax
3:  ljmpw *%cs:clock_set_back_previous

// The tick reader's 1Ch: the tick count read through int 1Ah function 00h, which hands
// back and clears the day-rollover flag.
    .globl tick_reader_handler
tick_reader_handler:
    pushw %ax
    pushw %cx
    pushw %dx
    xorb %ah, %ah
    int $0x1A
    popw %dx
    popw %cx
    popw %ax
    ljmpw *%cs:tick_reader_previous

// The child end's 21h: the Get Time call it counts down to goes on as the call in
// `child_end_terminate_call` (function 4Ch with the return code in AL), every other call
// unchanged.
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

// The child end's 23h: counts the break and returns, so that DOS carries on with the
// interrupted call.
    .globl child_end_break_handler
child_end_break_handler:
    incw %cs:child_end_breaks
    iret
