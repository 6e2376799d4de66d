// CLOCKS.COM, the package's tool that runs a command with the clocks switched on: each
// clock on as asked (PENDULIX's report, run under it, judged by pendulix-check with the
// matching declaration), and the machine given back after it, also when DOS ends the
// command: the timer, clock and alarm vectors, the interrupt controllers' masks, CMOS
// status registers A and B and the 8254's rate, as the test driver reads them.

#include "host_files.h"
#include "pc_cases.h"
#include "pc_run.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* no_alarm_in_dosbox =
    "the DOSBoxes' BIOS has no alarm (int 1Ah function 06h fails), so 4Ah never comes";
// With the timer sped up, DOSBox-X's WebAssembly build crashes inside its own code (the
// "null function" trap of tests/e2e/emulator_notes.md) as the redirected command ends, in
// most runs on a loaded host: 4 runs in a row more than once in one suite. DOSBox 0.74
// shows the same rows.
constexpr const char* dosbox_x_crashes_with_the_fast_timer =
    "DOSBox-X's WebAssembly build crashes inside its own code as the redirected command "
    "ends with the timer sped up, in most runs on a loaded host; DOSBox 0.74 shows it";

// On v86 the 8254's count, read through its latch over a BIOS tick, comes back 0 under the
// runner's clock from the instruction count, so the timer's rate cannot be read back to
// see it given back; and its RTC raises at most one periodic interrupt a millisecond (the
// V86Rtc cases hold that), so no report with the RTC on is as declared there.
constexpr const char* v86_timer_reads_zero =
    "v86's 8254 reads back a count of 0 under its runner's instruction clock, so the timer's "
    "rate cannot be read back there (an open fault); its RTC's losses are the V86Rtc cases'";

// The status of `pendulix-check` on `report` with the declaration `declaration`, and what
// it printed.
struct CheckOutcome {
    int status;
    std::string output;
};

