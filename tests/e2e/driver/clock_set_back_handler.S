// The user timer hook of the clock set-back. It runs at interrupt time on the interrupted
// program's stack, reaches its own words through CS, changes no register, and passes
// every tick on to the handler that 1Ch held before.
    .code16
    .text

    .set thirteen_hours_low, 852064 & 0xFFFF   // 13 h of ticks at 1193182/65536 a second
    .set thirteen_hours_high, 852064 >> 16
    .set back_at_tick, 36
    .set forward_at_tick, 72

    .globl clock_set_back_handler
clock_set_back_handler:
    cmpw $0, %cs:clock_set_back_armed
    je 3f
    incw %cs:clock_set_back_ticks
    pushw %ax
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    cmpw $back_at_tick, %cs:clock_set_back_ticks
    jne 1f
    subw $thirteen_hours_low, 0x6C
    sbbw $thirteen_hours_high, 0x6E
1:  cmpw $forward_at_tick, %cs:clock_set_back_ticks
    jne 2f
    addw $thirteen_hours_low, 0x6C
    adcw $thirteen_hours_high, 0x6E
2:  popw %ds
    popw %ax
3:  ljmpw *%cs:clock_set_back_previous
