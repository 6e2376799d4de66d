// TESTDRV.COM: runs PENDULIX.COM as a child under controlled conditions and writes what
// a test needs to know about the run to RESULT.TXT.

#include "bios_alarm.h"
#include "bios_screen.h"
#include "child_end.h"
#include "clock_set_back.h"
#include "dos/bios_data_area.h"
#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "dos_clock.h"
#include "driver_options.h"
#include "fast_timer.h"
#include "key_feeder.h"
#include "memory_limit.h"
#include "midnight.h"
#include "rtc_periodic.h"
#include "tools/harness/dos_calls.h"
#include "tools/harness/result_writer.h"

#include <stdint.h>

namespace {

constexpr uint16_t kept_paragraphs = 0x1000; // the whole 64 KB segment, stack included
constexpr uint16_t key_delay_ticks = 36;     // about two seconds
constexpr uint8_t alarm_seconds_ahead = 3;
const uint8_t watched_vectors[] = {0x08, 0x1C, 0x70, 0x4A};

// The whole interrupt vector table, to show any vector that a child left changed.
struct VectorTable {
    FarAddress entries[256];
};

struct Observation {
    ScreenGeometry geometry;
    CursorState cursor;
    FarAddress vectors[sizeof watched_vectors];
    uint8_t break_checking; // DOS's extended break checking: 1 on, 0 off
};

struct ChildRun {
    bool started;
    uint16_t return_code;
    uint32_t ticks;
    uint16_t keys_fed;
    uint16_t breaks_after_child;
    bool alarm_set;
    DosClock clock_before;
    DosClock clock_after;
    KeyboardState keyboard_after;
};

ResultWriter result;
VectorTable table_before;
VectorTable table_after;

void read_vector_table(VectorTable& table) {
    for (uint16_t vector = 0; vector < 256; ++vector)
        table.entries[vector] = vector_table_entry(static_cast<uint8_t>(vector));
}

void put_address(FarAddress address) {
    put_hex(result, address.segment, 4);
    put_character(result, ':');
    put_hex(result, address.offset, 4);
}

// "vector_moved NN SSSS:OOOO SSSS:OOOO" for every vector that differs after the child:
// its number, the address before and the address after; then "exec_return SSSS:OOOO",
// the terminate address DOS gave the child, which 22h holds after any end of it.
void put_moved_vectors() {
    for (uint16_t vector = 0; vector < 256; ++vector) {
        const FarAddress before = table_before.entries[vector];
        const FarAddress after = table_after.entries[vector];
        if (before.segment == after.segment && before.offset == after.offset)
            continue;
        put_text(result, "vector_moved ");
        put_hex(result, static_cast<uint8_t>(vector), 2);
        put_character(result, ' ');
        put_address(before);
        put_character(result, ' ');
        put_address(after);
        end_result_line(result);
    }
    put_text(result, "exec_return ");
    put_address(own_far_address(reinterpret_cast<const void*>(&child_exec_return)));
    end_result_line(result);
}

uint32_t bios_ticks() {
    return peek_word(bios_data_segment, bios_tick_count) |
           static_cast<uint32_t>(peek_word(bios_data_segment, bios_tick_count + 2)) << 16;
}

// Int 21h functions 3300h and 3301h. The driver's own start-up turned the checking off
// and puts the user's setting back at its end.
uint8_t extended_break_checking() {
    uint16_t function = 0x3300;
    uint16_t setting;
    asm volatile("int $0x21" : "+a"(function), "=d"(setting));
    return static_cast<uint8_t>(setting);
}

void set_extended_break_checking(uint8_t on) {
    uint16_t function = 0x3301;
    asm volatile("int $0x21" : "+a"(function) : "d"(uint16_t(on)));
}

Observation observe() {
    Observation observation;
    observation.break_checking = extended_break_checking();
    observation.geometry = read_screen_geometry();
    observation.cursor = read_cursor();
    for (uint8_t i = 0; i < sizeof watched_vectors; ++i) {
        observation.vectors[i] = vector_table_entry(watched_vectors[i]);
    }
    return observation;
}

void put_observation(const char* when, const Observation& observation) {
    put_text(result, "screen_");
    put_text(result, when);
    put_character(result, ' ');
    put_decimal(result, observation.geometry.mode);
    put_character(result, ' ');
    put_decimal(result, observation.geometry.columns);
    put_character(result, ' ');
    put_decimal(result, observation.geometry.rows);
    end_result_line(result);
    put_text(result, "cursor_");
    put_text(result, when);
    put_character(result, ' ');
    put_decimal(result, observation.cursor.row);
    put_character(result, ' ');
    put_decimal(result, observation.cursor.column);
    put_character(result, ' ');
    put_hex(result, observation.cursor.shape, 4);
    end_result_line(result);
    put_text(result, "break_");
    put_text(result, when);
    put_character(result, ' ');
    put_decimal(result, observation.break_checking);
    end_result_line(result);
    for (uint8_t i = 0; i < sizeof watched_vectors; ++i) {
        put_text(result, "vector_");
        put_text(result, when);
        put_character(result, ' ');
        put_hex(result, watched_vectors[i], 2);
        put_character(result, ' ');
        put_address(observation.vectors[i]);
        end_result_line(result);
    }
}

// Control characters in video memory would break the line format; they show as '?'.
void put_screen(const ScreenGeometry& geometry) {
    for (uint8_t row = 1; row <= geometry.rows; ++row) {
        put_text(result, "row ");
        put_hex(result, row, 2);
        put_text(result, " |");
        for (uint8_t column = 1; column <= geometry.columns; ++column) {
            const uint8_t character = screen_character(geometry, row, column);
            put_character(result, character < 0x20 ? '?' : static_cast<char>(character));
        }
        put_character(result, '|');
        end_result_line(result);
        put_text(result, "attributes ");
        put_hex(result, row, 2);
        put_character(result, ' ');
        for (uint8_t column = 1; column <= geometry.columns; ++column) {
            put_hex(result, screen_attribute(geometry, row, column), 2);
        }
        end_result_line(result);
    }
}

// "clock_X year month day hours minutes seconds hundredths"
void put_clock(const char* when, const DosClock& clock) {
    put_text(result, "clock_");
    put_text(result, when);
    const uint16_t fields[] = {clock.year,    clock.month,   clock.day,       clock.hours,
                               clock.minutes, clock.seconds, clock.hundredths};
    for (const uint16_t field : fields) {
        put_character(result, ' ');
        put_decimal(result, field);
    }
    end_result_line(result);
}

void put_child_run(const ChildRun& run) {
    put_text(result, "started ");
    put_decimal(result, run.started);
    end_result_line(result);
    put_text(result, "return_code ");
    put_decimal(result, run.return_code & 0xFF);
    put_text(result, "\r\nexit_type ");
    put_decimal(result, run.return_code >> 8);
    put_text(result, "\r\nchild_ticks ");
    put_decimal(result, run.ticks);
    put_text(result, "\r\nkeys_fed ");
    put_decimal(result, run.keys_fed);
    put_text(result, "\r\nkeys_waiting ");
    put_decimal(result, run.keyboard_after.keys_waiting);
    put_text(result, "\r\nbreak_pressed ");
    put_decimal(result, run.keyboard_after.break_pressed);
    put_text(result, "\r\nbreaks_after_child ");
    put_decimal(result, run.breaks_after_child);
    put_text(result, "\r\nalarm_set ");
    put_decimal(result, run.alarm_set);
    end_result_line(result);
    put_clock("before", run.clock_before);
    put_clock("after", run.clock_after);
}

void prepare_screen(const DriverOptions& options) {
    if (options.forty_columns) {
        set_text_mode(0x01, false);
    }
    if (options.fifty_rows) {
        set_text_mode(0x03, true);
    }
    if (options.display_page != 0) {
        fill_page_zero_with_pattern(read_screen_geometry());
        show_display_page(options.display_page);
    }
    if (options.fill_screen) {
        fill_screen_with_pattern(read_screen_geometry());
    }
}

// "page_zero_row NN |text|": display page 0's rows, when another page is shown.
void put_page_zero(const ScreenGeometry& geometry) {
    for (uint8_t row = 1; row <= geometry.rows; ++row) {
        put_text(result, "page_zero_row ");
        put_hex(result, row, 2);
        put_text(result, " |");
        for (uint8_t column = 1; column <= geometry.columns; ++column) {
            const uint8_t character = page_zero_character(geometry, row, column);
            put_character(result, character < 0x20 ? '?' : static_cast<char>(character));
        }
        put_character(result, '|');
        end_result_line(result);
    }
}

} // namespace

