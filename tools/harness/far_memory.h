#pragma once
// Reads and writes of memory outside the program's own segment (the interrupt vector
// table, the BIOS data area, video memory), through the FS segment register, which the
// compiled code never uses.

#include <stdint.h>

inline uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=q"(value) : "r"(segment), "b"(offset));
    return value;
}

inline uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%%bx), %0" : "=r"(value) : "r"(segment), "b"(offset));
    return value;
}

inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%%bx)"
                 :
                 : "r"(segment), "r"(value), "b"(offset)
                 : "memory");
}

// The segment the program runs in: code, data and stack share it in a .COM image.
inline uint16_t own_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The offset of an object or function of the program within `own_segment`.
inline uint16_t offset_of(const volatile void* address) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

// An interrupt vector as the table at 0000:0000 holds it: offset in the low half,
// segment in the high half. A caller that writes a live vector keeps interrupts off.
inline uint32_t read_interrupt_vector(uint8_t vector) {
    return peek_word(0, vector * 4) | static_cast<uint32_t>(peek_word(0, vector * 4 + 2)) << 16;
}

inline void write_interrupt_vector(uint8_t vector, uint32_t handler) {
    poke_word(0, vector * 4, static_cast<uint16_t>(handler));
    poke_word(0, vector * 4 + 2, static_cast<uint16_t>(handler >> 16));
}
