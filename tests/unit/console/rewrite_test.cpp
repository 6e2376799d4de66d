// Rewriting a text over the one the caller wrote there before: which part reaches the
// screen, seen on a row whose cells hold dots where the caller's `shown` text is not
// really on the screen, so that only the characters actually written show; where the
// cursor ends; the whole text where it would pass the row's end; and redirected output.

#include "unit/console/fresh_console.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase {
    const char* name;
    uint8_t columns;
    int column;
    std::string shown;
    std::string text;
    uint64_t screen_writes;
    std::string row_6; // "@" written after the rewrite; "." a cell never written
    std::string row_7;
};

void PrintTo(const RewriteCase& rewrite_case, std::ostream* out) {
    *out << rewrite_case.name;
}

std::string dots(int count) {
    return std::string(static_cast<size_t>(count), '.');
}

// Only the characters that differ reach the screen, each run of them in writes of at
// most `longest_rewrite_run` (4) characters.
const RewriteCase rewrite_cases[] = {
    {"NothingShownWritesTheWholeTextInShortWrites", 80, 11, "", "30.11 - 30.05", 4,
     dots(10) + "30.11 - 30.05@" + dots(56), dots(80)},
    {"SameTextWritesNothing", 80, 11, "30.11", "30.11", 0, dots(15) + "@" + dots(64), dots(80)},
    {"OnlyTheChangedCharacters", 80, 11, "30.11 - 30.05 =  0.06", "30.16 - 30.11 =  0.06", 2,
     dots(14) + "6" + dots(6) + "11" + dots(8) + "@" + dots(48), dots(80)},
    {"ChangeInTheFirstAndLastCharacters", 80, 11, "a123z", "b123y", 2,
     dots(10) + "b...y@" + dots(64), dots(80)},
    {"LongerTextWritesItsTail", 80, 11, "0.06", "0.06 = %-10.00", 3,
     dots(14) + " = %-10.00@" + dots(55), dots(80)},
    {"ShorterTextLeavesTheRestAndTheCursorAfterIt", 80, 11, "= %-10.00", "=  0.05", 2,
     dots(12) + " 0..5@" + dots(62), dots(80)},
    {"EndingInTheLastColumnLeavesAPendingWrap", 80, 76, "abcde", "abcdX", 1, dots(79) + "X",
     "@" + dots(79)},
    {"PastTheRowEndIsWrittenWhole", 40, 36, "abcdefgh", "abcdefgX", 2, dots(35) + "abcde",
     "fgX@" + dots(36)},
};

class Rewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, WritesOnlyWhatChanged) {
    const RewriteCase& c = GetParam();
    SimulatedScreenConfig screen;
    screen.columns = c.columns;
    screen.fill = '.';
    start_fresh_console(screen, true);
    set_text_window(6, 7);
    set_cursor(6, c.column);
    const uint64_t before = simulated_screen_write_calls();
    rewrite_text(c.text.data(), static_cast<uint16_t>(c.text.size()), c.shown.data(),
                 static_cast<uint16_t>(c.shown.size()));
    EXPECT_EQ(simulated_screen_write_calls() - before, c.screen_writes);
    write("@", false);
    EXPECT_EQ(without_trailing_blanks(simulated_screen_row(6)), without_trailing_blanks(c.row_6));
    EXPECT_EQ(without_trailing_blanks(simulated_screen_row(7)), without_trailing_blanks(c.row_7));
}

INSTANTIATE_TEST_SUITE_P(Console, Rewrite, testing::ValuesIn(rewrite_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewriteRedirected, SendsTheWholeText) {
    start_fresh_console(SimulatedScreenConfig{}, false);
    const std::string shown = "30.11 - 30.05 =  0.06";
    const std::string text = "30.16 - 30.11 =  0.06";
    write(shown, false);
    rewrite_text(text.data(), static_cast<uint16_t>(text.size()), shown.data(),
                 static_cast<uint16_t>(shown.size()));
    EXPECT_EQ(simulated_output_bytes(), shown + text);
}

} // namespace
