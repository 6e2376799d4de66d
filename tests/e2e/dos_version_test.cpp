// The DOS version check of the start-up code, on the one PC whose DOS reports the version
// it is told to: DOSBox 0.74, whose VER SET sets what function 30h answers. DOS 2.0 runs
// the program; 1.25 gets its one line and no run. PENDULIX.COM runs straight from the
// batch file, its output redirected: the test driver, built on the same start-up code,
// would itself refuse DOS 1.25.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VersionCase {
    const char* name;
    const char* version;  // VER SET's words: major and minor
    const char* reported; // what VER then says
    bool runs;            // or writes only the line below
};

const char too_old_output[] = "Pendulix needs DOS 2.0 or later.\r\n";

const VersionCase version_cases[] = {
    {.name = "Two", .version = "2 0", .reported = "Reported DOS version 2.00.", .runs = true},
    {.name = "OneTwentyFive",
     .version = "1 25",
     .reported = "Reported DOS version 1.25.",
     .runs = false},
};

class DosVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(DosVersion, TwoOrLaterRunsAndOlderGetsOneLine) {
    const VersionCase& c = GetParam();
    PcRequest request{.pc = Pc::dosbox, .time_limit_seconds = 40, .command_line = "CALL RUNCASE"};
    request.files["RUNCASE.BAT"] = std::string("@ECHO OFF\r\nVER SET ") + c.version +
                                   "\r\nVER > VER.TXT\r\nPENDULIX 5 BLANK > OUT.TXT\r\n";
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time) << describe(outcome);
    const auto version = outcome.files.find("VER.TXT");
    const auto output = outcome.files.find("OUT.TXT");
    ASSERT_NE(version, outcome.files.end()) << describe(outcome);
    ASSERT_NE(output, outcome.files.end()) << describe(outcome);
    EXPECT_NE(version->second.find(c.reported), std::string::npos) << version->second;
    if (c.runs) {
        EXPECT_TRUE(find_count_line(output->second, values_line(5))) << output->second;
    } else {
        EXPECT_EQ(output->second, too_old_output);
    }
}

INSTANTIATE_TEST_SUITE_P(DOSBox, DosVersion, testing::ValuesIn(version_cases),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
