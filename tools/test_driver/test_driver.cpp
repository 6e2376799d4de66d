// TESTDRV.COM: runs PENDULIX.COM as a child under controlled conditions and writes what
// a test needs to know about the run to RESULT.TXT.

#include "dos/bios_data_area.h"
#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "tools/harness/bios_screen.h"
#include "tools/harness/clock_hardware.h"
#include "tools/harness/dos_calls.h"
#include "tools/harness/result_writer.h"
#include "tools/test_driver/clocks.h"
#include "tools/test_driver/driver_options.h"
#include "tools/test_driver/hooks.h"
#include "tools/test_driver/memory_limit.h"
#include "tools/test_driver/screen_fill.h"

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
    // Standard output's device information, which the child shares when it inherits
    // handle 1 (a device's mode among it); whether DOS gave it.
    bool output_known;
    uint16_t output_information;
};

// The clocks' hardware, which a child that switched a clock on must give back (option C):
// read as the driver found it, before its own options around the child start, and as it
// leaves it, after they stop.
struct ClockHardware {
    RtcSettings rtc;
    uint16_t timer_highest_count;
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

// What the options around the child keep for their stops.
struct AroundChild {
    uint16_t saved_output;
    uint16_t child_output;
    RtcSettings rtc;
};

// An option that holds around the child: whether the options ask for it, what starts it
// before the child and what stops it after. The driver starts them in the order of this
// table and stops them in the reverse order, so that what went on last comes off first
// (among them the hooks that share 1Ch).
struct OptionAroundChild {
    bool (*wanted)(const DriverOptions& options);
    void (*start)(ChildRun& run, AroundChild& around);
    void (*stop)(ChildRun& run, AroundChild& around);
};

const OptionAroundChild options_around_child[] = {
    {[](const DriverOptions& options) { return options.redirect_output; },
     [](ChildRun&, AroundChild& around) {
         around.child_output = create_file("CHILDOUT.TXT");
         around.saved_output = duplicate_handle(1);
         force_duplicate_handle(around.child_output, 1);
     },
     [](ChildRun&, AroundChild& around) {
         force_duplicate_handle(around.saved_output, 1);
         close_handle(around.saved_output);
         close_handle(around.child_output);
     }},
    {[](const DriverOptions& options) { return options.enable_rtc && !options.fastest_rtc; },
     [](ChildRun&, AroundChild& around) {
         around.rtc = enable_rtc_periodic_interrupt(cmos_rate_1024_hz);
     },
     [](ChildRun&, AroundChild& around) { restore_rtc(around.rtc); }},
    {[](const DriverOptions& options) { return options.fastest_rtc; },
     [](ChildRun&, AroundChild& around) {
         around.rtc = enable_rtc_periodic_interrupt(cmos_rate_8192_hz);
     },
     [](ChildRun&, AroundChild& around) { restore_rtc(around.rtc); }},
    {[](const DriverOptions& options) { return options.set_alarm; },
     [](ChildRun& run, AroundChild&) { run.alarm_set = set_bios_alarm(alarm_seconds_ahead); },
     [](ChildRun&, AroundChild&) { clear_bios_alarm(); }},
    {[](const DriverOptions& options) { return options.fast_timer; },
     [](ChildRun&, AroundChild&) { start_fast_timer(fast_timer_divisor, fast_timer_bios_every); },
     [](ChildRun&, AroundChild&) { stop_fast_timer(); }},
    {[](const DriverOptions& options) { return options.clock_set_back; },
     [](ChildRun&, AroundChild&) { start_clock_set_back(); },
     [](ChildRun&, AroundChild&) { stop_clock_set_back(); }},
    {[](const DriverOptions& options) { return options.feed_keys; },
     [](ChildRun&, AroundChild&) { start_key_feeder(key_delay_ticks); },
     [](ChildRun& run, AroundChild&) { run.keys_fed = stop_key_feeder(); }},
    {[](const DriverOptions& options) { return options.tick_reader; },
     [](ChildRun&, AroundChild&) { start_tick_reader(); },
     [](ChildRun&, AroundChild&) { stop_tick_reader(); }},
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

// Int 21h function 4400h on handle 1; false when DOS refuses.
bool read_output_information(uint16_t& information) {
    uint16_t function = 0x4400;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(function), "=d"(information), "=@ccc"(failed)
                 : "b"(uint16_t(1)));
    return !failed;
}

Observation observe() {
    Observation observation;
    observation.break_checking = extended_break_checking();
    observation.output_known = read_output_information(observation.output_information);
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
    if (observation.output_known) {
        put_text(result, "output_");
        put_text(result, when);
        put_character(result, ' ');
        put_hex(result, observation.output_information, 4);
        end_result_line(result);
    }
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

ClockHardware read_clock_hardware() {
    return {read_rtc_settings(), read_timer_highest_count()};
}

// "rtc_X A B slave master": CMOS status registers A and B, the interrupt controllers'
// masks; "timer_X count": 8254 channel 0's highest count over a BIOS tick.
void put_clock_hardware(const char* when, const ClockHardware& hardware) {
    put_text(result, "rtc_");
    put_text(result, when);
    const uint8_t rtc_fields[] = {hardware.rtc.register_a, hardware.rtc.register_b,
                                  hardware.rtc.slave_mask, hardware.rtc.master_mask};
    for (const uint8_t field : rtc_fields) {
        put_character(result, ' ');
        put_hex(result, field, 2);
    }
    end_result_line(result);
    put_text(result, "timer_");
    put_text(result, when);
    put_character(result, ' ');
    put_decimal(result, hardware.timer_highest_count);
    end_result_line(result);
}

// One row's line, `prefix` and "row NN |text|", with `character` giving each cell's
// character; control characters in video memory would break the line format, so they
// show as '?'.
void put_row_text(const char* prefix, const ScreenGeometry& geometry, uint8_t row,
                  uint8_t (*character)(const ScreenGeometry&, uint8_t, uint8_t)) {
    put_text(result, prefix);
    put_row_start(result, row);
    for (uint8_t column = 1; column <= geometry.columns; ++column) {
        const uint8_t c = character(geometry, row, column);
        put_character(result, c < 0x20 ? '?' : static_cast<char>(c));
    }
    put_character(result, '|');
    end_result_line(result);
}

void put_screen(const ScreenGeometry& geometry) {
    for (uint8_t row = 1; row <= geometry.rows; ++row) {
        put_row_text("", geometry, row, screen_character);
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
        put_row_text("page_zero_", geometry, row, page_zero_character);
    }
}

} // namespace

// The answer the start-up code's critical error handler gives (dos/start.S).
extern "C" uint8_t critical_error_answer;
constexpr uint8_t critical_error_retry = 1;

extern "C" void dos_program_main() {
    // A critical error in the driver's own files (the runner takes the floppy out of its
    // drive for a while) is retried until the floppy is back, so that the driver still
    // writes its result; the child answers its own.
    critical_error_answer = critical_error_retry;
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

    ClockHardware hardware_before{};
    if (options.clock_hardware)
        hardware_before = read_clock_hardware();
    ChildRun run{};
    AroundChild around{};
    for (const OptionAroundChild& option : options_around_child) {
        if (option.wanted(options)) {
            option.start(run, around);
        }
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
    run.started = run_child("PENDULIX.COM", options.child_tail, options.child_tail_length) == 0;
    if (options.end_at_get_time) {
        run.breaks_after_child = stop_child_end();
    }
    read_vector_table(table_after);
    run.ticks = bios_ticks() - start_ticks;
    run.keyboard_after = take_keyboard_state();
    run.clock_after = read_dos_clock();
    end_memory_limit(memory_taken);
    const Observation after = observe();

    for (uint8_t i = sizeof options_around_child / sizeof options_around_child[0]; i-- > 0;) {
        if (options_around_child[i].wanted(options)) {
            options_around_child[i].stop(run, around);
        }
    }
    run.return_code = run.started ? child_return_code() : 0xFFFF;
    ClockHardware hardware_after{};
    if (options.clock_hardware)
        hardware_after = read_clock_hardware();

    result.handle = create_file("RESULT.TXT");
    put_observation("before", before);
    put_child_run(run);
    put_observation("after", after);
    if (options.clock_hardware) {
        put_clock_hardware("before", hardware_before);
        put_clock_hardware("after", hardware_after);
    }
    put_moved_vectors();
    put_screen(after.geometry);
    if (options.display_page != 0) {
        put_page_zero(after.geometry);
    }
    end_result_file(result);
    close_handle(result.handle);
}
