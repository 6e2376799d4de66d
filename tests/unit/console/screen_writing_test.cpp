// Writing, wrapping, line ends and scrolling on the screen, observed on the simulated grid.

#include "unit/console/fresh_console.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string twelve = "ABCDEFGHIJKL";

struct WriteCase {
    const char* name;
    uint8_t columns;
    std::function<void()> actions; // after `clear_screen`; "@" is written after them
    ScreenRows expected;           // rows that are not blank, the "@" included
};

void PrintTo(const WriteCase& write_case, std::ostream* out) {
    *out << write_case.name;
}

std::string repeated(char c, int count) {
    return std::string(static_cast<size_t>(count), c);
}

void write_at(int row, int column, const std::string& text) {
    set_cursor(row, column);
    write(text, false);
}

const WriteCase write_cases[] = {
    {"EmptyTextAtPendingWrapWritesNothing",
     80,
     [] {
         write_at(3, 71, "0123456789");
         write("", true);
         write("", false);
     },
     {{3, at_column(71, "0123456789")}, {4, "@"}}},
    {"FullRowThenLineEndLeavesNoEmptyRow",
     80,
     [] {
         write_at(2, 1, repeated('x', 80));
         end_line();
     },
     {{2, repeated('x', 80)}, {3, "@"}}},
    {"ItemThatWouldPassTheEdgeStartsTheNextRow",
     80,
     [] {
         set_cursor(2, 70);
         write(twelve, true);
     },
     {{3, twelve + "@"}}},
    {"ItemThatEndsInTheLastColumnStays",
     80,
     [] {
         set_cursor(2, 70);
         write(twelve.substr(0, 11), true);
     },
     {{2, at_column(70, twelve.substr(0, 11))}, {3, "@"}}},
    {"FieldTextWrapsItsLastCharacter",
     80,
     [] {
         set_cursor(2, 70);
         write(twelve, false);
     },
     {{2, at_column(70, twelve.substr(0, 11))}, {3, "L@"}}},
    {"ItemLongerThanARowAtColumnOneWrapsWithoutAnEmptyRow",
     80,
     [] {
         set_cursor(2, 1);
         write(repeated('y', 85), true);
     },
     {{2, repeated('y', 80)}, {3, "yyyyy@"}}},
    {"ItemAtAPendingWrapStartsTheNextRow",
     80,
     [] {
         write_at(2, 1, repeated('x', 80));
         write("AB", true);
     },
     {{2, repeated('x', 80)}, {3, "AB@"}}},
    {"LineEndFromAPendingWrapMovesDownOnce",
     80,
     [] {
         write_at(2, 75, "abcdef");
         end_line();
         end_line();
     },
     {{2, at_column(75, "abcdef")}, {4, "@"}}},
    {"LineEndOnTheWindowBottomScrollsTheWindowNotRowH",
     80,
     [] {
         write_at(1, 1, "first");
         write_at(2, 1, "second");
         write_at(25, 1, "function keys");
         write_at(24, 1, "last");
         end_line();
     },
     {{1, "second"}, {23, "last"}, {24, "@"}, {25, "function keys"}}},
    {"LineEndOnRowHScrollsTheWindowAndGoesToItsBottom",
     80,
     [] {
         write_at(1, 1, "first");
         write_at(24, 1, "bottom");
         write_at(25, 1, "on row H");
         end_line();
     },
     {{23, "bottom"}, {24, "@"}, {25, "on row H"}}},
    {"TextWrappingOffRowHScrollsTheWindow",
     80,
     [] {
         write_at(24, 1, "bottom");
         write_at(25, 77, "wxyz");
     },
     {{23, "bottom"}, {24, "@"}, {25, at_column(77, "wxyz")}}},
    {"FullScreenWindowScrollsRowH",
     80,
     [] {
         write_at(1, 1, "first");
         write_at(2, 1, "second");
         reset_text_window();
         write_at(25, 1, "on row H");
         end_line();
     },
     {{1, "second"}, {24, "on row H"}, {25, "@"}}},
    {"OneRowWindowIsJustBlanked",
     80,
     [] {
         write_at(5, 1, "above");
         write_at(7, 1, "below");
         set_text_window(6, 6);
         write("live", false);
         end_line();
     },
     {{5, "above"}, {6, "@"}, {7, "below"}}},
    {"TextWrappingInAOneRowWindowKeepsOnlyItsTail",
     80,
     [] {
         set_text_window(6, 6);
         write(repeated('w', 80) + "tail", false);
     },
     {{6, "tail@"}}},
    {"WindowRowsScrollWithinTheWindow",
     80,
     [] {
         write_at(3, 1, "outside above");
         write_at(4, 1, "window top");
         write_at(5, 1, "window bottom");
         write_at(6, 1, "outside below");
         set_text_window(4, 5);
         set_cursor(5, 1);
         end_line();
     },
     {{3, "outside above"}, {4, "window bottom"}, {5, "@"}, {6, "outside below"}}},
    {"SetTextWindowPutsTheCursorAtItsTop", 80, [] { set_text_window(9, 12); }, {{9, "@"}}},
    {"ResetTextWindowPutsTheCursorHome",
     80,
     [] {
         set_text_window(9, 12);
         reset_text_window();
     },
     {{1, "@"}}},
    {"ColumnAloneKeepsTheRow",
     80,
     [] {
         set_cursor(25, 5);
         set_cursor_column(60);
     },
     {{25, at_column(60, "@")}}},
    {"FortyColumnItemStartsTheNextRow",
     40,
     [] {
         set_cursor(2, 30);
         write(twelve, true);
     },
     {{3, twelve + "@"}}},
    {"FortyColumnFieldTextWraps",
     40,
     [] {
         set_cursor(2, 30);
         write(twelve, false);
     },
     {{2, at_column(30, twelve.substr(0, 11))}, {3, "L@"}}},
};

