#pragma once
// The test driver's command line, from named options: the one place that knows the
// option letters on the host side. The driver reads them in tools/test_driver/driver_options.cpp,
// where each letter is described.

#include <string>

struct DriverSettings {
    bool forty_columns = false;     // W: text mode 01h, 40 by 25, before the child
    bool fifty_rows = false;        // L: text mode 03h with the 8 by 8 font, 80 by 50
    bool fill_screen = false;       // F: the screen filled with a known pattern
    bool redirect_output = false;   // O: the child's standard output into CHILDOUT.TXT
    bool enable_rtc = false;        // R: the clock's periodic interrupt on, 1024 a second
    bool fastest_rtc = false;       // H: the same at 8192 a second, its fastest
    bool feed_keys = false;         // K: keys fed from two seconds after the start
    bool set_alarm = false;         // A: the BIOS alarm three seconds after the start
    bool fast_timer = false;        // T: the system timer sped up to about 1000 a second
    bool clock_set_back = false;    // B: the clock set back by 13 hours during the run
    bool break_checking_on = false; // X: DOS's extended break checking on for the child
    int child_paragraphs = 0;       // M: the child's memory at most this; 0: all there is
    int end_at_get_time = 0;        // E: DOS ends the child at this Get Time call; 0: never
    int ticks_before_midnight = 0;  // N: the BIOS count this many ticks before midnight
    int display_page = 0;           // P: page 0 filled, this page shown before the child
    bool tick_reader = false;       // Z: a resident tick reader on 1Ch around the child
    bool clock_hardware = false;    // C: CMOS A and B, PIC masks, 8254 count before and after
};

// The option letters of `settings`, for example "FO"; empty for none.
std::string driver_option_letters(const DriverSettings& settings);

// The command line that starts `driver` (TESTDRV or TESTDR86) with `settings` and gives
// its child `child_tail` exactly (leading blank included): "TESTDRV FO: 5".
std::string driver_command(const DriverSettings& settings, const std::string& child_tail,
                           const std::string& driver = "TESTDRV");
