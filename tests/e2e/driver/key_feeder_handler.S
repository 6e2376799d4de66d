// The user timer hook of the key feeder. It runs at interrupt time on the interrupted
// program's stack, reaches its own words through CS, changes no register, and passes
// every tick on to the handler that 1Ch held before.
    .code16
    .text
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
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x1C, %bx              // buffer tail
    cmpw 0x1A, %bx              // buffer head: equal means empty
    jne 2f
    movw %cs:key_feeder_keystroke, %ax
    movw %ax, (%bx)
    addw $2, %bx
    cmpw 0x82, %bx              // end of the buffer: wrap to its start
    jb 4f
    movw 0x80, %bx
4:  movw %bx, 0x1C
    incw %cs:key_feeder_inserted
2:  popw %ds
    popw %bx
    popw %ax
3:  ljmpw *%cs:key_feeder_previous
