#pragma once
// Reading back what Pendulix wrote: a redirected run (display on or blanked, CR LF or LF
// line ends, the items broken where they met the line's end), or the text screen it left
// (scripts/run, the browser page, pendulix-sim). Blanks and line ends between pieces are
// not held to a place, since a screen wraps and trims them and a redirected line breaks
// before an item; every piece of text, every count and every rate is. The rates and the
// average increment must be what the program's own number text (number_text/) makes of the
// counts and the duration, and each live line what it makes of its readings, so a
// damaged file is refused, not half read. The browser page runs this same code, compiled to
// WebAssembly (wasm/).

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// One count line of the report: the count and its rate as printed (blanks removed).
struct ReadCount {
    int32_t count;
    std::string rate;
};

// One live line: the seconds within the minute of the latest and of the previous reading,
// and the step between them, each in hundredths, with the step's text as printed. Kept
// for every step of a long run, so it holds no string: the longest step text, "%", "-",
// nine digits, "." and two decimals, and its end fit `text`.
struct LiveStep {
    int32_t latest;
    int32_t previous;
    int32_t step;
    char text[16]; // as printed, blanks removed, ending with '\0'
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

// A report's text as it is taken in, a piece at a time: what a reading of it still needs
// and no more. The banner and the heading are kept, and so is what follows the live lines
// (the report); the live lines are read as they come and kept as `LiveStep`s, so a long
// run with every step in the file takes 28 bytes a step, not its text. Blanks and line
// ends are counted, not kept; of each line only the start that a fault names.
struct LineStart {
    std::string text; // its first 100 bytes (no CR)
    bool longer;      // a byte other than a blank after them
};

struct ReportText {
    std::string chars;                    // the characters other than blanks, tabs and line ends
    std::vector<int> line_of;             // the line of each of them (1 for the first)
    std::map<int, LineStart> line_starts; // the lines that hold one of `chars`, ended
    int line = 1;                         // the line being taken
    LineStart current{"", false};         // its start
    size_t current_width = 0;             // its bytes other than CR
    bool current_kept = false;            // it holds one of `chars`
    size_t widest = 0;                    // the widest line ended so far
    bool report_words = false;            // "There were" on a line ended so far
    size_t blank_run = 0;                 // blanks and line ends since the last character
    std::string recent;                   // the last bytes, for a run-time error's report
    std::optional<std::string> run_time_error; // the text before its " in module" on its line
    // The live lines read as they came: `steps_before` stood at `live_at` of `chars`
    // and have been dropped from it; the last one read still stands at `last_live_at`, and
    // the reading of live lines goes on at `live_next`.
    bool head_read = false;
    bool live_done = false;
    size_t live_at = 0, last_live_at = 0, live_next = 0;
    std::vector<LiveStep> steps_before;
    bool any_live = false;
    LiveStep last_live{};
    // The text can no longer be a report: taken `after_fault` bytes since, and then no
    // more (`stopped`).
    bool faulty = false;
    size_t after_fault = 0;
    bool stopped = false;
};

// The value of a number as the program prints it ("18.200", "0.05495", or too wide for its
// field "%0.21475D+08"), NAN when the text is no such number.
double printed_value(std::string number);

// Takes the next piece of the text. False once reading on cannot change what the text
// reads as: it can no longer be a report, and what follows the fault for its account (a
// run-time error's report, the rest of the line) has been taken.
bool take_report_piece(ReportText& text, const char* bytes, size_t size);

// Reads what was taken.
ReportReading read_report(ReportText& text);

// Reads a whole text.
ReportReading read_report(const std::string& text);
