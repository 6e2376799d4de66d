// Giving the machine back however the process ends, also when DOS ends it.
//
// The start-up code calls `guard_process_end` once break checking is off, and
// `program_exit` calls `release_process_end` just before it ends the process. Between
// the two:
//
//  1. Standard output, when it is a character device other than the console (PRN, AUX,
//     NUL, ...), is in raw mode (device information bit 5, int 21h function 4401h).
//     Some DOS kernels (FreeDOS) check for Ctrl-C and Ctrl-Break on every write to a
//     device in cooked mode and end the process on a break whatever int 23h answers;
//     in raw mode they do not check. The mode belongs to the device's open file, which
//     the parent shares, so it is put back as it was.
//  2. The terminate address in the program segment prefix (offset 0Ah) leads to
//     `dos_ended_process`, so that an end DOS starts (a break, an abort) comes here
//     after DOS has freed the program's memory but before the parent runs again. There
//     the four interrupt vectors that still lead to a counter are given back, and vector
//     22h, which DOS has just set from the prefix's address, gets the parent's terminate
//     address back; the cursor is shown in its shape from the start, a break still
//     pending is taken, extended break checking is put back and standard output's mode
//     too; then control goes on to the parent's address.
//
// `dos_ended_process` runs on the parent's stack, in the program's freed memory, which
// nothing can have taken yet, and reaches its data through CS only.

    .code16
    .text

    .set psp_terminate_address, 0x0A
    .set terminate_vector_entry, 0x22 * 4
    .set break_vector_entry, 0x23 * 4
    .set raw_mode_bit, 0x20
    .set device_bit, 0x80
    .set console_bits, 0x03

    .globl guard_process_end
guard_process_end:
    movw $0x4400, %ax
    movw $1, %bx
    int $0x21
    jc 1f
    testb $device_bit, %dl
    jz 1f
    testb $console_bits, %dl
    jnz 1f
    xorb %dh, %dh
    movw %dx, saved_output_information
    orb $raw_mode_bit, %dl
    movw %dx, raw_output_information
    movw $0x4401, %ax
    int $0x21
    jc 1f
    movb $1, output_mode_changed
1:  movw psp_terminate_address, %ax
    movw %ax, parent_terminate_address
    movw psp_terminate_address + 2, %ax
    movw %ax, parent_terminate_address + 2
    movw $dos_ended_process, psp_terminate_address
    movw %cs, psp_terminate_address + 2
    movb $1, end_guarded
    ret

// Entered with a near call from `program_exit`, with CS = DS at the program segment
// prefix; any register but SP may change.
    .globl release_process_end
release_process_end:
    cmpb $0, %cs:end_guarded
    je 1f
    movw %cs:parent_terminate_address, %ax
    movw %ax, %cs:psp_terminate_address
    movw %cs:parent_terminate_address + 2, %ax
    movw %ax, %cs:psp_terminate_address + 2
    call put_output_mode_back
1:  ret

// Standard output's device information as it was at start, when it was changed. After
// an end DOS started, handle 1 is the parent's, which is the same open device when the
// parent redirected it for the child; it is put back only if it still holds the mode
// set here.
put_output_mode_back:
    cmpb $0, %cs:output_mode_changed
    je 1f
    movw $0x4400, %ax
    movw $1, %bx
    int $0x21
    jc 1f
    xorb %dh, %dh
    cmpw %cs:raw_output_information, %dx
    jne 1f
    movw $0x4401, %ax
    movw %cs:saved_output_information, %dx
    int $0x21
    movb $0, %cs:output_mode_changed
1:  ret

dos_ended_process:
    pushf
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es

    // The counters given back, as give_back_installed_counters does it in C++
    // (probes/interrupt_counter.cpp), but straight in the vector table: DOS may not be
    // called here.
    cli
    xorw %ax, %ax
    movw %ax, %es
    movw $interrupt_counters, %bx
3:  movw %cs:(%bx), %si     // the record's offset
    movb %cs:4(%bx), %al    // its vector
    xorb %ah, %ah
    shlw $2, %ax
    movw %ax, %di
    call give_back_vector
    addw $8, %bx
    cmpw $interrupt_counters + 8 * 4, %bx
    jb 3b
    movw %cs:parent_terminate_address, %ax
    movw %ax, %es:terminate_vector_entry
    movw %cs:parent_terminate_address + 2, %ax
    movw %ax, %es:terminate_vector_entry + 2
    sti

    // The cursor shown in its shape from the start, as video_finish does it in C++
    // (dos/dos_video.cpp).
    cmpb $0, %cs:video_started
    je 1f
    movb $0x01, %ah
    movw %cs:start_cursor_shape, %cx
    int $0x10
    // A break still pending (a Ctrl-C typed while checking was off) would reach the
    // parent at its next DOS call once checking is back on. It is taken here, before the
    // setting goes back: for one DOS call that checks for a break (function 0Bh, console
    // input status), int 23h leads to the program's own handler, which ignores it, as at
    // a normal end, where function 4Ch takes it so. DOS has just given 23h the parent's
    // handler, which then goes back.
1:  xorw %ax, %ax
    movw %ax, %es
    cli
    pushw %es:break_vector_entry + 2
    pushw %es:break_vector_entry
    movw $ignore_break, %es:break_vector_entry
    movw %cs, %es:break_vector_entry + 2
    sti
    movb $0x0B, %ah
    int $0x21
    xorw %ax, %ax
    movw %ax, %es
    cli
    popw %es:break_vector_entry
    popw %es:break_vector_entry + 2
    sti

    cmpb $0, %cs:break_setting_saved
    je 2f
    movw $0x3301, %ax
    movb %cs:saved_break_setting, %dl
    int $0x21
2:  call put_output_mode_back

    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    popf
    ljmpw *%cs:parent_terminate_address

// The vector at ES:DI, when it still leads to the counting handler of the counter
// record at CS:SI (the handler follows the 8-byte record), gets the record's previous
// handler back. Interrupts are off.
give_back_vector:
    leaw 8(%si), %ax
    cmpw %ax, %es:(%di)
    jne 1f
    movw %cs, %ax
    cmpw %ax, %es:2(%di)
    jne 1f
    movw %cs:(%si), %ax
    movw %ax, %es:(%di)
    movw %cs:2(%si), %ax
    movw %ax, %es:2(%di)
1:  ret

// Written before the zeroed storage exists, so they live in the image.
    .data
    .p2align 1
parent_terminate_address:
    .word 0, 0
saved_output_information:
    .word 0
raw_output_information:
    .word 0
end_guarded:
    .byte 0
output_mode_changed:
    .byte 0
