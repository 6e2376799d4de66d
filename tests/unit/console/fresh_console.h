#pragma once
// A fresh program's console on a fresh simulated screen and standard output, and ways to
// look at what the console did.

#include "console/console_restart.h"
#include "console/text_console.h"
#include "sim/simulated_output.h"
#include "sim/simulated_screen.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline void start_fresh_console(const SimulatedScreenConfig& screen, bool output_is_console) {
    reset_simulated_screen(screen);
    reset_simulated_output(output_is_console);
    restart_console();
}

inline void write(const std::string& text, bool as_item) {
    write_text(text.data(), static_cast<uint16_t>(text.size()), as_item);
}

// `text` standing at `column` of an otherwise blank row.
inline std::string at_column(int column, const std::string& text) {
    return std::string(static_cast<size_t>(column - 1), ' ') + text;
}

inline std::string without_trailing_blanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

using ScreenRows = std::vector<std::pair<int, std::string>>;

// Every row of the screen with its trailing blanks cut, so that `expected` (row, text)
// pairs can be compared; a row not listed must be blank.
inline std::vector<std::string> screen_rows() {
    std::vector<std::string> rows;
    for (int row = 1; row <= simulated_screen_size().rows; ++row)
        rows.push_back(without_trailing_blanks(simulated_screen_row(static_cast<uint8_t>(row))));
    return rows;
}

inline std::vector<std::string> blank_screen_with(const ScreenRows& expected) {
    std::vector<std::string> rows(simulated_screen_size().rows);
    for (const auto& [row, text] : expected)
        rows[static_cast<size_t>(row - 1)] = text;
    return rows;
}
