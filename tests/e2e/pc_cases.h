#pragma once
// Every end-to-end case runs once on each emulator, from the same table: the test's
// parameter is the emulator and one row of the table.

#include "pc_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

template <typename Case> using OnPc = std::tuple<Pc, Case>;

// Every PC, for a test whose only parameter is the PC.
inline auto each_pc() {
    return testing::ValuesIn(all_pcs);
}

// A PC that a row of a table does not run on, and why: the PC cannot show the case, or
// the case shows nothing there that the other PCs do not, its BIOS, kernel and clock being
// theirs, and the suite's time goes to what they show first. The test says the reason
// when it skips the row.
struct NotOnPc {
    Pc pc;
    const char* reason;
};
// The PCs a row does not run on (empty: it runs on every PC).
using NotOn = std::vector<NotOnPc>;

// The reasons that many rows share.
// MS-DOS runs on the very PC of FreeDOS (QEMU, SeaBIOS): a case about the BIOS, the
// screen or the clock chips shows the same there.
inline constexpr const char* same_pc_as_freedos =
    "MS-DOS runs on FreeDOS's PC (QEMU, SeaBIOS), where FreeDOS shows this case";
// Bochs boots the FreeDOS floppy: a case about the kernel or the shell shows the same.
inline constexpr const char* same_kernel_as_freedos =
    "Bochs runs FreeDOS's kernel and shell, which FreeDOS on QEMU shows this case with";
// Keys are pressed through QEMU's monitor; Bochs has no such way in from outside.
inline constexpr const char* no_keys_in_bochs =
    "Bochs runs headless with no way to press a key in the guest from outside";
// v86 boots the FreeDOS floppy too.
inline constexpr const char* v86_runs_freedos_kernel =
    "v86 runs FreeDOS's kernel and shell, which FreeDOS on QEMU shows this case with";
// v86's runner presses no keys in the guest (QEMU's monitor does on FreeDOS and MS-DOS).
inline constexpr const char* no_keys_in_v86 =
    "the v86 runner has no way to press a key in the guest at a set moment";
// v86's 8254 sped up to about 1,000 interrupts a second: the Bios row with everything on
// holds what it raises, and the rows that repeat it cost v86 most of its cases' time (the
// interrupts end its CPU's slices early).
inline constexpr const char* v86_fast_timer_in_the_bios_row =
    "v86's sped-up 8254 is held by the Bios row FastTimerWithAlarmAndPeriodic";
// v86 runs SeaBIOS's VGA BIOS (vgabios-stdvga), which QEMU's PC runs too.
inline constexpr const char* v86_has_qemus_vga_bios =
    "v86 runs SeaBIOS's VGA BIOS, as FreeDOS's PC on QEMU does, where FreeDOS shows this case";
// What the program makes of its command tail is its own code, the same on every PC.
inline constexpr const char* tail_is_the_programs_own =
    "the command tail is read by the program itself, alike on every PC; the other PCs show it";

// The periodic interrupts a second that a PC's RTC raises when set to `asked` a second at
// the PC's usual speed: all of them, but on v86 at most one a slice of its CPU and at most
// 1,000 a second (see `v86_rtc_instructions_per_second`); at the 20 million instructions a
// second of its cases, about 200.
inline double periodic_interrupts_a_second(Pc emulator, double asked = 1024,
                                           long v86_ips = v86_instructions_per_second) {
    if (emulator != Pc::v86) {
        return asked;
    }
    return std::min(
        {asked, double(v86_rtc_most_per_second), double(v86_ips) / v86_instructions_per_slice});
}

// The reason `row` does not run on `emulator`, or nullptr.
inline const char* reason_not_on(Pc emulator, const NotOn& row) {
    for (const NotOnPc& entry : row) {
        if (entry.pc == emulator) {
            return entry.reason;
        }
    }
    return nullptr;
}

inline std::string pc_test_name(const testing::TestParamInfo<Pc>& info) {
    return pc_name(info.param);
}

// The emulators crossed with every row of `cases`.
template <typename Case, size_t count> auto on_each_pc(const Case (&cases)[count]) {
    return testing::Combine(each_pc(), testing::ValuesIn(cases));
}

// The PCs that boot a DOS floppy, the only ones that can press keys or start their clock
// at a chosen time (DOSBox 0.74 ignores Ctrl-C and Ctrl-Break, and its BIOS never wraps
// its tick count at midnight), crossed with every row of `cases`.
template <typename Case, size_t count> auto on_each_booted_pc(const Case (&cases)[count]) {
    return testing::Combine(testing::ValuesIn(booted_pcs()), testing::ValuesIn(cases));
}

// A test name such as "DOSBoxX_Empty" from the emulator and the row's name.
template <typename Case> std::string pc_case_name(const testing::TestParamInfo<OnPc<Case>>& info) {
    return std::string(pc_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// The parameter of a test as "<emulator>, <row>", for failure messages.
template <typename Case> void PrintTo(const OnPc<Case>& param, std::ostream* out) {
    *out << pc_name(std::get<0>(param)) << ", ";
    PrintTo(std::get<1>(param), out);
}

// A case on an emulator that cannot run here says so in one line: skipped where only a
// boot floppy the user named is missing, except under CI (CI=true), so that no case passes
// there unrun; failed where the repository's own floppy is missing or damaged.
inline void require_pc(Pc emulator) {
    const PcMissing missing = pc_missing(emulator);
    if (missing.what.empty()) {
        return;
    }
    const char* ci = std::getenv("CI");
    if (!missing.may_skip || (ci != nullptr && std::strcmp(ci, "true") == 0)) {
        FAIL() << missing.what;
    }
    GTEST_SKIP() << missing.what;
}

// The fixtures of the end-to-end tests: the emulator alone, or the emulator and a row.
class PcTest : public testing::TestWithParam<Pc> {
  protected:
    void SetUp() override { require_pc(GetParam()); }
};

// A row that does not run on the PC (its `not_on` field gives the reason) is skipped with
// that reason.
template <typename Case> class PcCaseTest : public testing::TestWithParam<OnPc<Case>> {
  protected:
    void SetUp() override {
        const auto& [emulator, row] = this->GetParam();
        if (const char* reason = reason_not_on(emulator, row.not_on)) {
            GTEST_SKIP() << "not on " << pc_name(emulator) << ": " << reason;
        }
        require_pc(emulator);
    }
};
