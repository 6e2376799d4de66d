// On a processor older than the 80386 PENDULIX.COM says that it needs one and ends with
// exit code 0, the machine as it was. DOSBox-X emulates those processors; the compiled
// test driver cannot run on them, so its 8086 form TESTDR86 runs the program here (it
// clears the screen first and puts the cursor at row 1, column 1).

#include "host_files.h"
#include "pc_run.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

namespace {

const std::string needs_386 = "Pendulix needs an 80386 or later processor.";

struct OldProcessorCase {
    const char* name;
    const char* processor; // DOSBox-X's cputype
    bool redirected;
};

// With standard output in a file, DOSBox-X on an 8086 or 80286 crashes inside its own code
// in up to a third of the runs, in streaks of up to 6: 11 runs all crashing are rarer than
// 1 in 1000 (the measured rates: tests/e2e/emulator_notes.md).
constexpr int reruns_after_emulator_crash = 10;

void PrintTo(const OldProcessorCase& c, std::ostream* out) {
    *out << c.processor << (c.redirected ? ", redirected" : ", on the console");
}

class OldProcessor : public testing::TestWithParam<OldProcessorCase> {};

TEST_P(OldProcessor, SaysItNeedsAn80386AndEndsWithExitCode0) {
    const OldProcessorCase& c = GetParam();
    const PcOutcome outcome = run_on_pc(
        {.pc = Pc::dosbox_x,
         .time_limit_seconds = 30,
         .command_line = driver_command({.redirect_output = c.redirected}, " 5", "TESTDR86"),
         .files = {{"TESTDR86.COM", read_whole_file(TEST_DRIVER_8086_COM_PATH)}},
         .processor = c.processor,
         .reruns_after_emulator_crash =
             c.redirected ? reruns_after_emulator_crash : default_reruns_after_emulator_crash});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);

    const int message_rows = c.redirected ? 0 : 1;
    for (int row = 1; row <= result.after.rows; ++row) {
        EXPECT_EQ(trimmed_row(result, row), row <= message_rows ? needs_386 : "") << "row " << row;
    }
    EXPECT_EQ(outcome.child_output, c.redirected ? needs_386 + "\r\n" : "");
    EXPECT_EQ(result.after.cursor_row, 1 + message_rows);
    EXPECT_EQ(result.after.cursor_column, 1);
}

const OldProcessorCase old_processor_cases[] = {
    {"I8086OnTheConsole", "8086", false},
    {"I8086Redirected", "8086", true},
    {"I80286OnTheConsole", "286", false},
    {"I80286Redirected", "286", true},
};

INSTANTIATE_TEST_SUITE_P(DOSBoxX, OldProcessor, testing::ValuesIn(old_processor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
