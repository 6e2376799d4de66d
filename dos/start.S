// Start-up and exit of a .COM program. DOS enters at offset 100h with CS = DS = ES = SS
// pointing at the program segment prefix. In this order the start-up code:
//
//  1. checks for an 80386 or later, in instructions any 8086 runs, and on an older
//     processor says so and ends;
//  2. checks for DOS 2.0 or later, and on DOS 1 says so and ends through int 20h;
//  3. checks that the memory block DOS gave holds image, zeroed storage and stack, and
//     otherwise ends with the run-time error "Out of memory";
//  4. puts the stack at the top of the block (at most the 64 KiB of the segment) and
//     zeroes the storage after the image;
//  5. switches DOS's extended break checking off, remembering the setting, and guards
//     the end of the process when the program has `guard_process_end` (process_end.S);
//  6. points int 23h (Ctrl-C, Ctrl-Break) at a handler that ignores the break and int 24h
//     (critical error) at one that fails the request (ignores it before DOS 3.1);
//  7. calls `dos_program_main` and, when it returns, goes on to `program_exit`.
//
// Why 23h and 24h: the program takes interrupt vectors for the length of a run. DOS's own
// answers to a break or to an aborted critical error end the process, which would leave
// those vectors pointing into freed memory. With these two handlers no DOS call ends the
// program; every end goes through `program_exit` (normal end) or the run-time error
// (which gives the vectors back first). A failed request comes back to its caller: a write
// to redirected standard output that fails so is the run-time error "Device I/O error"
// (console/text_console.cpp), where "ignore" would lose the output without a word. Some
// DOS kernels end a process on a break during a write to a device whatever int 23h
// answers; process_end.S keeps them from it and gives the machine back should DOS end the
// process all the same. DOS itself restores
// 22h, 23h and 24h from the program segment prefix when the process ends, so they need
// no giving back.
//
// The run-time error service is optional: a program linked without
// `start_up_memory_error` ends quietly when its memory is short.

    .code16

    .section .text.start, "ax"
    .globl _start

// Everything up to `processor_ok` runs on any processor, so the assembler takes only
// 8086 instructions here (an out-of-range conditional jump becomes a short jump around a
// near one, not the 80386's near conditional jump).
    .arch i8086
_start:
    // FLAGS bits 12-15 always read as set on the 8086, 8088 and 80186, and always
    // as clear on the 80286 in real mode; the 80386 lets a program change them.
    pushf
    popw %cx
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je processor_too_old
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %cx
    popf
    testw $0x7000, %ax
    jnz processor_ok

processor_too_old:
    movw $needs_386_text, %dx
    movb $0x09, %ah
    int $0x21
    // The processor check runs before the DOS version check: DOS 1 has no function 4Ch.
    movb $0x30, %ah
    int $0x21
    cmpb $2, %al
    jb 1f
    movw $0x4C00, %ax
    int $0x21
1:  int $0x20

// A DOS tool of the project that is not Pendulix names itself: its own `needs_386_text`
// (a '$'-ended text for function 09h) takes the place of this one.
    .weak needs_386_text
needs_386_text:
    .ascii "Pendulix needs an 80386 or later processor.\r\n$"

    // From here on the processor is an 80386 or later: the assembler's full set again.
    .arch default
processor_ok:
    movb $0x30, %ah
    int $0x21
    cmpb $2, %al
    jb dos_too_old
    call choose_critical_error_answer

    // Paragraphs from the program segment prefix to the end of the block: the prefix's
    // top-of-memory word at offset 02h minus the prefix's own segment.
    movw 0x02, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $__memory_paragraphs, %ax
    jb memory_too_small
    cmpw $0x1000, %ax
    jbe 1f
    movw $0x1000, %ax
1:  shlw $4, %ax            // the block's top as an offset; 0 stands for 64 KiB
    subw $2, %ax            // one word below it, as DOS itself leaves the stack
    movzwl %ax, %esp        // the compiled code addresses the stack through ESP

    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    cld
    rep stosb

    movw $0x3300, %ax
    int $0x21
    movb %dl, saved_break_setting
    movw $0x3301, %ax
    xorb %dl, %dl
    int $0x21
    movb $1, break_setting_saved
    movw $guard_process_end, %ax
    testw %ax, %ax
    jz 1f
    call *%ax

1:  movw $0x2523, %ax
    movw $ignore_break, %dx
    int $0x21
    movw $0x2524, %ax
    movw $answer_critical_error, %dx
    int $0x21

    calll dos_program_main
    jmp program_exit

// Ends the process with the return code in `program_return_code` (0 unless the run-time
// error set another, dos/dos_run_time_error.cpp) after releasing the guard of the
// process's end and restoring DOS's break checking as it was at start (each if start-up
// got as far). Entered with a near jump or a call (its return address is never used)
// from any code of the program; callable from C++ as
// `extern "C" [[noreturn]] void program_exit()`.
    .globl program_exit
program_exit:
    movw $release_process_end, %ax
    testw %ax, %ax
    jz 1f
    call *%ax
1:  cmpb $0, %cs:break_setting_saved
    je 2f
    movw $0x3301, %ax
    movb %cs:saved_break_setting, %dl
    int $0x21
2:  movb %cs:program_return_code, %al
    movb $0x4C, %ah
    int $0x21

// The answer to a critical error: "fail" (3) from DOS 3.1 on, "ignore" (0) before.
// Entered with the DOS version from function 30h in AX (major in AL, minor in AH).
choose_critical_error_answer:
    cmpb $3, %al
    ja 2f
    jb 1f
    cmpb $10, %ah
    jb 1f
2:  movb $3, critical_error_answer
1:  ret

memory_too_small:
    movw $start_up_memory_error, %ax
    testw %ax, %ax
    jz quiet_exit
    movzwl %sp, %esp
    calll start_up_memory_error
quiet_exit:
    movw $0x4C00, %ax
    int $0x21

dos_too_old:
    movw $needs_dos_2_text, %dx
    movb $0x09, %ah
    int $0x21
    int $0x20

// Int 23h: return to DOS, which then carries on with the interrupted function. The end
// of the process that DOS starts (process_end.S) uses it too.
    .globl ignore_break
ignore_break:
    iret

// Int 24h: the answer chosen at start in AL (a DOS tool of the project may choose another
// after start-up: the test driver retries); all other registers as DOS gave them. A Fail
// is noted, for the DOS call that raised the critical error to find: FreeDOS may return
// from it with carry clear (dos/dos_standard_output.cpp).
answer_critical_error:
    movb %cs:critical_error_answer, %al
    cmpb $3, %al
    jne 1f
    movb $1, %cs:critical_error_failed
1:  iret

needs_dos_2_text:
    .ascii "Pendulix needs DOS 2.0 or later.\r\n$"

// Written before the zeroed storage exists, so they live in the image. The end of the
// process that DOS starts (process_end.S) reads the break setting too.
    .globl saved_break_setting, break_setting_saved, program_return_code
    .globl critical_error_failed, critical_error_answer
program_return_code:
    .byte 0
critical_error_answer:
    .byte 0
critical_error_failed:
    .byte 0
saved_break_setting:
    .byte 0
break_setting_saved:
    .byte 0

    .weak start_up_memory_error, guard_process_end, release_process_end
