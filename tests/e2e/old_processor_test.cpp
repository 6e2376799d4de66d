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
// in a good share of runs: a WebAssembly "null function" trap in its DOS_CloseFile while
// int 21h function 4Ch ends a process, about a second after the emulator started and before
// the runner touches it; every DOS file object was intact at the trap. No setting tried
// avoids it (other cores, 8086_prefetch, no XMS/EMS/UMB). Measured on the test's own runs,
// 4 at once on a loaded host: 75 of 227 runs of the 8086 case crashed (0.33), 36 of 188 of
// the 80286 case (0.19); in 152 passes of the 8086 case there were streaks of 6, 5 and 4
// crashes in a row, so crashes may come in clusters. A crashed run is made again, each
// rerun shown in the output. 11 runs that all crash are rarer than 1 in 1000 even at a
// crash rate of 0.5 a run (0.5^11 is about 1 in 2000; at 0.33 about 1 in 200,000).
constexpr int reruns_after_emulator_crash = 10;

void PrintTo(const OldProcessorCase& c, std::ostream* out) {
    *out << c.processor << (c.redirected ? ", redirected" : ", on the console");
}

class OldProcessor : public testing::TestWithParam<OldProcessorCase> {};

TEST_P(OldProcessor, SaysItNeedsAn80386AndEndsWithExitCode0) {
    const OldProcessorCase& c = GetParam();
    PcRequest request{Pc::dosbox_x, "", "", 30};
    request.command_line = c.redirected ? "TESTDR86 O: 5" : "TESTDR86 : 5";
    request.files = {{"TESTDR86.COM", read_whole_file(TEST_DRIVER_8086_COM_PATH)}};
    request.processor = c.processor;
    if (c.redirected) {
        request.reruns_after_emulator_crash = reruns_after_emulator_crash;
    }
    const PcOutcome outcome = run_on_pc(request);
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
