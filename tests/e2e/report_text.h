#pragma once
// Reading the results report back from screen text or redirected output, and the exact
// text its count lines must have.

#include <optional>
#include <string>

// The report's count lines, in the order they are printed, with the width of each rate
// field.
struct CountLineKind {
    std::string label; // the words between the count and the rate
    int rate_width;
};
CountLineKind values_line(int seconds);
extern const CountLineKind dos_ticks_line;
extern const CountLineKind timer_line;
extern const CountLineKind user_timer_line;
extern const CountLineKind alarm_line;
extern const CountLineKind rtc_line;

struct CountLine {
    long count;
    std::string rate; // as printed, blanks removed
};

// Finds "There were <count> <label>, <rate> per second." in `text`, allowing any run of
// white space (wrapped rows, line ends) where the program leaves a blank.
std::optional<CountLine> find_count_line(const std::string& text, const CountLineKind& kind);

// count / seconds with three decimals, right-aligned in `width` characters; a rate one to
// four places too wide for them is marked with "%" in front, as the report prints it.
std::string rate_text(long count, int seconds, int width);

// The whole line as it is printed on an 80-column screen, without trailing blanks.
std::string expected_count_line(long count, int seconds, const CountLineKind& kind);

// The printed average increment, in hundred-thousandths of a second, or nothing.
std::optional<long> find_average_increment(const std::string& text);
