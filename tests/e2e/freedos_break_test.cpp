// Ctrl-C and Ctrl-Break pressed during a run on FreeDOS, whatever standard output is: a
// device (PRN, AUX, NUL), a file or the console. FreeDOS checks for a break on writes to
// a device; nothing may end the run, and every vector, the cursor and the break setting
// come back as they were.

#include "pc_cases.h"
#include "pc_run.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

namespace {

constexpr int seconds = 6;

struct BreakCase {
    const char* name;
    const char* redirection; // as typed after the driver's command line
    const char* key;         // QEMU's name
};

void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.key << " with output \"" << c.redirection << "\"";
}

class FreeDOSBreak : public testing::TestWithParam<BreakCase> {
  protected:
    void SetUp() override { require_pc(Pc::freedos); }
};

TEST_P(FreeDOSBreak, DoesNotEndARun) {
    const BreakCase& c = GetParam();
    const PcOutcome outcome = run_on_pc(
        {.pc = Pc::freedos,
         .time_limit_seconds = 60,
         .command_line = driver_command({.break_checking_on = true}, " 6") + c.redirection,
         .keys = {{2.0, c.key}}});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.before.break_checking, 1);
    EXPECT_GE(result.child_ticks, bios_ticks_in(seconds) - 1);
}

const BreakCase break_cases[] = {
    {"CtrlCIntoPrn", " > PRN", "ctrl-c"},       {"CtrlBreakIntoPrn", " > PRN", "ctrl-pause"},
    {"CtrlCIntoAux", " > AUX", "ctrl-c"},       {"CtrlBreakIntoAux", " > AUX", "ctrl-pause"},
    {"CtrlCIntoNul", " > NUL", "ctrl-c"},       {"CtrlBreakIntoNul", " > NUL", "ctrl-pause"},
    {"CtrlCIntoAFile", " > OUT.TXT", "ctrl-c"}, {"CtrlBreakIntoAFile", " > OUT.TXT", "ctrl-pause"},
    {"CtrlCOnTheConsole", "", "ctrl-c"},        {"CtrlBreakOnTheConsole", "", "ctrl-pause"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, FreeDOSBreak, testing::ValuesIn(break_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
