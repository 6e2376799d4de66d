// CLOCKS.COM's guard of its own end: the clocks it switched on go back however the
// process ends, also when DOS ends it (a break or a critical error's Abort in one of its
// own DOS calls). The start-up code (dos/start.S) calls `guard_process_end` and
// `program_exit` calls `release_process_end`; between the two the terminate address in
// the program segment prefix (offset 0Ah) leads to `clocks_ended_process`.
//
// DOS enters `clocks_ended_process` on the parent's stack, after it has freed the
// program's memory (which nothing can have taken yet) and set vector 22h from the prefix.
// It switches to a stack of its own in that memory, gives the clocks back
// (`give_clocks_back`, clocks_tool.cpp, with DS = ES = SS = CS as compiled code needs),
// puts the parent's terminate address back into 22h, returns to the parent's stack and
// goes on to the parent's address.

    .code16
    .text

    .set psp_terminate_address, 0x0A
    .set terminate_vector_entry, 0x22 * 4
    .set end_stack_bytes, 512

    .globl guard_process_end
guard_process_end:
    movw psp_terminate_address, %ax
    movw %ax, parent_terminate_address
    movw psp_terminate_address + 2, %ax
    movw %ax, parent_terminate_address + 2
    movw $clocks_ended_process, psp_terminate_address
    movw %cs, psp_terminate_address + 2
    movb $1, end_guarded
    ret

    .globl release_process_end
release_process_end:
    cmpb $0, %cs:end_guarded
    je 1f
    movw %cs:parent_terminate_address, %ax
    movw %ax, %cs:psp_terminate_address
    movw %cs:parent_terminate_address + 2, %ax
    movw %ax, %cs:psp_terminate_address + 2
1:  ret

clocks_ended_process:
    cli
    movw %ss, %cs:parent_stack + 2
    movw %sp, %cs:parent_stack
    movw %cs, %ax
    movw %ax, %ss
    movl $end_stack + end_stack_bytes, %esp
    movw %ax, %ds
    movw %ax, %es
    cld                         // as compiled code expects
    sti
    calll give_clocks_back
    cli
    xorw %ax, %ax
    movw %ax, %ds
    movw %cs:parent_terminate_address, %ax
    movw %ax, terminate_vector_entry
    movw %cs:parent_terminate_address + 2, %ax
    movw %ax, terminate_vector_entry + 2
    movw %cs:parent_stack + 2, %ss
    movw %cs:parent_stack, %sp
    sti
    ljmpw *%cs:parent_terminate_address

parent_terminate_address:
    .word 0, 0
parent_stack:
    .word 0, 0
end_guarded:
    .byte 0

    .bss
    .p2align 1
end_stack:
    .skip end_stack_bytes
