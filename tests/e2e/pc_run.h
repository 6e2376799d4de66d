#pragma once
// One run of PENDULIX.COM under the test driver, in DOSBox 0.74, in DOSBox-X, on FreeDOS
// or MS-DOS 4.00 under QEMU, or on FreeDOS in Bochs, in a folder of its own, so that runs
// can go on in parallel.

#include "driver_command.h"
#include "tools/driver_result/driver_result.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The implementations of the PC that the end-to-end cases run on: Debian's DOSBox 0.74;
// DOSBox-X compiled to WebAssembly, run by Node.js through pcs/dosbox-x/run-dos.js; the
// FreeDOS kernel and shell on QEMU's PC (SeaBIOS, 8254, 8259, MC146818), and MS-DOS
// 4.00's on the same PC, both run through pcs/qemu/run-qemu under icount, so that their
// counts repeat exactly; and the FreeDOS kernel and shell in Bochs with its own BIOS
// (rombios), VGA BIOS, 8254 and CMOS clock, run through pcs/bochs/run-bochs with its
// clocks following the instructions, so that its counts repeat exactly too; and the
// FreeDOS kernel and shell in v86, run by Node.js through pcs/v86/run-v86, with its own
// CPU, 8254, 8259 and RTC and SeaBIOS, its clocks from the instruction count, so that its
// counts repeat exactly as well. The shell side's table of the same PCs is
// scripts/lib/pcs.sh.
enum class Pc { dosbox, dosbox_x, freedos, msdos, bochs, v86 };
inline constexpr Pc all_pcs[] = {Pc::dosbox, Pc::dosbox_x, Pc::freedos,
                                 Pc::msdos,  Pc::bochs,    Pc::v86};

// A name for test names and messages: "DOSBox", "DOSBoxX", "FreeDOS", "MSDOS", "Bochs" or
// "V86".
const char* pc_name(Pc emulator);

// What keeps a PC from running here: the boot floppy that FreeDOS (also in Bochs) and
// MS-DOS need, which the QEMU runner finds and checks (pcs/qemu/run-qemu
// [--dos msdos] --check). `what` is empty when the PC can run, otherwise the runner's one
// line saying what is wrong and what to do. `may_skip`: only a floppy the user named
// (PENDULIX_FREEDOS_FLOPPY, PENDULIX_MSDOS_FLOPPY) is missing, so the case may be skipped;
// otherwise the repository's own floppy is missing or damaged, or the check could not
// run, and the case fails.
struct PcMissing {
    std::string what;
    bool may_skip = false;
};
PcMissing pc_missing(Pc emulator);

// The row of `emulator` in the harness's table of PCs, in the form scripts/lib/pcs.sh
// gives its own: "name|harness|runner|floppy" (its name in scripts/run --on, its name in
// test names, its runner's path in the repository, the DOS of the floppy it boots or
// nothing), so that a test holds the two tables to each other.
std::string pc_table_row(Pc emulator);

// The PCs that boot a copy of a DOS floppy (rather than taking the run's folder as their
// drive), from the table of PCs, in the order of `all_pcs`.
std::vector<Pc> booted_pcs();

// The emulated speeds of the MS-DOS and Bochs runs, the least at which each of their cases
// shows what it is about: their runs are most of what these two PCs add to the suite's
// time. MS-DOS: 2^10 ns per instruction, about a million instructions a second, where
// SeaBIOS's video BIOS loses no 1024 Hz interrupt while the live line is written. Bochs:
// 4 million a second, where its own VGA BIOS loses none either (at a million, where the
// slow-machine case runs it, about 0.2%).
constexpr int msdos_icount_shift = 10;
constexpr long bochs_instructions_per_second = 4000000;

// The emulated speeds of v86 and what its RTC makes of them. v86 looks at its timers only
// between slices of about 100,003 instructions of its CPU, and its RTC raises at most one
// periodic interrupt at a look, and only once its clock, Date.now() in whole milliseconds,
// has passed the period's end: so at most one a slice and at most 1,000 a second, whatever
// rate the RTC is set to. At 110 million instructions a second, the runner's default, the
// slices are shorter than a millisecond and the RTC raises its 1,000 a second (measured:
// 4,998 in a 5-second run, at 1,024 and at 8,192 a second); at 20 million, about 200 (999).
// The cases run at 20 million a second, and expect about 200 a second where the RTC is on:
// a 5-second run takes under 2 real seconds there, against about 6.5 at the faster rate.
constexpr long v86_instructions_per_second = 20000000;
constexpr long v86_rtc_instructions_per_second = 110000000;
constexpr long v86_rtc_most_per_second = 1000;
constexpr long v86_instructions_per_slice = 100003;

// A key pressed in the guest: QEMU's name for it ("ctrl-c", "ctrl-pause" for Ctrl-Break),
// `at_seconds` after the command line starts.
struct KeyPress {
    double at_seconds;
    std::string key;
};

// The floppy taken out of its drive during a run and put back in, at times after the
// command line starts.
struct FloppyOut {
    double out_seconds;
    double back_seconds;
};

