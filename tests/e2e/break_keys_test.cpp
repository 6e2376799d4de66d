// Ctrl-C and Ctrl-Break pressed during a run, whatever standard output is: a device (PRN,
// AUX, NUL), a file or the console, on FreeDOS and on MS-DOS 4.00. FreeDOS checks for a
// break on writes to a device; nothing may end the run, and every vector, the cursor and
// the break setting come back as they were.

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
    NotOn not_on = {{Pc::bochs, no_keys_in_bochs}, {Pc::v86, no_keys_in_v86}};
};

void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.key << " with output \"" << c.redirection << "\"";
}

class BreakKeys : public PcCaseTest<BreakCase> {};

TEST_P(BreakKeys, DoNotEndARun) {
    const auto& [emulator, c] = GetParam();
    const PcOutcome outcome = run_on_pc(
        {.pc = emulator,
         .time_limit_seconds = 60,
         .command_line = driver_command({.break_checking_on = true}, " 6") + c.redirection,
         .keys = {{2.0, c.key}}});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    EXPECT_EQ(result.before.break_checking, 1);
    EXPECT_GE(result.child_ticks, bios_ticks_in(seconds) - 1);
}

// QEMU's PC here has no serial port: MS-DOS 4.00 never got past the first write to AUX
// then (a run waited out a 120-second limit), where FreeDOS goes on.
constexpr const char* no_serial_port_for_msdos =
    "with no serial port MS-DOS 4.00 does not get past the first write to AUX";

// The keys-and-clock test presses both keys on MS-DOS's console in one run.
constexpr const char* console_in_the_keys_test =
    "the keys-and-clock test presses Ctrl-Break and Ctrl-C on MS-DOS's console in one run";

// Ctrl-Break reaches DOS's break check as a Ctrl-C the BIOS puts in the keyboard buffer,
// and the BIOS is FreeDOS's PC's: on MS-DOS one key per output, in turn, shows its check.
constexpr const char* one_key_per_output_on_msdos =
    "on MS-DOS one key per output shows its break check: Ctrl-Break comes to it as the "
    "Ctrl-C that FreeDOS's PC's BIOS puts in the keyboard buffer";

const BreakCase break_cases[] = {
    {"CtrlCIntoPrn", " > PRN", "ctrl-c"},
    {"CtrlBreakIntoPrn",
     " > PRN",
     "ctrl-pause",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, one_key_per_output_on_msdos}}},
    {"CtrlCIntoAux",
     " > AUX",
     "ctrl-c",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, no_serial_port_for_msdos}}},
    {"CtrlBreakIntoAux",
     " > AUX",
     "ctrl-pause",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, no_serial_port_for_msdos}}},
    {"CtrlCIntoNul",
     " > NUL",
     "ctrl-c",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, one_key_per_output_on_msdos}}},
    {"CtrlBreakIntoNul", " > NUL", "ctrl-pause"},
    {"CtrlCIntoAFile", " > OUT.TXT", "ctrl-c"},
    {"CtrlBreakIntoAFile",
     " > OUT.TXT",
     "ctrl-pause",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, one_key_per_output_on_msdos}}},
    {"CtrlCOnTheConsole",
     "",
     "ctrl-c",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, console_in_the_keys_test}}},
    {"CtrlBreakOnTheConsole",
     "",
     "ctrl-pause",
     {{Pc::bochs, no_keys_in_bochs},
      {Pc::v86, no_keys_in_v86},
      {Pc::msdos, console_in_the_keys_test}}},
};

INSTANTIATE_TEST_SUITE_P(Outputs, BreakKeys, on_each_booted_pc(break_cases),
                         pc_case_name<BreakCase>);

} // namespace
