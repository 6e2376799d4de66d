// The fast timer's 08h handler (tools/harness/clock_hardware.h), with the words it shares
// with clock_hardware.cpp. It runs at interrupt time on the interrupted program's stack,
// reaches its own words through CS and changes no register: every `fast_timer_every`-th
// interrupt goes on to the handler the vector held before, with the registers as it found
// them; the others it acknowledges at the master interrupt controller and returns from.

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
