// The start of a packed .COM file: unpacks the program image that com_pack compressed
// into the payload after this code, in place at offset 100h, and enters it there as DOS
// would have (CS = DS = ES = SS at the program segment prefix, stack as DOS left it).
// It runs before the image's own start-up code, which is what checks for an 80386, so it
// is written for the 8086 and the assembler takes no newer instruction here.
//
// In this order: checks that the memory block holds the image, the slack, the unpacking
// loop and a little stack; moves the payload up so that it ends `slack` bytes past the
// image's end (backwards, since the two may overlap); copies the unpacking loop just
// above it; and runs the loop there, which unpacks from the payload to offset 100h and
// jumps to 100h. The sizes come from com_pack's settings file.

    .code16
    .arch i8086
    .include "pack_settings.inc"

    .set image_end, 0x100 + image_size
    .set payload_end, image_end + slack
    .set loop_stack_room, 256
    .set unpacking_top, payload_end + unpack_loop_end - unpack_loop + loop_stack_room
    .globl payload, payload_end, payload_size, unpacking_top

    .section .text.start, "ax"
    .globl _start
_start:
    movw 0x02, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $(unpacking_top + 15) / 16, %ax
    jb memory_too_small

    movw $payload + payload_size - 1, %si
    movw $payload_end - 1, %di
    movw $payload_size, %cx
    std
    rep movsb
    cld
    movw $unpack_loop, %si
    movw $payload_end, %di
    movw $unpack_loop_end - unpack_loop, %cx
    rep movsb

    movw $payload_end - payload_size, %si
    movw $0x100, %di
    movw $image_end, %bp
    xorw %dx, %dx
    movw $payload_end, %ax
    jmp *%ax

memory_too_small:
    movw $memory_text, %dx
    movb $0x09, %ah
    int $0x21
    int $0x20

// Runs from wherever it was copied: only relative jumps. SI: next payload byte, DI: next
// image byte, BP: end of the image, DL: flag bits left, DH: the flag bits.
unpack_loop:
    cmpw %bp, %di
    jae 3f
    testb %dl, %dl
    jnz 1f
    lodsb
    movb %al, %dh
    movb $8, %dl
1:  decb %dl
    shrb $1, %dh
    jnc 2f
    movsb
    jmp unpack_loop
2:  lodsw
    movw %ax, %bx
    andw $0x0FFF, %bx
    movb $12, %cl
    shrw %cl, %ax
    addw $3, %ax
    movw %ax, %cx
    pushw %si
    movw %di, %si
    subw %bx, %si
    decw %si
    rep movsb
    popw %si
    jmp unpack_loop
3:  movw $0x100, %ax
    jmp *%ax
unpack_loop_end:

memory_text:
    .ascii "Pendulix needs more memory.\r\n$"

payload:
    .incbin "payload.lz"

