#include "report_text.h"

#include <cstdio>
#include <regex>

CountLineKind values_line(int seconds) {
    return {"values over " + std::to_string(seconds) + " seconds", 7};
}
const CountLineKind dos_ticks_line{"DOS ticks counted", 8};
const CountLineKind timer_line{"8254 System Timer ticks (Int 8)", 7};
const CountLineKind user_timer_line{"User Timer ticks (Int 1Ch)", 7};
const CountLineKind alarm_line{"User Alarm interrupts (Int 4Ah)", 8};
const CountLineKind rtc_line{"CMOS RTC interrupts (Int 70h)", 8};

namespace {

// The label as a pattern: its blanks match any white space, other characters themselves.
std::string label_pattern(const std::string& label) {
    std::string pattern;
    for (const char c : label) {
        if (c == ' ') {
            pattern += "\\s+";
        } else if (std::string("()[].\\*+?^$|{}").find(c) != std::string::npos) {
            pattern += std::string("\\") + c;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

} // namespace

std::optional<CountLine> find_count_line(const std::string& text, const CountLineKind& kind) {
    const std::regex line("There\\s+were\\s+(-?\\d+)\\s+" + label_pattern(kind.label) +
                          ",\\s+(%?-?[0-9.]+)\\s+per\\s+second\\.");
    std::smatch match;
    if (!std::regex_search(text, match, line)) {
        return std::nullopt;
    }
    return CountLine{std::stol(match[1]), match[2]};
}

std::string rate_text(long count, int seconds, int width) {
    char text[40];
    std::snprintf(text, sizeof text, "%*.3f", width, static_cast<double>(count) / seconds);
    const std::string plain = text;
    if (width > 0 && plain.size() > static_cast<size_t>(width)) {
        return "%" + plain; // too wide by one to four places
    }
    return plain;
}

std::string expected_count_line(long count, int seconds, const CountLineKind& kind) {
    return "Pendulix: There were " + std::to_string(count) + " " + kind.label + ", " +
           rate_text(count, seconds, kind.rate_width) + " per second.";
}

std::optional<long> find_average_increment(const std::string& text) {
    const std::regex line("average\\s+increment\\s+over\\s+this\\s+period\\s+was\\s+"
                          "(\\d)\\.(\\d{5})\\s+second\\.");
    std::smatch match;
    if (!std::regex_search(text, match, line)) {
        return std::nullopt;
    }
    return std::stol(match[1]) * 100000 + std::stol(match[2]);
}