// A DOSBox-X run whose emulator crashed inside its own code is made again this often, by
// the runner (pcs/dosbox-x/run-dos.js --reruns; the harness asks it for this many, or for
// a request's own `reruns_after_emulator_crash`).
constexpr int default_reruns_after_emulator_crash = 3;

// One run, by named fields (designated initializers, in this order):
//   run_on_pc({.pc = Pc::freedos, .driver = {.fill_screen = true}, .child_tail = " 8",
//              .time_limit_seconds = 60})
struct PcRequest {
    Pc pc = Pc::dosbox;
    // What the test driver does around the child.
    DriverSettings driver = {};
    // The child's command tail exactly as it is to receive it, leading blank included.
    std::string child_tail = {};
    // Real seconds after which the emulator is stopped.
    int time_limit_seconds = 30;
    // When not empty, the command line typed at the DOS prompt instead of the driver's
    // own (`driver_command(driver, child_tail)`): a batch file, or the driver with a
    // redirection.
    std::string command_line = {};
    // Files put on the DOS drive beside the programs, by their DOS name.
    std::map<std::string, std::string> files = {};
    // FreeDOS and MS-DOS only (QEMU's monitor presses them): keys pressed during the run
    // (the guest then runs no faster than real time, and the run does not repeat exactly).
    std::vector<KeyPress> keys = {};
    // FreeDOS, MS-DOS, Bochs and v86: the time of day "HH:MM:SS" that the real-time clock
    // starts at (empty: 12:00:00), a few seconds after which DOS starts.
    std::string start_time = {};
    // FreeDOS only: the emulated speed as QEMU's icount shift, 2^S ns an instruction (8:
    // about 3.9 million instructions a second; 10: about 1 million).
    int freedos_shift = 8;
    // MS-DOS only: the emulated speed as QEMU's icount shift, as `freedos_shift`.
    int msdos_shift = msdos_icount_shift;
    // Bochs only: the emulated instructions a second (at least 1,000,000).
    long bochs_ips = bochs_instructions_per_second;
    // v86 only: the emulated instructions a second (at least 1,000,000), or with
    // `v86_real_time` the host's clock, as v86 runs for its users (the run does not repeat).
    long v86_ips = v86_instructions_per_second;
    bool v86_real_time = false;
    // DOSBox-X only: the processor it emulates, as its cputype setting ("8086", "286");
    // empty for its default, an 80386 or later.
    std::string processor = {};
    // DOSBox-X only: how often a run is made again when the emulator crashed inside its own
    // code (and only then). The crash also strikes on the 80386 now and then under heavy
    // host load, never twice in a row (tests/e2e/emulator_notes.md). A case that sets more
    // than these three reruns says why.
    int reruns_after_emulator_crash = default_reruns_after_emulator_crash;
    // FreeDOS and MS-DOS only: the bytes left free on the floppy once the run's files are
    // on it, a whole number of the floppy's clusters (FreeDOS's 1,024 bytes, MS-DOS's
    // 512); empty: as the copy leaves them. The driver still finds room for its result:
    // a RESULT.TXT put on the floppy beforehand holds it, which the driver cuts to nothing
    // when it writes its result after the child.
    std::optional<int> floppy_free_bytes = std::nullopt;
    // FreeDOS and MS-DOS only (QEMU's monitor takes it out): the floppy out of its drive
    // for a while; the guest then runs no faster than real time, as with keys.
    std::optional<FloppyOut> floppy_out = std::nullopt;
};

struct PcOutcome {
    bool finished_in_time = false;
    // Empty when the emulator ended without a complete result file.
    std::optional<DriverResult> result;
    // The bytes the child wrote to its redirected standard output (`redirect_output`).
    std::string child_output;
    // Every other file the run left on the DOS drive, by its DOS name (RESULT.TXT too).
    std::map<std::string, std::string> files;
    // What the emulator (or its runner) printed, for the failure message of a test.
    std::string emulator_log;
    // How often the run had to be made again because DOSBox-X crashed inside its own
    // code; each time the test shows it (see `run_on_pc`).
    int reruns = 0;
};

// Makes a fresh folder, copies `program` (as PENDULIX.COM; the build's when empty),
// TESTDRV.COM and the request's files into it, runs the requested emulator headless (no
// window, no sound, HOME pointed at the folder; a fixed 3000 cycles on the DOSBoxes,
// the request's speed on the others: by default icount shift 8 on FreeDOS and the speeds
// of `msdos_icount_shift` and `bochs_instructions_per_second` on the other two), collects
// the files the run wrote and removes the folder again.
//
// A DOSBox-X run whose emulator crashed inside its own code (a WebAssembly runtime error)
// is made again by its runner, up to `reruns_after_emulator_crash` times, the only retry
// there is; for each rerun the runner names, the test records a property ("rerun",
// "rerun-2", ...) and prints one line, and the runner's log (the crashed runs' output
// too) is kept under the build's rerun-logs folder.
PcOutcome run_on_pc(const PcRequest& request, const std::string& program = {});

// A short account of an outcome for failure messages: how the emulator ended and its log.
std::string describe(const PcOutcome& outcome);
