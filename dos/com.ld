/* A flat .COM image: one segment for code, data and stack, loaded at offset 100h of
   the program segment prefix. The start-up code comes first. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack the program reserves above its zeroed storage. */
__stack_size = 0x1000;

/* The command tail inside the program segment prefix, which starts the segment. */
psp_command_tail = 0x81;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }

    /* Paragraphs from the program segment prefix to the top of the stack: what the
       start-up code demands of the memory block DOS gave the program. */
    __memory_paragraphs = (__bss_end + __stack_size + 15) / 16;
    ASSERT(__bss_end + __stack_size <= 0x10000, "image, storage and stack exceed 64 KiB")

    /* Static constructors would need start-up support that the program does not have. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) }
}
