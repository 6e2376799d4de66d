#include "key_feeder.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"

// Shared with the handler in key_feeder_handler.S, which reads and writes them at
// interrupt time; the main sequence changes them only with interrupts off.
extern "C" {
void key_feeder_handler();
volatile uint16_t key_feeder_armed;
volatile uint16_t key_feeder_delay;
volatile uint16_t key_feeder_inserted;
volatile uint16_t key_feeder_keystroke;
FarAddress key_feeder_previous;
}

namespace {

constexpr uint8_t user_timer_vector = 0x1C;
constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t keyboard_head = 0x1A;
constexpr uint16_t keyboard_tail = 0x1C;
constexpr uint16_t keyboard_buffer_start = 0x80;
constexpr uint16_t keyboard_buffer_end = 0x82;
// The word at 0040:0070h: the day-rollover flag in its low byte, the break flag (bit 7 of
// 0040:0071h) in its high byte.
constexpr uint16_t rollover_and_break_flags = 0x70;
constexpr uint16_t break_pressed_bit = 0x8000;

} // namespace

void start_key_feeder(uint16_t delay_ticks) {
    asm volatile("cli" ::: "memory");
    key_feeder_keystroke = fed_keystroke;
    key_feeder_delay = delay_ticks;
    key_feeder_inserted = 0;
    key_feeder_armed = 1;
    key_feeder_previous = vector_table_entry(user_timer_vector);
    set_vector_table_entry(user_timer_vector,
                           own_far_address(reinterpret_cast<const void*>(&key_feeder_handler)));
    asm volatile("sti" ::: "memory");
}

uint16_t stop_key_feeder() {
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(user_timer_vector, key_feeder_previous);
    key_feeder_armed = 0;
    poke_word(bios_data_segment, keyboard_head, peek_word(bios_data_segment, keyboard_tail));
    asm volatile("sti" ::: "memory");
    return key_feeder_inserted;
}

KeyboardState take_keyboard_state() {
    asm volatile("cli" ::: "memory");
    const uint16_t head = peek_word(bios_data_segment, keyboard_head);
    const uint16_t tail = peek_word(bios_data_segment, keyboard_tail);
    const uint16_t size = peek_word(bios_data_segment, keyboard_buffer_end) -
                          peek_word(bios_data_segment, keyboard_buffer_start);
    const uint16_t used = tail >= head ? tail - head : size - (head - tail);
    const uint16_t flags = peek_word(bios_data_segment, rollover_and_break_flags);
    poke_word(bios_data_segment, keyboard_head, tail);
    poke_word(bios_data_segment, rollover_and_break_flags,
              static_cast<uint16_t>(flags & ~break_pressed_bit));
    asm volatile("sti" ::: "memory");
    return {static_cast<uint16_t>(used / 2), (flags & break_pressed_bit) != 0};
}
