#include "clock_set_back.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"

#include <stdint.h>

// Shared with the handler in clock_set_back_handler.S, which reads and writes them at
// interrupt time; the main sequence changes them only with interrupts off.
extern "C" {
void clock_set_back_handler();
volatile uint16_t clock_set_back_armed;
volatile uint16_t clock_set_back_ticks;
FarAddress clock_set_back_previous;
}

namespace {

constexpr uint8_t user_timer_vector = 0x1C;

// The BIOS tick count of 23:30:00, through the BIOS (int 1Ah function 01h) rather than
// DOS's Set Time, which DOSBox 0.74 does not carry out.
void set_clock_to_half_past_eleven() {
    constexpr uint32_t ticks = 0x1780AD; // the first tick DOS shows as 23:30:00 or later
    uint16_t function = 0x0100;
    asm volatile("int $0x1A"
                 : "+a"(function)
                 : "c"(uint16_t(ticks >> 16)), "d"(uint16_t(ticks & 0xFFFF))
                 : "cc");
}

} // namespace

void start_clock_set_back() {
    set_clock_to_half_past_eleven();
    asm volatile("cli" ::: "memory");
    clock_set_back_ticks = 0;
    clock_set_back_armed = 1;
    clock_set_back_previous = vector_table_entry(user_timer_vector);
    set_vector_table_entry(user_timer_vector,
                           own_far_address(reinterpret_cast<const void*>(&clock_set_back_handler)));
    asm volatile("sti" ::: "memory");
}

void stop_clock_set_back() {
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(user_timer_vector, clock_set_back_previous);
    clock_set_back_armed = 0;
    asm volatile("sti" ::: "memory");
}
