#pragma once
// Reads and writes of memory outside the program's own segment (the interrupt vector
// table, the BIOS data area, video memory), through the FS segment register, which the
// compiled code never uses, so nothing needs saving around them. FS exists from the
// 80386 on, which the start-up code checks for before anything else runs.

#include "platform/far_address.h"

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

// An entry of the interrupt vector table at 0000:0000 read or written in place, without
// DOS: for a watcher that must not call DOS, and for a caller that changes a live vector
// inside its own interrupts-off window (a DOS call need not keep interrupts off). Whoever
// writes a live vector this way keeps interrupts off around it.
inline FarAddress vector_table_entry(uint8_t vector) {
    return FarAddress{peek_word(0, static_cast<uint16_t>(vector * 4)),
                      peek_word(0, static_cast<uint16_t>(vector * 4 + 2))};
}

inline void set_vector_table_entry(uint8_t vector, FarAddress handler) {
    poke_word(0, static_cast<uint16_t>(vector * 4), handler.offset);
    poke_word(0, static_cast<uint16_t>(vector * 4 + 2), handler.segment);
}
