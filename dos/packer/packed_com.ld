/* A packed .COM file: the unpacking start-up code with its payload, loaded at 100h. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { *(.text.start) }
    /DISCARD/ : { *(.note .note.*) }

    /* The payload's new place lies above the unpacking loop that is copied past it, and
       the loop with its stack room inside the segment. */
    ASSERT(payload_end - payload_size >= payload, "the packed image is not smaller than the image")
    ASSERT(unpacking_top <= 0xFFFE, "the image leaves no room to unpack within 64 KiB")
}
