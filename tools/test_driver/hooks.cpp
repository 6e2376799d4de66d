#include "tools/test_driver/hooks.h"

#include "dos/bios_data_area.h"
#include "dos/far_memory.h"
#include "probes/clock_readers.h"
#include "tools/harness/vector_hook.h"
#include "tools/test_driver/clocks.h"

// Shared with the handlers in hook_handlers.S, which read and write them at interrupt or
// DOS call time; the main sequence changes them only while their handler is off its
// vector, or with interrupts off.
extern "C" {
void key_feeder_handler();
volatile uint16_t key_feeder_armed;
volatile uint16_t key_feeder_delay;
volatile uint16_t key_feeder_inserted;
volatile uint16_t key_feeder_keystroke;
FarAddress key_feeder_previous;

void clock_set_back_handler();
volatile uint16_t clock_set_back_armed;
volatile uint16_t clock_set_back_ticks;
FarAddress clock_set_back_previous;

void tick_reader_handler();
FarAddress tick_reader_previous;

void child_end_handler();
void child_end_break_handler();
volatile uint16_t child_end_breaks;
volatile uint16_t child_end_calls_left;
volatile uint16_t child_end_terminate_call;
FarAddress child_end_previous;
FarAddress child_end_break_previous;
}

namespace {

constexpr uint8_t user_timer_vector = 0x1C;
constexpr uint8_t dos_vector = 0x21;
constexpr uint8_t break_vector = 0x23;

const VectorHook key_feeder_hook = {user_timer_vector, key_feeder_handler, &key_feeder_previous};
const VectorHook clock_set_back_hook = {user_timer_vector, clock_set_back_handler,
                                        &clock_set_back_previous};
const VectorHook tick_reader_hook = {user_timer_vector, tick_reader_handler, &tick_reader_previous};
const VectorHook child_end_hook = {dos_vector, child_end_handler, &child_end_previous};
const VectorHook child_end_break_hook = {break_vector, child_end_break_handler,
                                         &child_end_break_previous};

// The BIOS tick count of 23:30:00: the first tick DOS shows as 23:30:00 or later.
constexpr uint32_t half_past_eleven_ticks = 0x1780AD;

constexpr uint16_t terminate_function = 0x4C00;

} // namespace

void start_key_feeder(uint16_t delay_ticks) {
    interrupts_off();
    key_feeder_keystroke = fed_keystroke;
    key_feeder_delay = delay_ticks;
    key_feeder_inserted = 0;
    key_feeder_armed = 1;
    hook(key_feeder_hook);
    interrupts_on();
}

uint16_t stop_key_feeder() {
    interrupts_off();
    unhook(key_feeder_hook);
    key_feeder_armed = 0;
    poke_word(bios_data_segment, bios_keyboard_head,
              peek_word(bios_data_segment, bios_keyboard_tail));
    interrupts_on();
    return key_feeder_inserted;
}

KeyboardState take_keyboard_state() {
    interrupts_off();
    const uint16_t head = peek_word(bios_data_segment, bios_keyboard_head);
    const uint16_t tail = peek_word(bios_data_segment, bios_keyboard_tail);
    const uint16_t size = peek_word(bios_data_segment, bios_keyboard_buffer_end) -
                          peek_word(bios_data_segment, bios_keyboard_buffer_start);
    const uint16_t used = tail >= head ? tail - head : size - (head - tail);
    // The break flag is the high byte of the word that starts at the day-rollover flag.
    static_assert(bios_break_flag == bios_day_rollover + 1, "the flags share a word");
    constexpr uint16_t break_pressed = bios_break_pressed_bit << 8;
    const uint16_t flags = peek_word(bios_data_segment, bios_day_rollover);
    poke_word(bios_data_segment, bios_keyboard_head, tail);
    poke_word(bios_data_segment, bios_day_rollover, static_cast<uint16_t>(flags & ~break_pressed));
    interrupts_on();
    return {static_cast<uint16_t>(used / 2), (flags & break_pressed) != 0};
}

void start_clock_set_back() {
    set_bios_ticks(half_past_eleven_ticks);
    interrupts_off();
    clock_set_back_ticks = 0;
    clock_set_back_armed = 1;
    hook(clock_set_back_hook);
    interrupts_on();
}

void stop_clock_set_back() {
    interrupts_off();
    unhook(clock_set_back_hook);
    clock_set_back_armed = 0;
    interrupts_on();
}

void start_tick_reader() {
    interrupts_off();
    hook(tick_reader_hook);
    interrupts_on();
}

void stop_tick_reader() {
    interrupts_off();
    unhook(tick_reader_hook);
    interrupts_on();
}

void start_child_end(uint16_t at_call) {
    interrupts_off();
    child_end_calls_left = at_call;
    child_end_terminate_call = terminate_function | child_end_return_code;
    child_end_breaks = 0;
    hook(child_end_hook);
    hook(child_end_break_hook);
    interrupts_on();
}

uint16_t stop_child_end() {
    interrupts_off();
    unhook(child_end_hook);
    interrupts_on();
    uint16_t function = 0x0B00;
    asm volatile("int $0x21" : "+a"(function) : : "memory", "cc");
    interrupts_off();
    unhook(child_end_break_hook);
    interrupts_on();
    return child_end_breaks;
}
