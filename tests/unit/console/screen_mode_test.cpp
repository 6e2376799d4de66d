// The screen size found at the first operation, the cursor hidden while the program runs
// and put back at the end, and a fresh start for a fresh program.

#include "unit/case_names.h"
#include "unit/console/fresh_console.h"

#include "sim/simulated_run_time_error.h"

#include <gtest/gtest.h>

namespace {

struct ModeCase {
    uint8_t columns;
    uint8_t rows_at_start;
    uint8_t rows; // what the console works with
    bool set_back;
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << int(mode.columns) << "x" << int(mode.rows_at_start);
}

const ModeCase mode_cases[] = {
    {80, 25, 25, false}, {40, 25, 25, false}, {80, 43, 43, false}, {80, 50, 50, false},
    {80, 30, 25, true},  {40, 28, 25, true},  {80, 24, 25, true},
};

class ScreenMode : public testing::TestWithParam<ModeCase> {
  protected:
    void SetUp() override {
        SimulatedScreenConfig screen;
        screen.columns = GetParam().columns;
        screen.rows = GetParam().rows_at_start;
        screen.fill = '.';
        start_fresh_console(screen, true);
    }
    int last_row() const { return GetParam().rows; }
};

TEST_P(ScreenMode, RowCountIsKeptOrSetBackTo25) {
    clear_screen();
    EXPECT_EQ(simulated_screen_size().rows, GetParam().rows);
    EXPECT_EQ(simulated_screen_size().columns, GetParam().columns);
    EXPECT_EQ(simulated_screen_mode_set_back(), GetParam().set_back);
}

TEST_P(ScreenMode, WindowEndsAboveTheLastRow) {
    clear_screen();
    set_cursor(last_row(), 1);
    write("keys", false);
    set_cursor(last_row() - 1, 1);
    write("bottom", false);
    end_line();
    write("@", false);
    EXPECT_EQ(screen_rows(),
              blank_screen_with(
                  {{last_row() - 2, "bottom"}, {last_row() - 1, "@"}, {last_row(), "keys"}}));
}

TEST_P(ScreenMode, RowsAndColumnsPastTheScreenAreRefused) {
    clear_screen();
    EXPECT_NO_THROW(set_cursor(last_row(), GetParam().columns));
    EXPECT_THROW(set_cursor(last_row() + 1, 1), SimulatedRunTimeError);
    EXPECT_THROW(set_cursor(1, GetParam().columns + 1), SimulatedRunTimeError);
    EXPECT_THROW(set_text_window(1, last_row() + 1), SimulatedRunTimeError);
}

INSTANTIATE_TEST_SUITE_P(Console, ScreenMode, testing::ValuesIn(mode_cases),
                         printed_row_name<ModeCase>);

class ConsoleCursor : public testing::Test {
  protected:
    void SetUp() override {
        SimulatedScreenConfig screen;
        screen.cursor_row = 10;
        screen.cursor_column = 5;
        screen.cursor_shape = 0x0D0E;
        start_fresh_console(screen, true);
    }
};

TEST_F(ConsoleCursor, IsHiddenFromTheFirstOperationUntilTheEnd) {
    EXPECT_TRUE(simulated_screen_cursor().visible);
    set_cursor_column(3);
    EXPECT_FALSE(simulated_screen_cursor().visible);
    write("text", true);
    end_line();
    EXPECT_FALSE(simulated_screen_cursor().visible);
    finish_console();
    EXPECT_TRUE(simulated_screen_cursor().visible);
    EXPECT_EQ(simulated_screen_cursor().shape, 0x0D0E);
}

struct FinishCase {
    const char* name;
    void (*actions)();
    uint8_t row;
    uint8_t column;
};

void PrintTo(const FinishCase& finish, std::ostream* out) {
    *out << finish.name;
}

const FinishCase finish_cases[] = {
    {"AfterText",
     [] {
         set_cursor(3, 5);
         write("abc", false);
     },
     3, 8},
    {"AfterALineEnd",
     [] {
         clear_screen();
         write("row one", true);
         end_line();
     },
     2, 1},
    {"AtAPendingWrapInTheLastColumn",
     [] {
         set_cursor(3, 79);
         write("ab", false);
     },
     3, 80},
    {"NoOperationLeavesItWhereItWas", [] {}, 10, 5},
};

class CursorAtTheEnd : public ConsoleCursor, public testing::WithParamInterface<FinishCase> {};

TEST_P(CursorAtTheEnd, StandsWhereTheConsoleLeftIt) {
    GetParam().actions();
    finish_console();
    EXPECT_EQ(simulated_screen_cursor().row, GetParam().row);
    EXPECT_EQ(simulated_screen_cursor().column, GetParam().column);
    EXPECT_TRUE(simulated_screen_cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(Console, CursorAtTheEnd, testing::ValuesIn(finish_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleRestart, FindsTheNewProgramsScreen) {
    start_fresh_console(SimulatedScreenConfig{}, true);
    set_cursor(1, 80);
    SimulatedScreenConfig narrow;
    narrow.columns = 40;
    start_fresh_console(narrow, true);
    EXPECT_THROW(set_cursor(1, 41), SimulatedRunTimeError);
    EXPECT_TRUE(simulated_screen_started());
}

} // namespace
