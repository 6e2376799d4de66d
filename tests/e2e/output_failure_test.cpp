// Redirected output that DOS does not take whole: a floppy nearly full, or taken out of
// its drive during the run. The run ends at once with the run-time error report on the
// screen (the output cannot take it), exit status 1, and every vector given back,
// whatever the moment: at the banner, or in the live steps while the counters are
// installed. On the PCs whose floppy the runner fills and takes out: FreeDOS and MS-DOS
// under QEMU, each with its own kernel's answer to a full disk and to a floppy that is
// gone (Bochs runs FreeDOS's kernel).

#include "pc_cases.h"
#include "pc_run.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace {

// The exit status after a run-time error of standard output, which tells a batch file
// that the output is not whole.
constexpr int output_error_exit_status = 1;

struct OutputFailureCase {
    const char* name;
    int seconds;
    bool blanked;
    // Room left on the floppy, in bytes (a whole number of clusters on both floppies).
    std::optional<int> free_bytes = std::nullopt;
    std::optional<FloppyOut> floppy_out = std::nullopt;
    const char* message = "";
    NotOn not_on = {};
};

void PrintTo(const OutputFailureCase& c, std::ostream* out) {
    *out << c.name;
}

const OutputFailureCase output_failure_cases[] = {
    // The banner and some 30 live steps fill one kilobyte, a second or two into the run.
    {.name = "LiveStepsOntoAFullFloppy",
     .seconds = 5,
     .blanked = false,
     .free_bytes = 1024,
     .message = "Disk full"},
    // The banner's first row finds no room at all.
    {.name = "BlankedOntoAFullFloppy",
     .seconds = 5,
     .blanked = true,
     .free_bytes = 0,
     .message = "Disk full"},
    // The program answers the critical error with Fail. DOS comes back from the write
    // once the floppy is in again; answered with Ignore, FreeDOS takes the write as done
    // and the run goes on to its end, and MS-DOS cuts the write short as on a full disk.
    {.name = "FloppyTakenOutDuringTheLiveSteps",
     .seconds = 30,
     .blanked = false,
     .floppy_out = FloppyOut{.out_seconds = 2, .back_seconds = 6},
     .message = "Device I/O error"},
};

class OutputFailure : public PcCaseTest<OutputFailureCase> {};

// The driver fills the screen and puts the cursor at row 1; the banner clears the screen,
// and the report's leading line end puts it on row 2.
TEST_P(OutputFailure, EndsTheRunWithTheReportOnTheScreen) {
    const auto& [emulator, c] = GetParam();
    // Appended, not " " + ...: GCC 12 at -O2 and above warns (-Wrestrict) on a literal
    // put before a temporary string, a false positive.
    std::string tail = " ";
    tail += std::to_string(c.seconds) + (c.blanked ? " blank" : "");
    const PcOutcome outcome = run_on_pc({.pc = emulator,
                                         .driver = {.fill_screen = true, .redirect_output = true},
                                         .child_tail = tail,
                                         .time_limit_seconds = 60,
                                         .floppy_free_bytes = c.free_bytes,
                                         .floppy_out = c.floppy_out});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_type, 0);
    EXPECT_EQ(result.return_code, output_error_exit_status);
    EXPECT_LT(result.child_ticks, bios_ticks_in(c.seconds)) << "the run was not cut short";
    for (int row = 1; row <= result.after.rows; ++row) {
        const std::string text = trimmed_row(result, row);
        if (row == 2) {
            EXPECT_TRUE(std::regex_match(
                text, std::regex(std::string(c.message) +
                                 " in module PENDULIX at address [0-9A-F]{4}:[0-9A-F]{4}")))
                << "row 2: " << text;
        } else {
            EXPECT_EQ(text, "") << "row " << row;
        }
    }
    EXPECT_EQ(result.after.cursor_row, 3);
    EXPECT_EQ(result.after.cursor_column, 1);

    expect_whole_vector_table_back(result);
    EXPECT_EQ(result.after.vectors, result.before.vectors);
    EXPECT_EQ(result.after.cursor_shape, result.before.cursor_shape);
    EXPECT_EQ(result.after.break_checking, result.before.break_checking);
}

INSTANTIATE_TEST_SUITE_P(Floppies, OutputFailure,
                         testing::Combine(testing::Values(Pc::freedos, Pc::msdos),
                                          testing::ValuesIn(output_failure_cases)),
                         pc_case_name<OutputFailureCase>);

} // namespace
