#include "midnight.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "probes/clock_day.h"

// Shared with the handler in tick_reader_handler.S; set only while it is not installed.
extern "C" {
void tick_reader_handler();
FarAddress tick_reader_previous;
}

namespace {

constexpr uint8_t user_timer_vector = 0x1C;

} // namespace

void set_clock_before_midnight(uint16_t ticks_before) {
    const uint32_t ticks = bios_ticks_per_day - ticks_before;
    uint16_t function = 0x0100;
    asm volatile("int $0x1A"
                 : "+a"(function)
                 : "c"(uint16_t(ticks >> 16)), "d"(uint16_t(ticks & 0xFFFF))
                 : "cc");
}

void start_tick_reader() {
    asm volatile("cli" ::: "memory");
    tick_reader_previous = vector_table_entry(user_timer_vector);
    set_vector_table_entry(user_timer_vector,
                           own_far_address(reinterpret_cast<const void*>(&tick_reader_handler)));
    asm volatile("sti" ::: "memory");
}

void stop_tick_reader() {
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(user_timer_vector, tick_reader_previous);
    asm volatile("sti" ::: "memory");
}
