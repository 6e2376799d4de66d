// The user timer hook of the tick reader (midnight.h). It runs at interrupt time on the
// interrupted program's stack, reads the tick count through int 1Ah function 00h (which
// hands back and clears the day-rollover flag), changes no register and passes every tick
// on to the handler that 1Ch held before.
    .code16
    .text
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
