#include "measure/report.h"

#include "console/exact_double.h"
#include "console/field_pattern.h"
#include "console/integer_text.h"
#include "console/text_console.h"
#include "probes/clock_day.h"

namespace {

constexpr int32_t first_report_row = 8;

// Rates of at most 999.999 a second; the clock values and the timer ticks.
const char narrow_rate_pattern[] = "###.### per second.";
// Rates of at most 9999.999 a second; the DOS ticks, the alarm and the real-time clock.
const char wide_rate_pattern[] = "####.### per second.";
const char average_pattern[] =
    "          The average increment over this period was #.##### second.";

void write_literal(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0')
        ++length;
    write_text(text, length, true);
}

void write_integer(int32_t value) {
    const IntegerText text = format_integer(value);
    write_text(text.chars, text.length, true);
}

void write_pattern(const char* pattern, double value) {
    const FieldText text = format_fields(pattern, &value, 1);
    write_text(text.chars, text.length, false);
}

// "Pendulix: There were <count> <what>", then the count's rate per second in `pattern`.
void write_count_line(int32_t count, const char* what, int32_t duration_seconds,
                      const char* pattern) {
    write_literal("Pendulix: There were");
    write_integer(count);
    write_literal(what);
    write_pattern(pattern, double_from_quotient(count, duration_seconds));
    end_line();
}

} // namespace

void print_report(const RunSettings& settings, const RunResults& results) {
    const int32_t duration = settings.duration_seconds;
    reset_text_window();
    set_cursor(first_report_row, 1);

    write_literal("Pendulix: There were");
    write_integer(results.value_count);
    write_literal("values over");
    write_integer(duration);
    write_literal("seconds, ");
    write_pattern(narrow_rate_pattern, double_from_quotient(results.value_count, duration));
    end_line();

    write_pattern(average_pattern,
                  double_from_quotient(results.difference_sum,
                                       int64_t(results.value_count) * hundredths_per_second));
    end_line();
    end_line();

    write_count_line(results.dos_ticks, "DOS ticks counted, ", duration, wide_rate_pattern);
    write_count_line(results.timer_interrupts, "8254 System Timer ticks (Int 8), ", duration,
                     narrow_rate_pattern);
    write_count_line(results.user_timer_interrupts, "User Timer ticks (Int 1Ch), ", duration,
                     narrow_rate_pattern);
    write_count_line(results.alarm_interrupts, "User Alarm interrupts (Int 4Ah), ", duration,
                     wide_rate_pattern);
    write_count_line(results.rtc_interrupts, "CMOS RTC interrupts (Int 70h), ", duration,
                     wide_rate_pattern);
}
