#pragma once
// Reading back what Pendulix wrote: a redirected run (display on or blanked, CR LF or LF
// line ends, the items broken where they met the line's end), or the text screen it left
// (scripts/run, the browser page, pendulix-sim). Blanks and line ends between pieces are
// not held to a place, since a screen wraps and trims them and a redirected line breaks
// before an item; every piece of text, every count and every rate is. The rates and the
// average increment must be what the program's own number text (number_text/) makes of the
// counts and the duration, and each live line what it makes of its readings, so a
// damaged file is refused, not half read. The browser page reads by a copy of these rules
// (web/pendulix-findings.js); a change here goes there too, held by check.report_table.

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

// One count line of the report: the count and its rate as printed (blanks removed).
struct ReadCount {
    int32_t count;
    std::string rate;
};

// One live line: the seconds within the minute of the latest and of the previous reading,
// and the step between them, each in hundredths, with the step's text as printed.
struct LiveStep {
    int32_t latest;
    int32_t previous;
    int32_t step;
    std::string text; // as printed, blanks removed
};

enum class LiveDisplay { blanked, last_line, every_step };

struct PendulixReport {
    int32_t duration_seconds;
    LiveDisplay live_display;
    ReadCount values;
    std::string average_increment; // as printed, blanks removed
    // The sum of the steps in hundredths: exact when every step is in the file, otherwise
    // the least and the most that give the printed average increment.
    int64_t difference_sum_least;
    int64_t difference_sum_most;
    ReadCount dos_ticks, timer, user_timer, alarm, rtc;
    std::optional<LiveStep> last_live_line; // none when blanked
    std::vector<LiveStep> steps;            // every step, when the live display went into the file
};

// Why a text could not be read: which piece was expected at which line (1 for the first),
// what stood there, and a name for the kind of fault.
struct ReadFailure {
    std::string kind; // "not_a_report", "cut", "damaged", "narrow_screen", "run_time_error"
                      // ("unreadable_file" from check_command: no text at all)
    int line;
    std::string expected;
    std::string found;
};

struct ReportReading {
    std::optional<PendulixReport> report;
    ReadFailure failure; // when there is no report
};

ReportReading read_report(const std::string& text);
