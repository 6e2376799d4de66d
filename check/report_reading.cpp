#include "check/report_reading.h"

#include "measure/difference_line.h"
#include "measure/screen_text.h"
#include "number_text/exact_double.h"
#include "number_text/field_pattern.h"
#include "probes/clock_day.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string without_blanks(const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (!is_blank(c))
            kept += c;
    return kept;
}

std::string field_text(const char* pattern, double value) {
    const FieldText text = format_fields(pattern, &value, 1);
    return std::string(text.chars, text.length);
}

// The reading of a stream from its first character on; each step either moves on or
// records why it could not.
struct Reader {
    const ReportText& stream;
    size_t at;
    std::optional<ReadFailure> failure;

    int line_at(size_t position) const {
        if (position < stream.line_of.size())
            return stream.line_of[position];
        const int lines = stream.line - 1 + (stream.current_width > 0 ? 1 : 0);
        return lines + (lines == 0 ? 1 : 0);
    }

    std::string found_at(size_t position) const {
        if (position >= stream.chars.size())
            return "the end of the text";
        const int line = line_at(position);
        const auto kept = stream.line_starts.find(line);
        const LineStart& start = kept != stream.line_starts.end() ? kept->second : stream.current;
        std::string text = start.text;
        if (start.longer)
            return "\"" + text + "...\"";
        while (!text.empty() && is_blank(text.back()))
            text.pop_back();
        return "\"" + text + "\"";
    }

    // Records the first fault only. A text that ends where `expected_stripped` was still
    // wanted, with what it has agreeing so far, is cut; anything else is damaged (or not a
    // report at all when nothing of it has been read).
    void fail(const std::string& expected, const std::string& expected_stripped, size_t position) {
        if (failure)
            return;
        const std::string remaining = stream.chars.substr(position);
        std::string kind = position == 0 ? "not_a_report" : "damaged";
        if (remaining.size() < expected_stripped.size() &&
            expected_stripped.compare(0, remaining.size(), remaining) == 0)
            kind = "cut";
        failure = ReadFailure{kind, line_at(position), expected, found_at(position)};
    }

    bool literal(const std::string& text) {
        if (failure)
            return false;
        const std::string wanted = without_blanks(text);
        if (stream.chars.compare(at, wanted.size(), wanted) != 0) {
            fail("\"" + text + "\"", wanted, at);
            return false;
        }
        at += wanted.size();
        return true;
    }

    // An integer directly followed by `next` (whose first characters may be digits too).
    std::optional<int32_t> integer_before(const std::string& what, const std::string& next) {
        if (failure)
            return std::nullopt;
        const std::string wanted = without_blanks(next);
        const size_t found = stream.chars.find(wanted, at);
        const std::string expected = what + ", then \"" + next + "\"";
        if (found == std::string::npos) {
            size_t digits = at;
            while (digits < stream.chars.size() &&
                   (is_digit(stream.chars[digits]) || stream.chars[digits] == '-'))
                ++digits;
            fail(expected, wanted, digits);
            return std::nullopt;
        }
        const std::string number = stream.chars.substr(at, found - at);
        size_t first = number.size() > 1 && number[0] == '-' ? 1 : 0;
        bool plain = number.size() > first && number.size() - first <= 10;
        for (size_t i = first; plain && i < number.size(); ++i)
            plain = is_digit(number[i]);
        const long long value = plain ? std::strtoll(number.c_str(), nullptr, 10) : 0;
        if (!plain || value > INT32_MAX || value < INT32_MIN) {
            fail(expected, "", at);
            return std::nullopt;
        }
        at = found + wanted.size();
        return int32_t(value);
    }

    // The text of a field up to `next`, blanks removed.
    std::optional<std::string> field_before(const std::string& what, const std::string& next) {
        if (failure)
            return std::nullopt;
        const std::string wanted = without_blanks(next);
        const size_t found = stream.chars.find(wanted, at);
        if (found == std::string::npos) {
            fail(what + ", then \"" + next + "\"", wanted, stream.chars.size());
            return std::nullopt;
        }
        const std::string field = stream.chars.substr(at, found - at);
        at = found + wanted.size();
        return field;
    }
};

