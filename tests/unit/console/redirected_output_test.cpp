// Standard output redirected: the text goes out unwrapped with CR LF line ends, the item
// rule counts the characters since the last line end modulo 256, and the screen only
// sees `clear_screen` and `set_cursor`.

#include "unit/console/fresh_console.h"

#include "sim/simulated_run_time_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string repeated(char c, int count) {
    return std::string(static_cast<size_t>(count), c);
}

struct OutputCase {
    const char* name;
    std::function<void()> actions;
    std::string bytes;
};

void PrintTo(const OutputCase& output, std::ostream* out) {
    *out << output.name;
}

const OutputCase output_cases[] = {
    {"TextPastTheWidthIsNotWrapped",
     [] {
         write(repeated('a', 100), false);
         end_line();
     },
     repeated('a', 100) + "\r\n"},
    {"ItemThatWouldPassTheWidthGetsALineEndFirst",
     [] {
         write(repeated('a', 70), true);
         write("ABCDEFGHIJKL", true);
     },
     repeated('a', 70) + "\r\nABCDEFGHIJKL"},
    {"ItemThatFillsTheWidthExactly",
     [] {
         write(repeated('a', 70), false);
         write("ABCDEFGHIJ", true);
     },
     repeated('a', 70) + "ABCDEFGHIJ"},
    {"FieldTextNeverGetsALineEnd",
     [] {
         write(repeated('a', 70), false);
         write("ABCDEFGHIJKL", false);
     },
     repeated('a', 70) + "ABCDEFGHIJKL"},
    {"LongItemAtTheLineStartGetsNoEmptyLine",
     [] {
         end_line();
         write(repeated('b', 100), true);
     },
     "\r\n" + repeated('b', 100)},
    {"CountRestartsAfterALineEnd",
     [] {
         write(repeated('a', 70), false);
         end_line();
         write(repeated('b', 80), true);
     },
     repeated('a', 70) + "\r\n" + repeated('b', 80)},
    {"CountIsTakenModulo256",
     [] {
         write(repeated('a', 266), false);
         write(repeated('b', 70), true);
     },
     repeated('a', 266) + repeated('b', 70)},
    {"CountBelow256StillBreaks",
     [] {
         write(repeated('a', 250), false);
         write(repeated('b', 10), true);
     },
     repeated('a', 250) + "\r\n" + repeated('b', 10)},
    {"CountOfExactly256IsALineStart",
     [] {
         write(repeated('a', 256), false);
         write(repeated('b', 90), true);
     },
     repeated('a', 256) + repeated('b', 90)},
    {"EmptyItemWritesNothing",
     [] {
         write(repeated('a', 80), false);
         write("", true);
     },
     repeated('a', 80)},
    {"WindowOperationsDoNothing",
     [] {
         write("live", false);
         set_text_window(6, 6);
         set_text_window(0, 99);
         reset_text_window();
         write("!", false);
     },
     "live!"},
    {"ClearScreenAndCursorWriteNothing",
     [] {
         write("one", false);
         clear_screen();
         set_cursor(5, 70);
         set_cursor_column(1);
         write("two", true);
     },
     "onetwo"},
};

class RedirectedOutput : public testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        SimulatedScreenConfig screen;
        screen.fill = '.';
        start_fresh_console(screen, false);
    }
};

TEST_P(RedirectedOutput, WritesTheExpectedBytes) {
    GetParam().actions();
    EXPECT_EQ(simulated_output_bytes(), GetParam().bytes);
    EXPECT_EQ(simulated_output_console_queries(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Console, RedirectedOutput, testing::ValuesIn(output_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class RedirectedScreen : public RedirectedOutput {};

TEST_F(RedirectedScreen, TextAndLineEndsLeaveTheScreenAlone) {
    set_cursor(24, 1);
    write(repeated('a', 200), true);
    end_line();
    end_line();
    EXPECT_EQ(screen_rows(), std::vector<std::string>(25, repeated('.', 80)));
    EXPECT_EQ(simulated_screen_write_calls(), 0u);
}

TEST_F(RedirectedScreen, ClearScreenBlanksTheScreen) {
    clear_screen();
    EXPECT_EQ(screen_rows(), std::vector<std::string>(25, ""));
}

TEST_F(RedirectedScreen, CursorIsCheckedAndPlacedAtTheEnd) {
    EXPECT_THROW(set_cursor(26, 1), SimulatedRunTimeError);
    set_cursor(12, 34);
    write("text", false);
    finish_console();
    EXPECT_EQ(simulated_screen_cursor().row, 12);
    EXPECT_EQ(simulated_screen_cursor().column, 34);
    EXPECT_TRUE(simulated_screen_cursor().visible);
}

} // namespace
