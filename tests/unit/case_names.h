// Names for the rows of a table of cases. CTest names a parameterised case by the name
// gtest gives it, so every table names its rows by what they hold: the same in every
// build, never the bytes of a parameter (which hold pointers).

#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

// `text` as a gtest name: letters and digits kept, every run of anything else between
// them one '_'.
inline std::string case_identifier(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char character : text) {
        if (!std::isalnum(static_cast<unsigned char>(character))) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        name += character;
        gap = false;
    }
    return name;
}

// A row without a name of its own: its place in the table and what it shows, which may
// repeat from row to row (its place never does).
template <typename Case>
std::string row_name(const testing::TestParamInfo<Case>& info, std::string_view shows) {
    const std::string what = case_identifier(shows);
    return "row" + std::to_string(info.index) + (what.empty() ? "" : "_" + what);
}

// A row named by what gtest prints of it (its PrintTo).
template <typename Case> std::string printed_row_name(const testing::TestParamInfo<Case>& info) {
    return row_name(info, testing::PrintToString(info.param));
}
