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
#include "dos/bios_data_area.inc"

    .set image_end, 0x100 + image_size
    .set payload_end, image_end + slack
    .set loop_stack_room, 256
    .set unpacking_top, payload_end + unpack_loop_end - unpack_loop + loop_stack_room
    .globl payload, payload_end, payload_size, unpacking_top

    .section .text.start, "ax"
    .globl _start
_start:
memory_check:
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

// The run-time error "Out of memory", reported as the program reports it: the report with
// this check's place (the text of format_error_report in runtime/error_report.cpp), then,
// when standard input and output are both the console, the key pause (wait_for_any_key in
// dos/dos_run_time_error.cpp). Both of those point back here. The pause watches the BIOS tick count in its data area rather than through
// int 1Ah, which would take the day-rollover flag from DOS.
memory_too_small:
    movw $report_address, %di
    movw %cs, %ax
    call put_hex_word
    incw %di
    movw $memory_check, %ax
    call put_hex_word
    movw $memory_report, %dx
    call write_text
    xorw %bx, %bx
    movw $0x0081, %si       // standard input: a device, the console's input
    call handle_is
    jne 4f
    incw %bx
    movw $0x0082, %si       // standard output: a device, the console's output
    call handle_is
    jne 4f
    movw $hit_any_key_text, %dx
    call write_text
    pushw %ds
    movw $bios_data_segment, %ax
    movw %ax, %ds
    movw bios_tick_count, %bx
1:  movw bios_tick_count, %ax
    subw %bx, %ax
    cmpw $9, %ax            // about half a second
    jb 1b
    popw %ds
2:  movb $0x01, %ah
    int $0x16
    jz 3f
    xorb %ah, %ah
    int $0x16
    jmp 2b
3:  xorb %ah, %ah
    int $0x16
    movw $line_end_text, %dx
    call write_text
4:  int $0x20

// ZF set when handle BX is a device with all the information bits of SI (function 4400h);
// a handle DOS does not know is not.
handle_is:
    movw $0x4400, %ax
    xorw %dx, %dx
    int $0x21
    jnc 1f
    xorw %dx, %dx
1:  andw %si, %dx
    cmpw %si, %dx
    ret

write_text:
    movb $0x09, %ah
    int $0x21
    ret

// AX as four upper-case hexadecimal digits at DI, which moves past them.
put_hex_word:
    movw $4, %cx
1:  pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    pushw %ax
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $'A' - '0' - 10, %al
2:  movb %al, (%di)
    incw %di
    popw %ax
    loop 1b
    ret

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

memory_report:
    .ascii "\r\nOut of memory in module PENDULIX at address "
report_address:
    .ascii "ssss:oooo"
line_end_text:
    .ascii "\r\n$"
hit_any_key_text:
    .ascii "\r\nHit any key to return to system$"

payload:
    .incbin "payload.lz"

