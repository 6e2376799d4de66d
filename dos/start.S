// Start-up code of a .COM program. DOS enters at offset 100h with CS = DS = ES = SS
// pointing at the program segment prefix.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    // zero the storage that is not in the image
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    cld
    rep stosb
    calll pendulix_main
    movw $0x4C00, %ax
    int $0x21
