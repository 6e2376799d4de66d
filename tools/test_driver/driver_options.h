#pragma once
// The test driver's command tail: option letters, a colon, then the child's command
// tail exactly as the child is to receive it.
//
//   TESTDRV [letters]:[child tail]
//
//   O  standard output of the child redirected to CHILDOUT.TXT
//   W  text mode 01h (40 by 25) before the child
//   L  text mode 03h with the 8 by 8 font (80 by 50) before the child
//   F  the screen filled with a known pattern before the child
//   R  the real-time clock's periodic interrupt on (1024 per second) around the child
//   H  the same at its fastest, 8192 per second (with R too, H holds)
//   K  keys fed into the keyboard buffer from two seconds after the child starts
//   A  the BIOS alarm set to go off three seconds after the child starts, cleared after
//   T  the system timer sped up to about 1000 a second by a handler that passes every
//      55th interrupt on to the BIOS (see hooks.h), around the child
//   X  DOS's extended break checking on for the child (the driver's own start-up turned it
//      off), so that the result shows whether the child put it back
//   B  the clock set to 23:30 before the child, then set back by 13 hours two seconds
//      into it and forward again two seconds later (see hooks.h)
//   M  followed by a decimal number: the child's memory block at most that many
//      paragraphs (see memory_limit.h)
//   E  followed by a decimal number n: the child ended through DOS (int 21h function 4Ch)
//      at its n-th Get Time call, by a hook of the driver's own (see hooks.h)
//   N  followed by a decimal number n: the BIOS tick count set to n ticks before midnight
//      just before the child (see clocks.h)
//   P  followed by a decimal number n: display page 0 filled with the known pattern, then
//      page n shown (int 10h function 05h) before the child (after W or L, before F);
//      the result then holds page 0's rows after the child too
//   Z  a resident tick reader on 1Ch that takes the day-rollover flag on every tick
//      around the child (see hooks.h)
//   C  the clocks' hardware in the result: CMOS status registers A and B, the interrupt
//      masks and the 8254's count, as the driver found them and as it leaves them (the
//      timer's reading takes a BIOS tick or two)

#include <stdint.h>

struct DriverOptions {
    bool redirect_output;
    bool forty_columns;
    bool fifty_rows;
    bool fill_screen;
    bool enable_rtc;
    bool fastest_rtc;
    bool feed_keys;
    bool set_alarm;
    bool fast_timer;
    bool clock_set_back;
    bool break_checking_on;
    uint16_t child_paragraphs;      // 0: all the memory DOS has
    uint16_t end_at_get_time;       // 0: the child ends by itself
    uint16_t ticks_before_midnight; // 0: the clock as it is
    bool tick_reader;
    bool clock_hardware;
    uint8_t display_page; // 0: page 0, as a mode setting leaves it
    const char* child_tail;
    uint8_t child_tail_length;
};

// Reads the options from `tail` of `length` characters (the driver's own command tail).
// Letters are accepted in either case; unknown letters and blanks are ignored. Without
// a colon the child gets an empty tail.
DriverOptions read_driver_options(const char* tail, uint8_t length);
