#pragma once
// The fixed texts of the program's screen, in the order they are written: the banner's
// rows (measure/banner.cpp), the blanked notice of the live row (measure/measurement_run.cpp;
// the live line's own pattern is in measure/difference_line.h) and the pieces and patterns
// of the report's lines (measure/report.cpp). pendulix-check (check/report_reading.cpp)
// reads a report back by these same texts, natively and, compiled to WebAssembly, in the
// browser page (wasm/).

#include <stdint.h>

// Row 1: the three pieces, each written as an item.
inline constexpr char banner_program_name[] = "Pendulix: Version ";
inline constexpr char banner_version[] = "2.58";
inline constexpr char banner_notice[] = " - how finely and how evenly the DOS time of day advances";
static_assert(sizeof banner_program_name - 1 + sizeof banner_version - 1 + sizeof banner_notice -
                      1 ==
                  79,
              "the first row fits an 80-column screen with one column to spare");
// Rows 2 and 3.
inline constexpr char banner_syntax_line[] = "          Syntax: Pendulix [duration] [Blanked]";
inline constexpr char banner_default_line[] =
    "                  Default 5 seconds; Best resolution might be when blanked.";
// Row 5: the heading, with the duration's integer text between its two pieces.
inline constexpr char heading_start[] =
    "Pendulix: Difference of successive unique DOS clock reads (over";
inline constexpr char heading_end[] = "seconds):";

// Row 6 with the live display off.
inline constexpr char blanked_notice[] = "** Difference display blanked **";

// The report. Every count line is "Pendulix: There were", the count's integer text, the
// line's words, then its rate laid into the line's pattern. The values line has the
// duration's integer text and "seconds, " after its words.
inline constexpr char report_line_start[] = "Pendulix: There were";
inline constexpr char values_line_words[] = "values over";
inline constexpr char values_line_seconds[] = "seconds, ";
// Rates of at most 999.999 a second; the clock values and the timer ticks.
inline constexpr char narrow_rate_pattern[] = "###.### per second.";
// Rates of at most 9999.999 a second; the DOS ticks, the alarm and the real-time clock.
inline constexpr char wide_rate_pattern[] = "####.### per second.";
// Row 9: seconds per unique value.
inline constexpr char average_pattern[] =
    "          The average increment over this period was #.##### second.";

// Rows 11 to 15, in the order they are printed (the alarm line before the real-time
// clock's).
struct CountLineText {
    const char* words;
    const char* rate_pattern;
};
enum CountLineIndex : uint8_t {
    dos_ticks_line,
    timer_line,
    user_timer_line,
    alarm_line,
    rtc_line,
    count_line_total
};
inline constexpr CountLineText count_line_texts[count_line_total] = {
    {"DOS ticks counted, ", wide_rate_pattern},
    {"8254 System Timer ticks (Int 8), ", narrow_rate_pattern},
    {"User Timer ticks (Int 1Ch), ", narrow_rate_pattern},
    {"User Alarm interrupts (Int 4Ah), ", wide_rate_pattern},
    {"CMOS RTC interrupts (Int 70h), ", wide_rate_pattern},
};