// "Pendulix: There were <count> <words>" and the rate, which must be the program's own
// text for count / duration.
std::optional<ReadCount> count_line(Reader& reader, const char* words, const char* pattern,
                                    int32_t duration, const char* what) {
    if (!reader.literal(report_line_start))
        return std::nullopt;
    const std::optional<int32_t> count =
        reader.integer_before(std::string("the count of ") + what, words);
    if (!count)
        return std::nullopt;
    const size_t rate_at = reader.at;
    const std::string printed =
        without_blanks(field_text(pattern, double_from_quotient(*count, duration)));
    const std::string suffix =
        without_blanks(std::string(pattern).substr(std::string(pattern).rfind('#') + 1));
    const std::optional<std::string> rate = reader.field_before("a rate", suffix);
    if (!rate)
        return std::nullopt;
    if (*rate + suffix != printed) {
        reader.failure =
            ReadFailure{"damaged", reader.line_at(rate_at),
                        "the rate of " + std::to_string(*count) + " " + what + " over " +
                            std::to_string(duration) + " seconds, " +
                            printed.substr(0, printed.size() - suffix.size()) + " per second",
                        "\"" + *rate + "\""};
        return std::nullopt;
    }
    return ReadCount{*count, *rate};
}

// A field of the live line as printed: digits, "." and two decimals, after an optional
// "%" and "-", in hundredths.
std::optional<int32_t> live_field(const std::string& chars, size_t& at, bool may_be_wide) {
    size_t i = at;
    if (may_be_wide && i < chars.size() && chars[i] == '%')
        ++i;
    const bool negative = may_be_wide && i < chars.size() && chars[i] == '-';
    if (negative)
        ++i;
    int64_t value = 0;
    size_t digits = 0;
    while (i < chars.size() && is_digit(chars[i]) && digits < 9) {
        value = value * 10 + (chars[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i + 3 > chars.size() || chars[i] != '.' || !is_digit(chars[i + 1]) ||
        !is_digit(chars[i + 2]))
        return std::nullopt;
    value = value * 100 + (chars[i + 1] - '0') * 10 + (chars[i + 2] - '0');
    at = i + 3;
    return int32_t(negative ? -value : value);
}

// One live line at `at`: "latest - previous = step".
std::optional<LiveStep> live_line(const std::string& chars, size_t& at) {
    size_t i = at;
    const std::optional<int32_t> latest = live_field(chars, i, false);
    if (!latest || i >= chars.size() || chars[i] != '-')
        return std::nullopt;
    ++i;
    const std::optional<int32_t> previous = live_field(chars, i, false);
    if (!previous || i >= chars.size() || chars[i] != '=')
        return std::nullopt;
    ++i;
    const size_t step_at = i;
    const std::optional<int32_t> step = live_field(chars, i, true);
    if (!step)
        return std::nullopt;
    LiveStep line{*latest, *previous, *step, {}};
    chars.copy(line.text, i - step_at, step_at);
    at = i;
    return line;
}

// A live line is what the program makes of its readings: its step is its latest reading
// less the previous one (within the minute shown), and its text, `printed` (blanks
// removed), is the line's own text for them.
bool live_line_agrees(const LiveStep& line, const std::string& printed) {
    const int32_t minute = 60 * hundredths_per_second;
    const FieldText shown = difference_line(line.latest, line.previous, line.step);
    const int64_t rest = int64_t(line.latest) - line.previous - line.step; // no overflow
    return (rest % minute + minute) % minute == 0 && line.latest < minute &&
           line.previous < minute &&
           without_blanks(std::string(shown.chars, shown.length)) == printed;
}

// The live row, between the heading and the report: the blanked notice, every live line
// one after the other (output redirected), or the last one with whatever a longer line
// before it left on the row (a screen).
bool read_live_row(Reader& reader, PendulixReport& report) {
    const std::string start = without_blanks(report_line_start);
    const size_t report_at = reader.stream.chars.find(start, reader.at);
    const size_t end = report_at == std::string::npos ? reader.stream.chars.size() : report_at;
    const std::string& chars = reader.stream.chars;
    const std::string notice = without_blanks(blanked_notice);
    if (chars.compare(reader.at, end - reader.at, notice) == 0) {
        report.live_display = LiveDisplay::blanked;
        reader.at = end;
    } else {
        // The live lines read while the text was taken in stood here (report.steps).
        size_t at = reader.at;
        if (at != reader.stream.live_at)
            report.steps.clear();
        while (at < end) {
            const size_t line_at = at;
            const std::optional<LiveStep> line = live_line(chars, at);
            if (!line || at > end) {
                at = line_at;
                break;
            }
            const bool agrees = live_line_agrees(*line, chars.substr(line_at, at - line_at));
            const bool follows =
                report.steps.empty() || report.steps.back().latest == line->previous;
            if (!agrees || !follows) {
                reader.failure = ReadFailure{
                    "damaged", reader.line_at(line_at),
                    !follows ? "a live line that starts where the one before it ended (" +
                                   std::string(report.steps.back().text) + " to " +
                                   std::to_string(report.steps.back().latest / 100) + "." +
                                   (report.steps.back().latest % 100 < 10 ? "0" : "") +
                                   std::to_string(report.steps.back().latest % 100) + ")"
                             : "a live line whose step is its latest reading less the one before",
                    "\"" + chars.substr(line_at, at - line_at) + "\""};
                return false;
            }
            report.steps.push_back(*line);
        }
        if (report.steps.empty()) {
            reader.fail("the live line (\"SS.hh - SS.hh = S.ss\") or \"" +
                            std::string(blanked_notice) + "\"",
                        "", reader.at);
            return false;
        }
        // What is left on the row after the only live line of a screen: the end of a
        // longer line written before it.
        if (at < end) {
            bool remnant =
                report.steps.size() == 1 && reader.line_at(end - 1) == reader.line_at(at - 1);
            for (size_t i = at; remnant && i < end; ++i)
                remnant = is_digit(chars[i]) || chars[i] == '.' || chars[i] == '%' ||
                          chars[i] == '-' || chars[i] == '=';
            if (!remnant && report_at == std::string::npos) {
                reader.failure =
                    ReadFailure{"cut", reader.line_at(at),
                                "the rest of the live line, then the report", reader.found_at(at)};
                return false;
            }
            if (!remnant) {
                reader.fail("the next live line or \"" + std::string(report_line_start) + "\"", "",
                            at);
                return false;
            }
        }
        reader.at = end;
        report.last_live_line = report.steps.back();
        report.live_display = LiveDisplay::every_step;
    }
    if (report_at == std::string::npos) {
        reader.failure = ReadFailure{"cut", reader.line_at(chars.size()),
                                     "\"" + std::string(report_line_start) + "\", the report",
                                     "the end of the text"};
        return false;
    }
    return true;
}

// The sums of the steps that give the printed average increment over `values` values.
bool average_sums(PendulixReport& report) {
    const int64_t values = report.values.count;
    if (values <= 0)
        return false;
    const std::string before = "Theaverageincrementoverthisperiodwas";
    const std::string after = "second.";
    const auto printed = [&](int64_t sum) {
        const std::string line = without_blanks(
            field_text(average_pattern, double_from_quotient(sum, values * hundredths_per_second)));
        return line.substr(before.size(), line.size() - before.size() - after.size());
    };
    if (report.live_display == LiveDisplay::every_step) {
        int64_t sum = 0;
        for (const LiveStep& step : report.steps)
            sum += step.step;
        report.difference_sum_least = report.difference_sum_most = sum;
        return printed(sum) == report.average_increment;
    }
    // The program adds the steps in a signed 32-bit sum (RunResults::difference_sum), and
    // the printed average grows with the sum, so the sums that print this average are the
    // run of 32-bit sums from the first whose average is not below it to the last not
    // above it. An average no such sum gives (infinite, not a number, beyond the sum's
    // range) is no run's.
    const double average = printed_value(report.average_increment);
    if (!std::isfinite(average))
        return false;
    const auto first_sum = [&](const auto& reached) {
        int64_t low = INT32_MIN, high = int64_t(INT32_MAX) + 1;
        while (low < high) {
            const int64_t middle = low + (high - low) / 2;
            if (reached(printed_value(printed(middle))))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const int64_t least = first_sum([&](double value) { return value >= average; });
    const int64_t most = first_sum([&](double value) { return value > average; }) - 1;
    if (least > most || printed(least) != report.average_increment ||
        printed(most) != report.average_increment)
        return false;
    report.difference_sum_least = least;
    report.difference_sum_most = most;
    return true;
}

// How much of a text can still be a report, from what the program writes. The head, up
// to the heading's "seconds):", is the banner's fixed texts and the duration, an integer
// of at most 11 characters ("-2147483648"). What follows the live lines is the blanked
// notice or what a screen's last live line left, then the report's seven lines: their
// fixed texts, a count of at most 11 characters and a number of at most one field's text
// each, and up to a 128-byte record's Ctrl-Zs. The live lines between are as many as the
// values, a signed 32-bit count; each is at most `live_line_most` characters (three
// fields of "%", "-", nine digits, "." and two decimals, with "-" and "=" between).
// Blanks are not held to a place, but a run of them longer than a whole screen of the
// widest text mode a PC gives (132 columns, 60 rows, a CR LF a row) is no screen's and no
// redirected run's.
constexpr size_t integer_most = 11;
constexpr size_t live_line_most = 3 * 14 + 2;
constexpr size_t blank_run_most = 60 * (132 + 2);
// Live lines read are dropped from the kept characters once they fill this much.
constexpr size_t live_lines_kept = 65536;

size_t head_most() {
    return without_blanks(std::string(banner_program_name) + banner_version + banner_notice +
                          banner_syntax_line + banner_default_line + heading_start + heading_end)
               .size() +
           integer_most;
}

size_t tail_most() {
    std::string texts = std::string(blanked_notice) + report_line_start + values_line_words +
                        values_line_seconds + narrow_rate_pattern + average_pattern;
    for (const CountLineText& line : count_line_texts)
        texts += std::string(report_line_start) + line.words + line.rate_pattern;
    return without_blanks(texts).size() + 7 * (integer_most + FieldText::capacity) +
           FieldText::capacity + 128;
}

void end_line(ReportText& text) {
    text.widest = std::max(text.widest, text.current_width);
    text.report_words =
        text.report_words || text.current.text.find("There were") != std::string::npos;
    if (text.current_kept)
        text.line_starts[text.line] = text.current;
    ++text.line;
    text.current = LineStart{"", false};
    text.current_width = 0;
    text.current_kept = false;
}

// Keeps the last bytes taken and notes the first run-time error report among them: its
// message, the text before " in module PENDULIX at address " on its line.
void note_recent(ReportText& text, char c) {
    static const std::string marker = " in module PENDULIX at address ";
    text.recent += c;
    if (!text.run_time_error && c == marker.back() && text.recent.size() >= marker.size() &&
        text.recent.compare(text.recent.size() - marker.size(), marker.size(), marker) == 0) {
        const size_t error = text.recent.size() - marker.size();
        const size_t line_end = text.recent.rfind('\n', error);
        const size_t start = line_end == std::string::npos ? 0 : line_end + 1;
        text.run_time_error = without_blanks(text.recent.substr(start, error - start));
    }
    if (text.recent.size() > 512)
        text.recent.erase(0, 256);
}

// The head, once it stands whole: the live lines start after it.
void read_head(ReportText& text) {
    Reader reader{text, 0, std::nullopt};
    reader.literal(std::string(banner_program_name) + banner_version + banner_notice);
    reader.literal(banner_syntax_line);
    reader.literal(banner_default_line);
    reader.literal(heading_start);
    reader.integer_before("the duration", heading_end);
    if (!reader.failure) {
        text.head_read = true;
        text.live_at = text.last_live_at = text.live_next = reader.at;
    } else if (reader.failure->kind != "cut" || text.chars.size() > head_most()) {
        text.faulty = true;
    }
}

// Drops the live lines read before the last one from the kept characters, with the starts
// of the lines that no kept character stands on any more.
void drop_live_lines(ReportText& text) {
    const size_t from = text.live_at;
    const size_t to = text.last_live_at;
    if (to <= from)
        return;
    const int before = from > 0 ? text.line_of[from - 1] : 0;
    const int after = text.line_of[to];
    text.chars.erase(from, to - from);
    text.line_of.erase(text.line_of.begin() + long(from), text.line_of.begin() + long(to));
    for (auto line = text.line_starts.upper_bound(before);
         line != text.line_starts.end() && line->first < after;)
        line = text.line_starts.erase(line);
    text.live_next -= to - from;
    text.last_live_at = from;
}

// Reads the live lines that stand whole, while each is what the program writes and
// starts where the one before ended; the first that is not ends it (the reading at the
// end names the fault, or takes what follows for the report).
void read_live_lines(ReportText& text) {
    while (text.live_next + live_line_most <= text.chars.size()) {
        size_t at = text.live_next;
        const std::optional<LiveStep> line = live_line(text.chars, at);
        if (!line ||
            !live_line_agrees(*line, text.chars.substr(text.live_next, at - text.live_next)) ||
            (text.any_live && text.last_live.latest != line->previous)) {
            text.live_done = true;
            return;
        }
        if (text.any_live)
            text.steps_before.push_back(text.last_live);
        text.any_live = true;
        text.last_live = *line;
        text.last_live_at = text.live_next;
        text.live_next = at;
    }
    if (text.last_live_at - text.live_at >= live_lines_kept)
        drop_live_lines(text);
}

} // namespace

// A number too wide for its field has a "%" before it and "D" for the exponent.
double printed_value(std::string number) {
    for (char& c : number)
        if (c == 'D')
            c = 'E';
    if (!number.empty() && number[0] == '%')
        number.erase(0, 1);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    return end != number.c_str() && *end == '\0' ? value : NAN;
}

bool take_report_piece(ReportText& text, const char* bytes, size_t size) {
    // After a fault one screen more is taken, for a run-time error's report after it and
    // the rest of the line it is on.
    if (text.stopped)
        return false;
    if (text.faulty)
        text.after_fault += size;
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        note_recent(text, c);
        if (c == '\n' || c == '\r') {
            if (c == '\n')
                end_line(text);
        } else {
            if (text.current.text.size() < 100)
                text.current.text += c;
            else if (!is_blank(c))
                text.current.longer = true;
            ++text.current_width;
        }
        if (is_blank(c)) {
            if (++text.blank_run > blank_run_most)
                text.faulty = true;
            continue;
        }
        text.blank_run = 0;
        text.chars += c;
        text.line_of.push_back(text.line);
        text.current_kept = true;
    }
    if (!text.head_read && !text.faulty)
        read_head(text);
    if (text.head_read && !text.live_done)
        read_live_lines(text);
    if (text.head_read && text.live_done && text.chars.size() - text.live_next > tail_most())
        text.faulty = true;
    if (text.steps_before.size() >= size_t(INT32_MAX))
        text.faulty = true;
    text.stopped = text.faulty && text.after_fault >= blank_run_most;
    return !text.stopped;
}

ReportReading read_report(const std::string& text) {
    ReportText taken;
    take_report_piece(taken, text.data(), text.size());
    return read_report(taken);
}

ReportReading read_report(ReportText& stream) {
    if (stream.current_width > 0)
        end_line(stream);
    // DOS copy and some editors end a text file with Ctrl-Z.
    while (!stream.chars.empty() && stream.chars.back() == '\x1a') {
        stream.chars.pop_back();
        stream.line_of.pop_back();
    }
    drop_live_lines(stream);
    Reader reader{stream, 0, std::nullopt};
    PendulixReport report{};
    // The live lines read while the text was taken in, moved rather than copied: they
    // are the one part of a reading that grows with the run.
    report.steps = std::move(stream.steps_before);
    const auto failed = [&]() {
        ReportReading reading;
        reading.failure = *reader.failure;
        if (stream.run_time_error) {
            reading.failure.kind = "run_time_error";
            reading.failure.expected = "a report; Pendulix ended with a run-time error";
            reading.failure.found = "\"" + *stream.run_time_error + "\"";
        } else if (reading.failure.kind != "cut" && stream.report_words && stream.widest <= 40) {
            reading.failure.kind = "narrow_screen";
            reading.failure.expected =
                "a screen of 80 columns (every row here is at most 40 characters: on a "
                "40-column screen the report scrolls the banner away and the live line "
                "writes over it; type MODE CO80 before Pendulix)";
        }
        return reading;
    };

    reader.literal(std::string(banner_program_name) + banner_version + banner_notice);
    reader.literal(banner_syntax_line);
    reader.literal(banner_default_line);
    reader.literal(heading_start);
    const std::optional<int32_t> duration = reader.integer_before("the duration", heading_end);
    if (reader.failure)
        return failed();
    if (*duration < 5) {
        reader.failure = ReadFailure{"damaged", reader.line_at(reader.at - 1),
                                     "a duration of 5 seconds or more", std::to_string(*duration)};
        return failed();
    }
    report.duration_seconds = *duration;
    if (!read_live_row(reader, report))
        return failed();

    reader.literal(report_line_start);
    const std::optional<int32_t> values =
        reader.integer_before("the count of values", values_line_words);
    const std::optional<int32_t> seconds =
        reader.integer_before("the duration", values_line_seconds);
    if (reader.failure)
        return failed();
    if (*seconds != *duration) {
        reader.failure =
            ReadFailure{"damaged", reader.line_at(reader.at - 1),
                        "the heading's duration, " + std::to_string(*duration) + " seconds",
                        std::to_string(*seconds) + " seconds"};
        return failed();
    }
    const size_t values_rate_at = reader.at;
    const std::string values_rate =
        without_blanks(field_text(narrow_rate_pattern, double_from_quotient(*values, *duration)));
    const std::optional<std::string> rate = reader.field_before("a rate", "per second.");
    if (reader.failure)
        return failed();
    if (*rate + "persecond." != values_rate) {
        reader.failure = ReadFailure{
            "damaged", reader.line_at(values_rate_at),
            "the rate of " + std::to_string(*values) + " values over " + std::to_string(*duration) +
                " seconds, " + values_rate.substr(0, values_rate.size() - 10) + " per second",
            "\"" + *rate + "\""};
        return failed();
    }
    report.values = ReadCount{*values, *rate};
    if (report.live_display == LiveDisplay::every_step && report.steps.size() == 1 && *values != 1)
        report.live_display = LiveDisplay::last_line;
    if (report.live_display == LiveDisplay::every_step && report.steps.size() != size_t(*values)) {
        reader.failure =
            ReadFailure{"damaged", reader.line_at(values_rate_at),
                        "as many live lines as values (" + std::to_string(*values) + ")",
                        std::to_string(report.steps.size()) + " live lines"};
        return failed();
    }

    reader.literal("The average increment over this period was");
    const size_t average_at = reader.at;
    const std::optional<std::string> average =
        reader.field_before("the average increment", "second.");
    if (reader.failure)
        return failed();
    report.average_increment = *average;
    if (!average_sums(report)) {
        reader.failure = ReadFailure{"damaged", reader.line_at(average_at),
                                     report.live_display == LiveDisplay::every_step
                                         ? "the average of the live lines' steps over " +
                                               std::to_string(*values) + " values"
                                         : "an average increment that a sum of steps over " +
                                               std::to_string(*values) + " values gives",
                                     "\"" + *average + "\""};
        return failed();
    }

    ReadCount* const lines[count_line_total] = {&report.dos_ticks, &report.timer,
                                                &report.user_timer, &report.alarm, &report.rtc};
    const char* const what[count_line_total] = {"DOS ticks", "08h interrupts", "1Ch interrupts",
                                                "4Ah interrupts", "70h interrupts"};
    for (uint8_t line = 0; line < count_line_total; ++line) {
        const std::optional<ReadCount> count =
            count_line(reader, count_line_texts[line].words, count_line_texts[line].rate_pattern,
                       *duration, what[line]);
        if (!count)
            return failed();
        *lines[line] = *count;
    }
    if (reader.at != stream.chars.size()) {
        reader.failure = ReadFailure{"damaged", reader.line_at(reader.at),
                                     "nothing after the report", reader.found_at(reader.at)};
        return failed();
    }
    // A whole report, but the taking stopped at a run of blanks no report holds: what
    // came after it was never read, so the text is not taken for the report.
    if (stream.stopped) {
        reader.failure = ReadFailure{
            "damaged", reader.line_at(reader.at), "nothing after the report",
            "more than " + std::to_string(blank_run_most) + " blanks and line ends in a row"};
        return failed();
    }
    ReportReading reading;
    reading.report = std::move(report);
    return reading;
}
