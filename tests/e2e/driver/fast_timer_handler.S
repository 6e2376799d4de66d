// The system timer handler of the fast timer. It runs at interrupt time on the
// interrupted program's stack and reaches its own words through CS. Every
// `fast_timer_every`-th interrupt goes on, with the registers as it found them, to the
// handler that 08h held before; the others it acknowledges at the master interrupt
// controller and returns from.
    .code16
    .text
    .globl fast_timer_handler
fast_timer_handler:
    decw %cs:fast_timer_countdown
    jz 1f
    pushw %ax
    movb $0x20, %al             // non-specific end of interrupt
    outb %al, $0x20
    popw %ax
    iret
1:  pushw %ax
    movw %cs:fast_timer_every, %ax
    movw %ax, %cs:fast_timer_countdown
    popw %ax
    ljmpw *%cs:fast_timer_previous
