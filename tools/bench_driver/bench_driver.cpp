// BENCHDRV.COM: runs one program as a child and counts, from outside it, the Get Time
// calls it makes in each BIOS tick interval; then writes RESULT.TXT with the total, the
// calls of every tick interval from the first call on, and the text screen the child
// left behind. Its command tail is the child's file name followed by the child's tail:
//
//   BENCHDRV PENDULIX.COM 10 blank
//
// RESULT.TXT in the drivers' one format (tools/driver_result/driver_result.md): started,
// get_time_calls, tick_calls, a row line for every row of the screen, and end.

#include "dos/bios_data_area.h"
#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "probes/clock_readers.h"
#include "tools/bench_driver/call_counting.h"
#include "tools/harness/dos_calls.h"
#include "tools/harness/result_writer.h"
#include "tools/harness/vector_hook.h"

#include <stdint.h>

namespace {

constexpr uint16_t kept_paragraphs = 0x1000; // the whole 64 KB segment, stack included
const VectorHook dos_hook = {0x21, get_time_hook, &previous_dos_handler};
const VectorHook timer_hook_on_08h = {0x08, timer_hook, &previous_timer_handler};

ResultWriter output;

struct ChildCommand {
    char name[80];
    const char* tail;
    uint8_t tail_length;
};

// The driver's tail is " NAME rest": the name up to the next blank, the rest (its
// leading blank included) as the child's tail.
ChildCommand read_child_command(const char* tail, uint8_t length) {
    ChildCommand command{};
    uint8_t i = 0;
    while (i < length && tail[i] == ' ')
        ++i;
    uint8_t n = 0;
    while (i < length && tail[i] != ' ' && n + 1u < sizeof command.name)
        command.name[n++] = tail[i++];
    command.tail = tail + i;
    command.tail_length = static_cast<uint8_t>(length - i);
    return command;
}

// Both hooks go in and come out together, so that the counts start and end at once.
void install_hooks() {
    interrupts_off();
    hook(dos_hook);
    hook(timer_hook_on_08h);
    interrupts_on();
}

void remove_hooks() {
    interrupts_off();
    unhook(timer_hook_on_08h);
    unhook(dos_hook);
    interrupts_on();
}

void put_counts(bool started) {
    put_text(output, "started ");
    put_decimal(output, started);
    end_result_line(output);
    put_text(output, "get_time_calls ");
    put_decimal(output, get_time_calls);
    end_result_line(output);
    put_text(output, "tick_calls");
    for (uint16_t i = 0; i < used_tick_slots; ++i) {
        put_character(output, ' ');
        put_decimal(output, calls_per_tick[i]);
    }
    end_result_line(output);
}

// The text of every row of page 0 of a colour text mode, control characters as '?'.
void put_screen() {
    const uint8_t columns = peek_byte(bios_data_segment, bios_screen_columns);
    const uint8_t last_row = peek_byte(bios_data_segment, bios_last_row_index);
    const uint8_t rows = last_row == 0 ? 25 : static_cast<uint8_t>(last_row + 1);
    for (uint8_t row = 0; row < rows; ++row) {
        put_row_start(output, static_cast<uint8_t>(row + 1));
        for (uint8_t column = 0; column < columns; ++column) {
            const uint8_t c =
                peek_byte(0xB800, static_cast<uint16_t>((row * columns + column) * 2));
            put_character(output, c < 0x20 ? '?' : static_cast<char>(c));
        }
        put_character(output, '|');
        end_result_line(output);
    }
}

} // namespace

extern "C" void dos_program_main() {
    char tail[127];
    const uint8_t length =
        peek_byte(code_segment(), 0x80) < 127 ? peek_byte(code_segment(), 0x80) : 126;
    for (uint8_t i = 0; i < length; ++i)
        tail[i] = static_cast<char>(peek_byte(code_segment(), static_cast<uint16_t>(0x81 + i)));
    const ChildCommand command = read_child_command(tail, length);

    shrink_own_memory(kept_paragraphs);
    install_hooks();
    const bool started = run_child(command.name, command.tail, command.tail_length) == 0;
    remove_hooks();

    output.handle = create_file("RESULT.TXT");
    put_counts(started);
    put_screen();
    end_result_file(output);
    close_handle(output.handle);
}
