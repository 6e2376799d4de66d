#pragma once
// The PC's I/O ports (the 8254 timer, the 8259 interrupt controllers, the CMOS clock),
// read and written by the DOS tools' main sequences, with interrupts off wherever a
// sequence of accesses must not be split.

#include <stdint.h>

inline uint8_t in_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(port));
    return value;
}

inline void out_port(uint16_t port, uint8_t value) {
    asm volatile("outb %%al, %%dx" : : "a"(value), "d"(port));
}
