// Ctrl-C and Ctrl-Break pressed during a run, whatever standard output is: a device (PRN,
// AUX, NUL), a file or the console, on FreeDOS and on MS-DOS 4.00. FreeDOS checks for a
// break on writes to a device; nothing may end the run, and every vector, the cursor and
// the break setting come back as they were.

#include "pc_cases.h"
#include "pc_run.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

namespace {

constexpr double ticks_per_second = 18.2065;
constexpr int seconds = 6;

struct BreakCase {
    const char* name;
    const char* redirection; // as typed after the driver's command line
    const char* key;         // QEMU's name
    NotOn not_on = {no_keys_in_bochs};
};

void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.key << " with output \"" << c.redirection << "\"";
}

class BreakKeys : public PcCaseTest<BreakCase> {};

TEST_P(BreakKeys, DoNotEndARun) {
    const auto& [emulator, c] = GetParam();
    PcRequest request{emulator, "", "", 60};
    request.command_line = std::string("TESTDRV X: 6") + c.redirection;
    request.keys = {{2.0, c.key}};
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.before.break_checking, 1);
    EXPECT_GE(result.child_ticks, static_cast<long>(seconds * ticks_per_second) - 1);
}

// With nothing on LPT1 or COM1, MS-DOS waits out the BIOS time-outs on every write to PRN
// or AUX; a break into those it shows as into NUL, which it checks the same way.
constexpr const char* slow_device_on_msdos =
    "MS-DOS waits out the BIOS printer and serial time-outs with nothing attached; the "
    "break into NUL shows its break checking on a device";

const BreakCase break_cases[] = {
    {"CtrlCIntoPrn", " > PRN", "ctrl-c", {no_keys_in_bochs, slow_device_on_msdos}},
    {"CtrlBreakIntoPrn", " > PRN", "ctrl-pause", {no_keys_in_bochs, slow_device_on_msdos}},
    {"CtrlCIntoAux", " > AUX", "ctrl-c", {no_keys_in_bochs, slow_device_on_msdos}},
    {"CtrlBreakIntoAux", " > AUX", "ctrl-pause", {no_keys_in_bochs, slow_device_on_msdos}},
    {"CtrlCIntoNul", " > NUL", "ctrl-c"},
    {"CtrlBreakIntoNul", " > NUL", "ctrl-pause"},
    {"CtrlCIntoAFile", " > OUT.TXT", "ctrl-c"},
    {"CtrlBreakIntoAFile", " > OUT.TXT", "ctrl-pause"},
    {"CtrlCOnTheConsole", "", "ctrl-c"},
    {"CtrlBreakOnTheConsole", "", "ctrl-pause"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, BreakKeys, on_each_booted_pc(break_cases),
                         pc_case_name<BreakCase>);

} // namespace