extern "C" void dos_program_main() {
    uint8_t tail[127];
    const uint8_t tail_length =
        peek_byte(code_segment(), 0x80) < 127 ? peek_byte(code_segment(), 0x80) : 126;
    for (uint8_t i = 0; i < tail_length; ++i) {
        tail[i] = peek_byte(code_segment(), static_cast<uint16_t>(0x81 + i));
    }
    const DriverOptions options =
        read_driver_options(reinterpret_cast<const char*>(tail), tail_length);

    shrink_own_memory(kept_paragraphs);
    prepare_screen(options);

    uint16_t saved_output = no_handle;
    uint16_t child_output = no_handle;
    if (options.redirect_output) {
        child_output = create_file("CHILDOUT.TXT");
        saved_output = duplicate_handle(1);
        force_duplicate_handle(child_output, 1);
    }
    RtcSettings rtc{};
    if (options.enable_rtc) {
        rtc = enable_rtc_periodic_interrupt();
    }
    ChildRun run{};
    if (options.set_alarm) {
        run.alarm_set = set_bios_alarm(alarm_seconds_ahead);
    }
    if (options.fast_timer) {
        start_fast_timer();
    }
    if (options.clock_set_back) {
        start_clock_set_back();
    }
    if (options.feed_keys) {
        start_key_feeder(key_delay_ticks);
    }
    if (options.tick_reader) {
        start_tick_reader();
    }

    if (options.break_checking_on) {
        set_extended_break_checking(1);
    }
    const Observation before = observe();
    read_vector_table(table_before);
    const uint16_t memory_taken =
        options.child_paragraphs ? limit_child_memory(options.child_paragraphs) : 0;
    if (options.ticks_before_midnight) {
        set_clock_before_midnight(options.ticks_before_midnight);
    }
    run.clock_before = read_dos_clock();
    const uint32_t start_ticks = bios_ticks();
    if (options.end_at_get_time) {
        start_child_end(options.end_at_get_time);
    }
    run.started = run_child("PENDULIX.COM", options.child_tail, options.child_tail_length);
    if (options.end_at_get_time) {
        run.breaks_after_child = stop_child_end();
    }
    read_vector_table(table_after);
    run.ticks = bios_ticks() - start_ticks;
    run.keyboard_after = take_keyboard_state();
    run.clock_after = read_dos_clock();
    end_memory_limit(memory_taken);
    const Observation after = observe();

    if (options.feed_keys) {
        run.keys_fed = stop_key_feeder();
    }
    if (options.tick_reader) {
        stop_tick_reader();
    }
    if (options.clock_set_back) {
        stop_clock_set_back();
    }
    if (options.fast_timer) {
        stop_fast_timer();
    }
    if (options.set_alarm) {
        clear_bios_alarm();
    }
    if (options.enable_rtc) {
        restore_rtc(rtc);
    }
    if (options.redirect_output) {
        force_duplicate_handle(saved_output, 1);
        close_handle(saved_output);
        close_handle(child_output);
    }
    run.return_code = run.started ? child_return_code() : 0xFFFF;

    result.handle = create_file("RESULT.TXT");
    put_observation("before", before);
    put_child_run(run);
    put_observation("after", after);
    put_moved_vectors();
    put_screen(after.geometry);
    if (options.display_page != 0) {
        put_page_zero(after.geometry);
    }
    put_text(result, "end");
    end_result_line(result);
    flush_result(result);
    close_handle(result.handle);
}
