// The pendulix-sim tool as a user runs it: its exit status, what it prints on standard
// output (the final screen, or the redirected bytes) and its one-line complaints.

#include "unit/case_names.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The tool is built beside the tests' folder: <build>/pendulix-sim and <build>/tests/.
std::string tool_path() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? size_t(length) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/pendulix-sim";
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun run_tool(const std::string& arguments) {
    // Tests may run side by side in separate processes: each keeps its own file.
    const std::string err_path =
        testing::TempDir() + "pendulix_sim_stderr_" + std::to_string(getpid()) + ".txt";
    const std::string command = tool_path() + " " + arguments + " 2>" + err_path;
    ToolRun run{-1, "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    const int wait_status = pclose(pipe);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    std::ifstream err(err_path);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    std::remove(err_path.c_str());
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class ToolTest : public testing::Test {
  protected:
    void SetUp() override {
        if (access(tool_path().c_str(), X_OK) != 0)
            GTEST_FAIL() << "build pendulix-sim first: " << tool_path();
    }
};

struct BadUseCase {
    const char* name;
    const char* arguments;
    const char* message;
};

class ToolBadUse : public ToolTest, public testing::WithParamInterface<BadUseCase> {};

TEST_P(ToolBadUse, ExitsWithStatusTwoAndOneLineNamingTheProblem) {
    const ToolRun run = run_tool(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(GetParam().message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Uses, ToolBadUse,
    testing::Values(
        BadUseCase{"bad_rate", "--timer-hz abc 10",
                   "pendulix-sim: bad value for --timer-hz: abc; it must be 0, or 1193182/65536 to "
                   "1193182 (see --help)"},
        BadUseCase{"bad_time", "--time 24:00:00.00",
                   "pendulix-sim: bad value for --time: 24:00:00.00; it must be HH:MM:SS.hh, from "
                   "00:00:00.00 to 23:59:59.99 (see --help)"},
        BadUseCase{"bad_alarm", "--alarm 12:00",
                   "pendulix-sim: bad value for --alarm: 12:00; it must be HH:MM:SS, from 00:00:00 "
                   "to 23:59:59 (see --help)"},
        BadUseCase{"bad_clock", "--dos-clock sometimes",
                   "pendulix-sim: bad value for --dos-clock: sometimes; it must be ticks or exact "
                   "(see --help)"},
        BadUseCase{"bad_screen", "--screen 80by25",
                   "pendulix-sim: bad value for --screen: 80by25; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        // No PC text mode has fewer than 40 or more than 132 columns, fewer than 12 or more
        // than 60 rows; the live line needs 40 columns.
        BadUseCase{"screen_narrower_than_a_pc_mode", "--screen 10x25 5",
                   "pendulix-sim: bad value for --screen: 10x25; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        BadUseCase{"screen_just_too_narrow", "--screen 39x25",
                   "pendulix-sim: bad value for --screen: 39x25; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        BadUseCase{"screen_wider_than_a_pc_mode", "--screen 133x25",
                   "pendulix-sim: bad value for --screen: 133x25; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        BadUseCase{"screen_lower_than_a_pc_mode", "--screen 80x11",
                   "pendulix-sim: bad value for --screen: 80x11; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        BadUseCase{"screen_taller_than_a_pc_mode", "--screen 80x61",
                   "pendulix-sim: bad value for --screen: 80x61; it must be WxH, 40 to 132 "
                   "columns by 12 to 60 rows (see --help)"},
        BadUseCase{
            "bad_set_back", "--set-back 3=25:00:00.00",
            "pendulix-sim: bad value for --set-back: 3=25:00:00.00; it must be S=HH:MM:SS.hh, S "
            "seconds from 0, the time from 00:00:00.00 to 23:59:59.99 (see --help)"},
        BadUseCase{
            "read_taking_no_time", "--read-us 0",
            "pendulix-sim: bad value for --read-us: 0; it must be 1 to 1000000000 (see --help)"},
        BadUseCase{"missing_value", "--alarm",
                   "pendulix-sim: bad value for --alarm: (missing); it must be HH:MM:SS, from "
                   "00:00:00 to 23:59:59 (see --help)"},
        BadUseCase{"empty_value", "--timer-hz ''",
                   "pendulix-sim: bad value for --timer-hz: (empty); it must be 0, or "
                   "1193182/65536 to 1193182 (see --help)"},
        BadUseCase{"unknown_option", "--fast 10",
                   "pendulix-sim: unknown option --fast (see --help)"},
        BadUseCase{"unknown_option_last", "--version",
                   "pendulix-sim: unknown option --version (see --help)"},
        BadUseCase{"command_tail_longer_than_dos_holds",
                   "-- "
                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                   "pendulix-sim: bad value for the command tail: 127 characters; it must be at "
                   "most 126 characters (see --help)"},
        // What no PC can do: the 8254 divides 1193182 Hz by 1 to 65536, the real-time
        // clock's periodic interrupt comes at most 8192 times a second.
        BadUseCase{"timer_faster_than_the_8254", "--timer-hz 1193183",
                   "pendulix-sim: bad value for --timer-hz: 1193183; it must be 0, or "
                   "1193182/65536 to 1193182 (see --help)"},
        BadUseCase{"timer_slower_than_the_8254", "--timer-hz 18.2",
                   "pendulix-sim: bad value for --timer-hz: 18.2; it must be 0, or 1193182/65536 "
                   "to 1193182 (see --help)"},
        BadUseCase{
            "rtc_faster_than_its_fastest_rate", "--rtc-hz 8192.5",
            "pendulix-sim: bad value for --rtc-hz: 8192.5; it must be 0 to 8192 (see --help)"},
        // Losing every period is no periodic interrupt: 1 is refused, as is a loss rarer
        // than the bound.
        BadUseCase{"rtc_losing_every_period", "--rtc-hz 1024 --rtc-lose 1",
                   "pendulix-sim: bad value for --rtc-lose: 1; it must be 0, or 2 to 65536 (see "
                   "--help)"},
        BadUseCase{"rtc_losing_too_rarely", "--rtc-hz 1024 --rtc-lose 65537",
                   "pendulix-sim: bad value for --rtc-lose: 65537; it must be 0, or 2 to 65536 "
                   "(see --help)"},
        BadUseCase{"read_shorter_than_a_microsecond", "--read-us 0.999",
                   "pendulix-sim: bad value for --read-us: 0.999; it must be 1 to 1000000000 (see "
                   "--help)"},
        BadUseCase{"read_longer_than_the_longest", "--timer-hz 0 --read-us 1000000000.001",
                   "pendulix-sim: bad value for --read-us: 1000000000.001; it must be 1 to "
                   "1000000000 (see --help)"},
        BadUseCase{"long_read_while_the_timer_runs", "--read-us 1000001",
                   "pendulix-sim: bad value for --read-us: 1000001; it must be 1 to 1000000 while "
                   "the timer or the clock runs (see --help)"},
        BadUseCase{"long_read_while_the_clock_runs", "--timer-hz 0 --rtc-hz 2 --read-us 1000001",
                   "pendulix-sim: bad value for --read-us: 1000001; it must be 1 to 1000000 while "
                   "the timer or the clock runs (see --help)"},
        BadUseCase{
            "no_timer_interrupt_per_tick", "--bios-every 0",
            "pendulix-sim: bad value for --bios-every: 0; it must be 1 to 65536 (see --help)"},
        BadUseCase{
            "more_than_a_divisor_of_interrupts_per_tick", "--timer-hz 1193182 --bios-every 65537",
            "pendulix-sim: bad value for --bios-every: 65537; it must be 1 to 65536 (see --help)"},
        BadUseCase{"less_than_a_bios_tick_a_second", "--bios-every 19",
                   "pendulix-sim: bad value for --bios-every: 19; it must be 1 to 65536, and at "
                   "most the timer's interrupts a second (see --help)"},
        // No timer and the DOS time from its ticks: the time never changes.
        BadUseCase{"clock_that_never_moves", "--timer-hz 0 10",
                   "pendulix-sim: the DOS time stands still at 12:00:00.05 and would never change; "
                   "stopped after 0 simulated seconds (see --help)"}),
    [](const testing::TestParamInfo<BadUseCase>& info) { return info.param.name; });

TEST_F(ToolTest, HelpPrintsTheUsageWithTheBounds) {
    const ToolRun run = run_tool("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: pendulix-sim [options] [--] [duration] [Blanked]\n", 0), 0u);
    for (const char* bound : {"1193182/65536 to 1193182", "0 (off, the default) to 8192",
                              "65536, and at least one BIOS tick a second", "1 to 1000000, or"})
        EXPECT_NE(run.out.find(bound), std::string::npos) << bound;
}

// The slowest and fastest machines the tool takes run to their report.
class ToolExtremeMachine : public ToolTest, public testing::WithParamInterface<const char*> {};

TEST_P(ToolExtremeMachine, RunsFiveSecondsToTheReport) {
    const ToolRun run = run_tool(std::string(GetParam()) + " 5 blank");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // 15 rows, or 16 where a count's rate is too wide for its line and wraps.
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[7].rfind("Pendulix: There were ", 0), 0u) << lines[7];
}

INSTANTIATE_TEST_SUITE_P(Bounds, ToolExtremeMachine,
                         testing::Values("--timer-hz 1193182 --bios-every 65536 --rtc-hz 8192 "
                                         "--read-us 1",
                                         "--timer-hz 1193182 --rtc-hz 8192 --read-us 1000000",
                                         "--timer-hz 65536 --bios-every 65536 --read-us 1",
                                         "--timer-hz 1193182/65536 --bios-every 18 --read-us 1",
                                         "--timer-hz 0 --dos-clock exact --read-us 1000000000"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return row_name(info, info.param);
                         });

// The BIOS count never holds a whole day's ticks (1800B0h): a DOS time in the day's last
// tick is held as that tick, and the next timer tick is midnight, counted like any other.
struct DayEndCase {
    const char* name;
    const char* arguments;
    const char* dos_ticks_line;
    const char* timer_line;
};

class ToolDayEnd : public ToolTest, public testing::WithParamInterface<DayEndCase> {};

TEST_P(ToolDayEnd, CountsTheMidnightTickOnce) {
    const ToolRun run = run_tool(GetParam().arguments);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[10], GetParam().dos_ticks_line);
    EXPECT_EQ(lines[11], GetParam().timer_line);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ToolDayEnd,
    testing::Values(
        DayEndCase{"start_in_the_last_hundredth", "--time 23:59:59.99 --dos-clock exact 5",
                   "Pendulix: There were 91 DOS ticks counted,   18.200 per second.",
                   "Pendulix: There were 91 8254 System Timer ticks (Int 8),  18.200 per second."},
        DayEndCase{"start_in_the_last_tick", "--time 23:59:59.94 --dos-clock exact 5",
                   "Pendulix: There were 91 DOS ticks counted,   18.200 per second.",
                   "Pendulix: There were 91 8254 System Timer ticks (Int 8),  18.200 per second."}),
    [](const testing::TestParamInfo<DayEndCase>& info) { return info.param.name; });

// The screen ends with its last row that holds text, as scripts/run prints a PC's: no
// line for the empty rows below it, however many rows the screen has.
struct ScreenEndCase {
    const char* name;
    const char* arguments;
    size_t lines;
    const char* last_line;
};

void PrintTo(const ScreenEndCase& c, std::ostream* out) {
    *out << "pendulix-sim " << c.arguments;
}

class ToolScreenEnd : public ToolTest, public testing::WithParamInterface<ScreenEndCase> {};

TEST_P(ToolScreenEnd, PrintsNoEmptyRowsBelowTheLastText) {
    const ToolRun run = run_tool(GetParam().arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), GetParam().lines);
    EXPECT_EQ(lines.back(), GetParam().last_line);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ToolScreenEnd,
    testing::Values(
        ScreenEndCase{"report_on_25_rows", "5 blank", 15,
                      "Pendulix: There were 0 CMOS RTC interrupts (Int 70h),    0.000 per second."},
        ScreenEndCase{"report_on_50_rows", "--screen 80x50 5 blank", 15,
                      "Pendulix: There were 0 CMOS RTC interrupts (Int 70h),    0.000 per second."},
        // At 40 columns the report scrolls up to the bottom row; the row the cursor is
        // left on stays empty and is dropped.
        ScreenEndCase{"scrolled_report_on_40_columns", "--screen 40x25 5", 24, "per second."},
        ScreenEndCase{"run_time_error", "3000000000", 4, "Hit any key to return to system"}),
    [](const testing::TestParamInfo<ScreenEndCase>& info) { return info.param.name; });

TEST_F(ToolTest, PrintsTheFinalScreenOfABlankedRun) {
    const ToolRun run = run_tool("10 blank");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[4], "Pendulix: Difference of successive unique DOS clock reads (over 10 "
                        "seconds):");
    EXPECT_EQ(lines[5], "          ** Difference display blanked **");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Pendulix: There were 182 values over 10 seconds,  18.200 per second.");
    EXPECT_EQ(lines[8], "          The average increment over this period was 0.05495 second.");
    EXPECT_EQ(lines[11],
              "Pendulix: There were 182 8254 System Timer ticks (Int 8),  18.200 per second.");
}

TEST_F(ToolTest, RedirectedPrintsTheOutputBytes) {
    const ToolRun run = run_tool("--redirect -- 10 blank");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("(over 10 seconds):\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("** Difference display blanked **Pendulix: There were 182 values"),
              std::string::npos);
}

TEST_F(ToolTest, ReportsARunTimeErrorAsDosDoesAndExitsWithZero) {
    const ToolRun run = run_tool("3000000000");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Overflow in module PENDULIX at address 1000:0100");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Hit any key to return to system");
}

TEST_F(ToolTest, ALongRunIsJumpedThrough) {
    const ToolRun run =
        run_tool("--timer-hz 0 --dos-clock exact --read-us 1000000000 2147483647 blank");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 8u);
    // One read every 1000 s: 2,147,484 values, the last one at or past the end. (The
    // ten-digit duration pushes "seconds):" onto row 6, the report still starts on row 8.)
    EXPECT_EQ(lines[7],
              "Pendulix: There were 2147484 values over 2147483647 seconds,   0.001 per second.");
}

} // namespace