class ScreenWriting : public testing::TestWithParam<WriteCase> {};

TEST_P(ScreenWriting, LeavesTheExpectedRows) {
    SimulatedScreenConfig screen;
    screen.columns = GetParam().columns;
    screen.fill = '.';
    start_fresh_console(screen, true);
    clear_screen();
    GetParam().actions();
    write("@", false);
    EXPECT_EQ(screen_rows(), blank_screen_with(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Console, ScreenWriting, testing::ValuesIn(write_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class ScreenDetails : public testing::Test {
  protected:
    void SetUp() override {
        SimulatedScreenConfig screen;
        screen.fill = '.';
        screen.fill_attribute = 0x1E;
        start_fresh_console(screen, true);
    }
};

TEST_F(ScreenDetails, ClearScreenBlanksTheWindowAndRowHOnly) {
    set_text_window(3, 5);
    clear_screen();
    write("@", false);
    for (int row = 1; row <= 25; ++row) {
        const bool blanked = (row >= 3 && row <= 5) || row == 25;
        const std::string expected = row == 3 ? "@" : blanked ? "" : std::string(80, '.');
        EXPECT_EQ(without_trailing_blanks(simulated_screen_row(static_cast<uint8_t>(row))),
                  expected)
            << "row " << row;
    }
}

TEST_F(ScreenDetails, TextAndBlanksAreLightGreyOnBlack) {
    set_cursor(2, 10);
    write("grey", false);
    set_cursor(3, 1);
    end_line();
    set_text_window(24, 24);
    end_line();
    EXPECT_EQ(simulated_screen_attribute(2, 10), 0x07);
    EXPECT_EQ(simulated_screen_attribute(2, 13), 0x07);
    EXPECT_EQ(simulated_screen_attribute(2, 14), 0x1E) << "past the text stays as it was";
    EXPECT_EQ(simulated_screen_attribute(24, 80), 0x07) << "a scrolled-in row is blank grey";
}

TEST_F(ScreenDetails, EachRowPieceIsOneScreenWrite) {
    set_cursor(6, 11);
    write("  12.345 ", false);
    EXPECT_EQ(simulated_screen_write_calls(), 1u);
    set_cursor(2, 70);
    write(twelve, false);
    EXPECT_EQ(simulated_screen_write_calls(), 3u);
}

} // namespace

namespace {

int screen_calls_seen = 0;
void count_screen_call() {
    ++screen_calls_seen;
}

TEST(ScreenCallHook, SeesEveryScreenAndOutputCall) {
    set_screen_call_hook(count_screen_call);
    screen_calls_seen = 0;
    start_fresh_console(SimulatedScreenConfig{}, true);
    clear_screen(); // starts the screen, asks about standard output, blanks rows 1-24 and 25
    set_cursor(24, 1);
    write("a", false);
    end_line(); // scrolls
    set_screen_call_hook(nullptr);
    EXPECT_EQ(screen_calls_seen, 6);
}

} // namespace
