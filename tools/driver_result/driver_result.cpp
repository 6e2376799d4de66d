#include "tools/driver_result/driver_result.h"

#include <sstream>

namespace {

// "screen_X mode columns rows", "cursor_X row column SHAPE", "break_X 0|1",
// "output_X INFO", "vector_X NN SSSS:OOOO".
bool read_screen_line(const std::string& field, std::istringstream& in, ScreenState& state) {
    if (field == "screen") {
        return static_cast<bool>(in >> state.mode >> state.columns >> state.rows);
    }
    if (field == "cursor") {
        return static_cast<bool>(in >> state.cursor_row >> state.cursor_column >> std::hex >>
                                 state.cursor_shape >> std::dec);
    }
    if (field == "break") {
        return static_cast<bool>(in >> state.break_checking);
    }
    if (field == "output") {
        return static_cast<bool>(in >> std::hex >> state.output_information >> std::dec);
    }
    if (field == "rtc") {
        return static_cast<bool>(in >> std::hex >> state.rtc_register_a >> state.rtc_register_b >>
                                 state.slave_mask >> state.master_mask >> std::dec);
    }
    if (field == "timer") {
        return static_cast<bool>(in >> state.timer_highest_count);
    }
    if (field == "vector") {
        int vector;
        std::string address;
        if (!(in >> std::hex >> vector >> std::dec >> address)) {
            return false;
        }
        state.vectors[vector] = address;
        return true;
    }
    return false;
}

bool read_flag(std::istringstream& in, bool& flag) {
    int value;
    in >> value;
    flag = value == 1;
    return static_cast<bool>(in) && (value == 0 || value == 1);
}

// "clock_X year month day hours minutes seconds hundredths"
bool read_clock(std::istringstream& in, DosClockReading& clock) {
    return static_cast<bool>(in >> clock.year >> clock.month >> clock.day >> clock.hours >>
                             clock.minutes >> clock.seconds >> clock.hundredths);
}

bool read_attributes(std::istringstream& in, DriverResult& result) {
    int row;
    std::string hex;
    if (!(in >> std::hex >> row >> std::dec >> hex) || hex.size() % 2 != 0) {
        return false;
    }
    std::vector<uint8_t> cells;
    for (size_t i = 0; i < hex.size(); i += 2) {
        cells.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    result.attributes.push_back(cells);
    return row == static_cast<int>(result.attributes.size());
}

// "row NN |text|" (and "page_zero_row NN |text|"): the rows in order from 1, the text
// everything between the first and the last bar.
bool read_row(std::istringstream& in, const std::string& line, std::vector<std::string>& rows) {
    int row;
    const auto first = line.find('|');
    const auto last = line.rfind('|');
    if (!(in >> std::hex >> row >> std::dec) || first == std::string::npos || last == first) {
        return false;
    }
    rows.push_back(line.substr(first + 1, last - first - 1));
    return row == static_cast<int>(rows.size());
}

// "tick_calls N N ...", none when the child made no call.
bool read_counts(std::istringstream& in, std::vector<long>& counts) {
    for (long count; in >> count;) {
        counts.push_back(count);
    }
    return in.eof();
}

bool read_line(const std::string& line, DriverResult& result) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "row") {
        return read_row(in, line, result.rows);
    }
    if (key == "page_zero_row") {
        return read_row(in, line, result.page_zero_rows);
    }
    if (key == "attributes") {
        return read_attributes(in, result);
    }
    if (key == "started") {
        return read_flag(in, result.started);
    }
    if (key == "break_pressed") {
        return read_flag(in, result.break_pressed);
    }
    if (key == "alarm_set") {
        return read_flag(in, result.alarm_set);
    }
    if (key == "clock_before") {
        return read_clock(in, result.clock_before);
    }
    if (key == "clock_after") {
        return read_clock(in, result.clock_after);
    }
    if (key == "keys_waiting") {
        return static_cast<bool>(in >> result.keys_waiting);
    }
    if (key == "return_code") {
        return static_cast<bool>(in >> result.return_code);
    }
    if (key == "exit_type") {
        return static_cast<bool>(in >> result.exit_type);
    }
    if (key == "child_ticks") {
        return static_cast<bool>(in >> result.child_ticks);
    }
    if (key == "breaks_after_child") {
        return static_cast<bool>(in >> result.breaks_after_child);
    }
    if (key == "keys_fed") {
        return static_cast<bool>(in >> result.keys_fed);
    }
    if (key == "get_time_calls") {
        return static_cast<bool>(in >> result.get_time_calls);
    }
    if (key == "tick_calls") {
        return read_counts(in, result.tick_calls);
    }
    if (key == "exec_return") {
        return static_cast<bool>(in >> result.exec_return);
    }
    if (key == "vector_moved") {
        int vector;
        std::string before;
        std::string after;
        if (!(in >> std::hex >> vector >> std::dec >> before >> after)) {
            return false;
        }
        result.moved_vectors[vector] = before + " " + after;
        return true;
    }
    const auto underscore = key.find('_');
    if (underscore == std::string::npos) {
        return false;
    }
    const std::string when = key.substr(underscore + 1);
    ScreenState& state = when == "before" ? result.before : result.after;
    return (when == "before" || when == "after") &&
           read_screen_line(key.substr(0, underscore), in, state);
}

} // namespace

std::optional<DriverResult> parse_driver_result(const std::string& text) {
    DriverResult result;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "end") {
            return result;
        }
        if (!read_line(line, result)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string trimmed_row(const DriverResult& result, int row) {
    if (row < 1 || row > static_cast<int>(result.rows.size())) {
        return "<no row " + std::to_string(row) + ">";
    }
    std::string text = result.rows[row - 1];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
