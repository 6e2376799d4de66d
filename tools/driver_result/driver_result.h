#pragma once
// What a DOS driver (TESTDRV.COM, TESTDR86.COM, BENCHDRV.COM) wrote to RESULT.TXT about
// the child it ran. The file's format: driver_result.md beside this file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ScreenState {
    int mode = -1;
    int columns = 0;
    int rows = 0;
    int cursor_row = 0;
    int cursor_column = 0;
    unsigned cursor_shape = 0;
    int break_checking = -1; // DOS's extended break checking: 1 on, 0 off
    // Standard output's device information (int 21h function 4400h on handle 1, which the
    // child shares); -1 when the driver wrote none.
    long output_information = -1;
    // vector number -> "SSSS:OOOO"
    std::map<int, std::string> vectors;
    // The clocks' hardware: CMOS status registers A and B, the slave's and the master's
    // interrupt mask, and 8254 channel 0's highest count over a BIOS tick (a little under
    // its divisor: above 60000 at the BIOS's 65536); -1 when the driver wrote none (it
    // writes them with its option C).
    int rtc_register_a = -1, rtc_register_b = -1, slave_mask = -1, master_mask = -1;
    long timer_highest_count = -1;
};

// The DOS date and time of day as the driver read them.
struct DosClockReading {
    int year = 0, month = 0, day = 0;
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

struct DriverResult {
    bool started = false;
    int return_code = -1;
    int exit_type = -1;
    long child_ticks = -1;
    int keys_fed = -1;
    // Keystrokes left in the BIOS keyboard buffer by the child, and whether Ctrl-Break
    // was pressed during it (the driver then empties the buffer and clears the flag).
    int keys_waiting = -1;
    bool break_pressed = false;
    // Breaks that DOS acted on at the driver's first DOS call after a child that the
    // driver had DOS end (option E).
    int breaks_after_child = -1;
    // Whether the BIOS took the alarm the driver asked for (option A).
    bool alarm_set = false;
    // The DOS clock just before the child started and just after it ended.
    DosClockReading clock_before;
    DosClockReading clock_after;
    ScreenState before;
    ScreenState after;
    // Every vector of the whole table that differs after the child from before it:
    // vector number -> "SSSS:OOOO SSSS:OOOO", the address before and the address after.
    std::map<int, std::string> moved_vectors;
    // The terminate address DOS gave the child ("SSSS:OOOO"), which vector 22h holds after
    // the child, however it ended.
    std::string exec_return;
    // The text screen after the child ended, one string of `after.columns` characters a
    // row (control characters shown as '?'), and each cell's attribute.
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attributes;
    // Display page 0's rows after the child, when the driver showed another page (option
    // P), in the same form as `rows`.
    std::vector<std::string> page_zero_rows;
    // BENCHDRV.COM only: the child's Get Time calls, in all and in each BIOS tick interval.
    long get_time_calls = -1;
    std::vector<long> tick_calls;
};

// Reads the result file's text; nothing if it is incomplete (no closing "end" line) or
// a line does not have the expected form.
std::optional<DriverResult> parse_driver_result(const std::string& text);

// A row of the screen from 1, with its trailing blanks removed.
std::string trimmed_row(const DriverResult& result, int row);
