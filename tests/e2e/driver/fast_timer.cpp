#include "fast_timer.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "io_ports.h"

// Shared with the handler in fast_timer_handler.S, which reads and writes them at
// interrupt time; the main sequence sets them only while the handler is not installed.
extern "C" {
void fast_timer_handler();
volatile uint16_t fast_timer_countdown;
volatile uint16_t fast_timer_every;
FarAddress fast_timer_previous;
}

namespace {

constexpr uint8_t timer_vector = 0x08;
constexpr uint16_t channel_0_port = 0x40;
constexpr uint16_t timer_mode_port = 0x43;
// Channel 0, low byte then high byte, mode 3 (square wave), binary: the BIOS's setting.
constexpr uint8_t channel_0_square_wave = 0x36;

void set_channel_0_divisor(uint16_t divisor) {
    out_port(timer_mode_port, channel_0_square_wave);
    out_port(channel_0_port, static_cast<uint8_t>(divisor));
    out_port(channel_0_port, static_cast<uint8_t>(divisor >> 8));
}

} // namespace

void start_fast_timer() {
    asm volatile("cli" ::: "memory");
    fast_timer_every = fast_timer_bios_every;
    fast_timer_countdown = fast_timer_bios_every;
    fast_timer_previous = vector_table_entry(timer_vector);
    set_vector_table_entry(timer_vector,
                           own_far_address(reinterpret_cast<const void*>(&fast_timer_handler)));
    set_channel_0_divisor(fast_timer_divisor);
    asm volatile("sti" ::: "memory");
}

void stop_fast_timer() {
    asm volatile("cli" ::: "memory");
    set_channel_0_divisor(0); // 0 stands for 65536
    set_vector_table_entry(timer_vector, fast_timer_previous);
    asm volatile("sti" ::: "memory");
}
