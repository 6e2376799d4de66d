// The pendulix-sim tool as a user runs it: its exit status, what it prints on standard
// output (the final screen, or the redirected bytes) and its one-line complaints.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
        BadUseCase{"bad_rate", "--timer-hz abc 10", "pendulix-sim: bad value for --timer-hz: abc"},
        BadUseCase{"bad_time", "--time 24:00:00.00",
                   "pendulix-sim: bad value for --time: "
                   "24:00:00.00"},
        BadUseCase{"bad_clock", "--dos-clock sometimes",
                   "pendulix-sim: bad value for --dos-clock: sometimes"},
        BadUseCase{"bad_screen", "--screen 80by25", "pendulix-sim: bad value for --screen: 80by25"},
        BadUseCase{"read_taking_no_time", "--read-us 0",
                   "pendulix-sim: bad value for --read-us: 0"},
        BadUseCase{"missing_value", "--alarm", "pendulix-sim: bad value for --alarm: (missing)"},
        BadUseCase{"unknown_option", "--fast 10", "pendulix-sim: unknown option --fast"},
        // No timer and the DOS time from its ticks: the time never changes.
        BadUseCase{"clock_that_never_moves", "--timer-hz 0 10",
                   "pendulix-sim: the DOS time stands still at 12:00:00.05 and would never "
                   "change; stopped after 0 simulated seconds"}),
    [](const testing::TestParamInfo<BadUseCase>& info) { return info.param.name; });

TEST_F(ToolTest, PrintsTheFinalScreenOfABlankedRun) {
    const ToolRun run = run_tool("10 blank");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[4], "Pendulix: Difference of successive unique DOS clock reads (over 10 "
                        "seconds):");
    EXPECT_EQ(lines[5], "          ** Difference display blanked **");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Pendulix: There were 182 values over 10 seconds,  18.200 per second.");
    EXPECT_EQ(lines[8], "          The average increment over this period was 0.05495 second.");
    EXPECT_EQ(lines[11],
              "Pendulix: There were 182 8254 System Timer ticks (Int 8),  18.200 per second.");
    EXPECT_EQ(lines[15], "");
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
    ASSERT_EQ(lines.size(), 25u);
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