CheckOutcome check_report(const std::string& report, const std::string& declaration) {
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "RUN.TXT";
    std::ofstream(file, std::ios::binary) << report;
    const std::string command =
        std::string(PENDULIX_CHECK_PATH) + " " + declaration + " '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    CheckOutcome outcome{-1, ""};
    if (pipe == nullptr)
        return outcome;
    char block[4096];
    for (size_t length; (length = std::fread(block, 1, sizeof block, pipe)) > 0;)
        outcome.output.append(block, length);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The 8254's highest count over a BIOS tick at the BIOS's divisor, 65536, is above this on
// every PC (tools/harness/clock_hardware.h); sped up twice or more it is 32768 at most.
constexpr long bios_rate_least_count = 60000;

// The clocks' hardware and the timer and clock vectors are in `after` as in `before`, and
// the 8254 runs at the BIOS's rate.
void expect_clocks_given_back(const ScreenState& before, const ScreenState& after) {
    EXPECT_NE(before.rtc_register_a, -1) << "no clock hardware in the result";
    EXPECT_EQ(after.rtc_register_a, before.rtc_register_a) << "CMOS status register A";
    EXPECT_EQ(after.rtc_register_b, before.rtc_register_b) << "CMOS status register B";
    EXPECT_EQ(after.slave_mask, before.slave_mask) << "the slave interrupt controller's mask";
    EXPECT_EQ(after.master_mask, before.master_mask) << "the master interrupt controller's mask";
    EXPECT_GT(before.timer_highest_count, bios_rate_least_count);
    EXPECT_GT(after.timer_highest_count, bios_rate_least_count) << "the 8254 left sped up";
    EXPECT_EQ(after.vectors, before.vectors);
}

// CLOCKS as a user types it at the prompt, with PENDULIX (as PX.COM) and its report
// redirected to a file; the test driver, run before and after it, reads the machine each
// time, with CLOCKS.COM as its child, which refuses an empty command line at once.
std::string sandwich_batch(const std::string& clocks_line) {
    const std::string driver = driver_command({.clock_hardware = true}, "");
    return "@ECHO OFF\r\n" + driver + "\r\nREN RESULT.TXT BEFORE.TXT\r\n" + clocks_line + "\r\n" +
           driver + "\r\n";
}

struct ClockCase {
    const char* name;
    const char* options;     // CLOCKS's options before the command
    const char* declaration; // pendulix-check's for the report
    NotOn not_on = {};
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << "CLOCKS " << c.options << ", declared " << c.declaration;
}

// The timer's rates: 1193182 / (65536 / factor).
const ClockCase clock_cases[] = {
    {.name = "Rtc",
     .options = "/RTC 1024",
     .declaration = "--rtc-hz 1024",
     .not_on = {{Pc::v86, v86_timer_reads_zero}}},
    {.name = "Alarm",
     .options = "/ALARM 3",
     .declaration = "--alarms 1",
     .not_on = {{Pc::dosbox, no_alarm_in_dosbox},
                {Pc::dosbox_x, no_alarm_in_dosbox},
                {Pc::v86, v86_timer_reads_zero}}},
    {.name = "Timer",
     .options = "/timer 64",
     .declaration = "--timer-hz 1165.217 --bios-every 64",
     .not_on = {{Pc::dosbox_x, dosbox_x_crashes_with_the_fast_timer},
                {Pc::v86, v86_timer_reads_zero}}},
    // Every 4th of 8 to the BIOS: the DOS clock runs twice as fast as the real one.
    {.name = "TimerBiosEvery",
     .options = "/TIMER 8 /BIOS 4",
     .declaration = "--timer-hz 145.652 --bios-every 4",
     .not_on = {{Pc::dosbox_x, dosbox_x_crashes_with_the_fast_timer},
                {Pc::v86, v86_timer_reads_zero}}},
    {.name = "AllThree",
     .options = "/RTC 256 /ALARM 3 /TIMER 16",
     .declaration = "--rtc-hz 256 --alarms 1 --timer-hz 291.304 --bios-every 16",
     .not_on = {{Pc::dosbox, no_alarm_in_dosbox},
                {Pc::dosbox_x, no_alarm_in_dosbox},
                {Pc::v86, v86_timer_reads_zero}}},
};

class ClocksTool : public PcCaseTest<ClockCase> {};

TEST_P(ClocksTool, SwitchesTheClockOnAndGivesItBack) {
    const auto& [emulator, c] = GetParam();
    const std::string line = std::string("CLOCKS ") + c.options + " PX 5 BLANK > RUN.TXT";
    const PcOutcome outcome = run_on_pc({.pc = emulator,
                                         .time_limit_seconds = 90,
                                         .command_line = "CALL RUNCASE",
                                         .files = {{"RUNCASE.BAT", sandwich_batch(line)},
                                                   {"CLOCKS.COM", read_whole_file(CLOCKS_COM_PATH)},
                                                   {"PX.COM", read_whole_file(PENDULIX_COM_PATH)}}},
                                        CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    ASSERT_EQ(outcome.files.count("BEFORE.TXT"), 1u) << describe(outcome);
    ASSERT_EQ(outcome.files.count("RUN.TXT"), 1u) << describe(outcome);
    const auto before = parse_driver_result(outcome.files.at("BEFORE.TXT"));
    ASSERT_TRUE(before) << outcome.files.at("BEFORE.TXT");

    const CheckOutcome check = check_report(outcome.files.at("RUN.TXT"), c.declaration);
    EXPECT_EQ(check.status, 0) << check.output << outcome.files.at("RUN.TXT");
    expect_clocks_given_back(before->before, outcome.result->before);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClocksTool, on_each_pc(clock_cases), pc_case_name<ClockCase>);

// Where the BIOS has no alarm, CLOCKS runs the command all the same, for `--alarms 0`,
// and says so in one line on the screen once it has ended.
class ClocksToolWithoutAlarm : public PcTest {};

TEST_P(ClocksToolWithoutAlarm, SaysSoAndRunsTheCommand) {
    const PcOutcome outcome = run_on_pc(
        {.pc = GetParam(),
         .time_limit_seconds = 90,
         .command_line = "CALL RUNCASE",
         .files = {{"RUNCASE.BAT", sandwich_batch("CLOCKS /ALARM 3 PX 5 BLANK > RUN.TXT")},
                   {"CLOCKS.COM", read_whole_file(CLOCKS_COM_PATH)},
                   {"PX.COM", read_whole_file(PENDULIX_COM_PATH)}}},
        CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    ASSERT_EQ(outcome.files.count("RUN.TXT"), 1u) << describe(outcome);
    const CheckOutcome check = check_report(outcome.files.at("RUN.TXT"), "--alarms 0");
    EXPECT_EQ(check.status, 0) << check.output << outcome.files.at("RUN.TXT");
    // After the command's own screen, before the driver's child's refusal.
    const DriverResult& result = *outcome.result;
    int row = 1;
    while (row <= static_cast<int>(result.rows.size()) &&
           trimmed_row(result, row) != "CLOCKS: no command to run (see CLOCKS /?)")
        ++row;
    EXPECT_EQ(trimmed_row(result, row - 1),
              "CLOCKS: the BIOS set no alarm (int 1Ah function 06h failed)")
        << screen_text(result);
}

INSTANTIATE_TEST_SUITE_P(Runs, ClocksToolWithoutAlarm, testing::Values(Pc::dosbox, Pc::dosbox_x),
                         pc_test_name);

// The test driver's hook ends PENDULIX (the shell's child, CLOCKS's grandchild) through
// DOS at one of its Get Time calls, deep inside its run, with every clock on: CLOCKS
// gives them all back, and the whole vector table is as before.
constexpr int end_at_a_get_time = 3000;

class ClocksToolAfterDosEnd : public PcTest {};

TEST_P(ClocksToolAfterDosEnd, GivesEveryClockBack) {
    if (GetParam() == Pc::v86)
        GTEST_SKIP() << "not on V86: " << v86_timer_reads_zero;
    const bool has_alarm = GetParam() != Pc::dosbox && GetParam() != Pc::dosbox_x;
    const std::string tail =
        std::string(" /RTC 1024 ") + (has_alarm ? "/ALARM 3 " : "") + "/TIMER 32 PX 5 BLANK";
    const PcOutcome outcome = run_on_pc({.pc = GetParam(),
                                         .driver = {.redirect_output = true,
                                                    .end_at_get_time = end_at_a_get_time,
                                                    .clock_hardware = true},
                                         .child_tail = tail,
                                         .time_limit_seconds = 90,
                                         .files = {{"PX.COM", read_whole_file(PENDULIX_COM_PATH)}}},
                                        CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    EXPECT_TRUE(result.started);
    // Ended early: well before its five seconds.
    EXPECT_LT(result.child_ticks, bios_ticks_in(5)) << outcome.child_output;
    EXPECT_EQ(outcome.child_output.find("CMOS RTC interrupts"), std::string::npos)
        << outcome.child_output;
    // FreeCOM, the shell that runs the command on FreeDOS (also in Bochs), leaves its own
    // divide-error handler behind in vector 0 when it ends: the shell's, not the tool's.
    DriverResult without_the_shells = result;
    if (GetParam() == Pc::freedos || GetParam() == Pc::bochs)
        without_the_shells.moved_vectors.erase(0x00);
    expect_whole_vector_table_back(without_the_shells);
    expect_clocks_given_back(result.before, result.after);
}

INSTANTIATE_TEST_SUITE_P(Runs, ClocksToolAfterDosEnd, each_pc(), pc_test_name);

// Ctrl-C ends the command (COPY CON, waiting for the keyboard) as it would at the prompt,
// with every clock on: CLOCKS gives them all back and the batch file goes on. On MS-DOS,
// whose keys QEMU's monitor presses.
class ClocksToolAfterCtrlC : public PcTest {};

TEST_P(ClocksToolAfterCtrlC, GivesEveryClockBack) {
    const PcOutcome outcome = run_on_pc(
        {.pc = GetParam(),
         .time_limit_seconds = 90,
         .command_line = "CALL RUNCASE",
         .files = {{"RUNCASE.BAT",
                    sandwich_batch("CLOCKS /RTC 1024 /ALARM 60 /TIMER 32 COPY CON X.TXT\r\n"
                                   "ECHO went on> WENT.TXT")},
                   {"CLOCKS.COM", read_whole_file(CLOCKS_COM_PATH)}},
         .keys = {{3.0, "ctrl-c"}}},
        CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    EXPECT_EQ(outcome.files.count("WENT.TXT"), 1u) << "the batch file did not go on";
    ASSERT_EQ(outcome.files.count("BEFORE.TXT"), 1u) << describe(outcome);
    const auto before = parse_driver_result(outcome.files.at("BEFORE.TXT"));
    ASSERT_TRUE(before) << outcome.files.at("BEFORE.TXT");
    expect_clocks_given_back(before->before, outcome.result->before);
}

// FreeDOS's shell (FreeCOM) ends the whole batch file on the Ctrl-C that ends the
// command, so nothing runs after it to read the machine; Bochs has no keys from outside.
INSTANTIATE_TEST_SUITE_P(Runs, ClocksToolAfterCtrlC, testing::Values(Pc::msdos), pc_test_name);

// On an 8086 CLOCKS says that it needs an 80386, in its own name, and runs nothing.
// DOSBox-X emulates the 8086; the test driver's 8086 form runs it there (it clears the
// screen first), and would find PX's report in RUN.TXT had CLOCKS run it.
TEST(ClocksToolOldProcessor, SaysItNeedsAn80386) {
    const PcOutcome outcome =
        run_on_pc({.pc = Pc::dosbox_x,
                   .time_limit_seconds = 30,
                   .command_line = driver_command({}, " /RTC 1024 PX 5", "TESTDR86"),
                   .files = {{"TESTDR86.COM", read_whole_file(TEST_DRIVER_8086_COM_PATH)},
                             {"PX.COM", read_whole_file(PENDULIX_COM_PATH)}},
                   .processor = "8086"},
                  CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    EXPECT_TRUE(result.started);
    EXPECT_EQ(trimmed_row(result, 1), "CLOCKS needs an 80386 or later processor.");
    EXPECT_EQ(trimmed_row(result, 2), "");
    EXPECT_EQ(result.after.vectors, result.before.vectors);
}

// Each bad command line is refused in one line on standard error (the screen, also with
// standard output redirected), with what the value must be, and the tool ends with
// ERRORLEVEL 255 without running anything; /? prints the usage on standard output. The
// command line is read by the tool itself, alike on every PC: DOSBox shows it.
struct Refusal {
    const char* options;
    const char* message;
};

const Refusal refusals[] = {
    {"/RTC 1000 PX", "CLOCKS: /RTC takes a rate a second that is a power of two, 2 to 8192"},
    {"/RTC 16384 PX", "CLOCKS: /RTC takes a rate a second that is a power of two, 2 to 8192"},
    {"/RTC PX", "CLOCKS: /RTC takes a rate a second that is a power of two, 2 to 8192"},
    {"/ALARM 0 PX", "CLOCKS: /ALARM takes a number of seconds, 1 to 255"},
    {"/ALARM 70000 PX", "CLOCKS: /ALARM takes a number of seconds, 1 to 255"},
    {"/TIMER 1 PX", "CLOCKS: /TIMER takes a factor, 2 to 256"},
    {"/TIMER 257 PX", "CLOCKS: /TIMER takes a factor, 2 to 256"},
    {"/BIOS 4 PX", "CLOCKS: /BIOS goes with /TIMER"},
    {"/TIMER 4 /BIOS 5 PX", "CLOCKS: /BIOS takes a number from 1 to the /TIMER factor"},
    {"/FAST PX", "CLOCKS: unknown option /FAST (see CLOCKS /?)"},
    {"/rtc 1024", "CLOCKS: no command to run (see CLOCKS /?)"},
};

TEST(ClocksToolCommandLine, RefusesBadOptionsInOneLine) {
    std::string batch = "@ECHO OFF\r\nCLOCKS /? > HELP.TXT\r\n";
    for (const Refusal& refusal : refusals) {
        // Each refusal's ERRORLEVEL, and that PX (which would write RUN.TXT) never ran.
        batch += std::string("CLOCKS ") + refusal.options + " > RUN.TXT\r\n" +
                 "IF ERRORLEVEL 255 ECHO 255>> LEVELS.TXT\r\n";
    }
    batch += "TESTDRV :\r\n";
    const PcOutcome outcome = run_on_pc({.pc = Pc::dosbox,
                                         .time_limit_seconds = 60,
                                         .command_line = "CALL RUNCASE",
                                         .files = {{"RUNCASE.BAT", batch},
                                                   {"CLOCKS.COM", read_whole_file(CLOCKS_COM_PATH)},
                                                   {"PX.COM", read_whole_file(PENDULIX_COM_PATH)}}},
                                        CLOCKS_COM_PATH);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    // The driver's child, CLOCKS with an empty command line, is the last refusal.
    EXPECT_EQ(result.return_code, 255);
    std::vector<std::string> lines;
    for (int row = 1; row <= static_cast<int>(result.rows.size()); ++row) {
        const std::string text = trimmed_row(result, row);
        if (text.rfind("CLOCKS: ", 0) == 0)
            lines.push_back(text);
    }
    std::vector<std::string> expected;
    for (const Refusal& refusal : refusals)
        expected.push_back(refusal.message);
    expected.push_back("CLOCKS: no command to run (see CLOCKS /?)");
    EXPECT_EQ(lines, expected) << screen_text(result);
    std::string levels;
    for (size_t i = 0; i < std::size(refusals); ++i)
        levels += "255\r\n";
    EXPECT_EQ(outcome.files.count("LEVELS.TXT") ? outcome.files.at("LEVELS.TXT") : "", levels);
    // The shell made RUN.TXT for each redirection; nothing was written to it.
    EXPECT_EQ(outcome.files.count("RUN.TXT") ? outcome.files.at("RUN.TXT") : "", "");
    const std::string help =
        outcome.files.count("HELP.TXT") ? outcome.files.at("HELP.TXT") : std::string();
    EXPECT_NE(
        help.find("\r\nCLOCKS [/RTC rate] [/ALARM seconds] [/TIMER factor [/BIOS n]] command\r\n"),
        std::string::npos)
        << help;
    EXPECT_NE(help.find("Example: CLOCKS /RTC 1024 PENDULIX 10 > RUN.TXT\r\n"), std::string::npos)
        << help;
    // Every line fits an 80-column screen without wrapping.
    for (size_t start = 0, end; (end = help.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

} // namespace
