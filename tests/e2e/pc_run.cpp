#include "pc_run.h"
#include "host_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One PC of the harness: its name in test names and messages, its name in scripts/run
// --on and scripts/lib/pcs.sh (the shell side's table of PCs, which holds the same rows:
// see `pc_table_row`), its runner (a path in the repository), the DOS whose boot floppy it
// boots a copy of (nullptr: it takes the run's folder as its drive), and the command line
// of its runner for one run, which stops the emulator itself at the request's time limit
// and still copies back what was written by then. A PC is added with one such row, its
// runner, its entry in `Pc` and its row in scripts/lib/pcs.sh.
struct PcRunner {
    Pc pc;
    const char* name;
    const char* shell_name;
    const char* runner;
    const char* floppy;
    std::vector<std::string> (*command)(const PcRunner& row, const fs::path& drive,
                                        const std::string& command_line, const PcRequest& request);
};

std::string runner_path(const PcRunner& row) {
    return std::string(SOURCE_DIR_PATH) + "/" + row.runner;
}

// The command line of the DOSBox 0.74 runner, which stops DOSBox itself at the time limit.
std::vector<std::string> dosbox_command(const PcRunner& row, const fs::path& drive,
                                        const std::string& command_line, const PcRequest& request) {
    return {runner_path(row),
            "--dir",
            drive.string(),
            "--cycles",
            "3000",
            "--timeout",
            std::to_string(request.time_limit_seconds),
            "--",
            command_line};
}

// The command line of the WebAssembly DOSBox-X runner. It stops the emulator itself at
// `time_limit` and still copies back what was written by then; a run whose emulator
// crashed inside its own code it makes again itself (`reruns_after_emulator_crash`).
std::vector<std::string> dosbox_x_command(const PcRunner& row, const fs::path& drive,
                                          const std::string& command_line,
                                          const PcRequest& request) {
    std::vector<std::string> words = {
        NODE_PATH,      runner_path(row),
        "--emulator",   "dosbox-x",
        "--dir",        drive.string(),
        "--cycles",     "3000",
        "--timeout",    std::to_string(request.time_limit_seconds),
        "--conf-extra", (drive / "dosbox.conf").string(),
        "--reruns",     std::to_string(request.reruns_after_emulator_crash),
        "--verbose",    "--",
        command_line};
    return words;
}

// What the QEMU runner finds wrong with the boot floppy of `dos` ("freedos" or "msdos"),
// whose place only the runner knows; `what` is empty when it is there and sound. The
// runner's check ends with status 1 when a floppy the user named is not there.
PcMissing floppy_missing(const std::string& dos) {
    const std::string qemu_runner = std::string(SOURCE_DIR_PATH) + "/pcs/qemu/run-qemu";
    FILE* check = popen((qemu_runner + " --dos " + dos + " --check 2>&1").c_str(), "r");
    if (check == nullptr) {
        return {.what = "cannot run " + qemu_runner};
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, check) != nullptr) {
        output += buffer;
    }
    const int status = pclose(check);
    if (status == 0) {
        return {};
    }
    output.erase(output.find_last_not_of('\n') + 1);
    const bool user_named_missing = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    return {.what = output.empty() ? "the QEMU runner's check failed" : output,
            .may_skip = user_named_missing};
}

// The command line of the QEMU runner, for FreeDOS and MS-DOS. Like the DOSBox-X runner it
// stops QEMU itself at `time_limit` and still copies back what was written by then.
std::vector<std::string> qemu_command(const PcRunner& row, const fs::path& drive,
                                      const std::string& command_line, const PcRequest& request) {
    const bool msdos = request.pc == Pc::msdos;
    std::vector<std::string> words = {
        runner_path(row),
        "--dir",
        drive.string(),
        "--dos",
        row.floppy,
        "--helpers",
        FREEDOS_HELPERS_PATH,
        "--shift",
        std::to_string(msdos ? request.msdos_shift : request.freedos_shift),
        "--timeout",
        std::to_string(request.time_limit_seconds)};
    if (!request.start_time.empty()) {
        words.insert(words.end(), {"--time", request.start_time});
    }
    for (const KeyPress& press : request.keys) {
        words.insert(words.end(), {"--key", std::to_string(press.at_seconds) + ":" + press.key});
    }
    if (request.floppy_free_bytes) {
        words.insert(words.end(), {"--free-bytes", std::to_string(*request.floppy_free_bytes)});
    }
    if (request.floppy_out) {
        words.insert(words.end(),
                     {"--floppy-out", std::to_string(request.floppy_out->out_seconds) + ":" +
                                          std::to_string(request.floppy_out->back_seconds)});
    }
    words.insert(words.end(), {"--", command_line});
    return words;
}

// The command line of the Bochs runner, which stops Bochs itself at `time_limit` too.
std::vector<std::string> bochs_command(const PcRunner& row, const fs::path& drive,
                                       const std::string& command_line, const PcRequest& request) {
    std::vector<std::string> words = {runner_path(row),
                                      "--dir",
                                      drive.string(),
                                      "--helpers",
                                      BOCHS_HELPERS_PATH,
                                      "--ips",
                                      std::to_string(request.bochs_ips),
                                      "--timeout",
                                      std::to_string(request.time_limit_seconds)};
    if (!request.start_time.empty()) {
        words.insert(words.end(), {"--time", request.start_time});
    }
    words.insert(words.end(), {"--", command_line});
    return words;
}

// The command line of the v86 runner, which stops v86 itself at `time_limit` too.
std::vector<std::string> v86_command(const PcRunner& row, const fs::path& drive,
                                     const std::string& command_line, const PcRequest& request) {
    std::vector<std::string> words = {runner_path(row),
                                      "--dir",
                                      drive.string(),
                                      "--helpers",
                                      FREEDOS_HELPERS_PATH,
                                      "--timeout",
                                      std::to_string(request.time_limit_seconds)};
    if (request.v86_real_time) {
        words.push_back("--real-time");
    } else {
        words.insert(words.end(), {"--ips", std::to_string(request.v86_ips)});
    }
    if (!request.start_time.empty()) {
        words.insert(words.end(), {"--time", request.start_time});
    }
    words.insert(words.end(), {"--", command_line});
    return words;
}

const PcRunner runners[] = {
    {Pc::dosbox, "DOSBox", "dosbox", "pcs/dosbox/run-dosbox", nullptr, dosbox_command},
    {Pc::dosbox_x, "DOSBoxX", "dosbox-x", "pcs/dosbox-x/run-dos.js", nullptr, dosbox_x_command},
    {Pc::freedos, "FreeDOS", "freedos", "pcs/qemu/run-qemu", "freedos", qemu_command},
    {Pc::msdos, "MSDOS", "msdos", "pcs/qemu/run-qemu", "msdos", qemu_command},
    // Bochs boots the FreeDOS floppy.
    {Pc::bochs, "Bochs", "bochs", "pcs/bochs/run-bochs", "freedos", bochs_command},
    // v86 boots the FreeDOS floppy too.
    {Pc::v86, "V86", "v86", "pcs/v86/run-v86", "freedos", v86_command},
};

const PcRunner& runner_of(Pc pc) {
    for (const PcRunner& runner : runners) {
        if (runner.pc == pc) {
            return runner;
        }
    }
    std::abort(); // every Pc has its row
}

bool boots_a_floppy(Pc emulator) {
    return runner_of(emulator).floppy != nullptr;
}

// Runs `command` in `folder` with its output in `log`. Returns its exit status, or -1
// when it had to be stopped at the deadline (with every process it started) or did not
// end normally.
int run_command(const fs::path& folder, const fs::path& log_path,
                const std::vector<std::string>& command, int deadline_seconds) {
    std::vector<char*> words;
    for (const std::string& word : command) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own, so that stopping it at the deadline also stops what it
        // started (the runners' emulators).
        setpgid(0, 0);
        const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        setenv("HOME", folder.c_str(), 1);
        execvp(words[0], words.data());
        _exit(127);
    }
    setpgid(child, child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
    int status;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Shows in the test's output each run that the runner made again, as it said in its log
// (a line holding "[ RERUN ]": the DOSBox-X runner makes a run whose emulator crashed
// inside its own code again), and keeps the log, which holds the crashed runs' output too,
// under the build's rerun-logs folder. Returns how many runs were made again.
int report_reruns(const fs::path& log_path) {
    std::ifstream log(log_path);
    std::vector<std::string> reruns;
    for (std::string line; std::getline(log, line);) {
        if (line.find("[ RERUN ]") != std::string::npos) {
            reruns.push_back(line);
        }
    }
    if (reruns.empty()) {
        return 0;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? "outside-a-test"
                                       : std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const fs::path kept =
        fs::path(RERUN_LOG_FOLDER) /
        (name + "-" + std::to_string(getpid()) + "-" +
         std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + ".log");
    std::error_code ignored;
    fs::create_directories(kept.parent_path(), ignored);
    fs::copy_file(log_path, kept, fs::copy_options::overwrite_existing, ignored);
    for (size_t i = 0; i < reruns.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        testing::Test::RecordProperty(i == 0 ? "rerun" : "rerun-" + number,
                                      reruns[i] + "; the runner's log: " + kept.string());
        std::cout << "[ RERUN    ] " << reruns[i] << "; the runner's log: " << kept.string()
                  << std::endl;
    }
    return static_cast<int>(reruns.size());
}

// Runs the emulator of `request` on `drive`, with its output in `log`; false if it failed
// or was stopped at the time limit. Counts the runs the runner made again in `reruns`.
bool run_emulator(const fs::path& drive, const fs::path& log, const PcRequest& request,
                  int& reruns) {
    const std::string command_line = request.command_line.empty()
                                         ? driver_command(request.driver, request.child_tail)
                                         : request.command_line;
    // A runner's own limit comes first; the margin covers its start and the copy back.
    constexpr int runner_margin_seconds = 20;
    // The DOSBox-X runner makes every run of a request (its reruns) within that one command.
    const int runs = request.pc == Pc::dosbox_x ? 1 + request.reruns_after_emulator_crash : 1;
    const int deadline = (request.time_limit_seconds + runner_margin_seconds) * runs;
    const PcRunner& row = runner_of(request.pc);
    const int status =
        run_command(drive, log, row.command(row, drive, command_line, request), deadline);
    reruns = report_reruns(log);
    return status == 0;
}

// The files the run left on the drive, without the programs and the emulator's own.
std::map<std::string, std::string> files_left(const fs::path& drive) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(drive)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "PENDULIX.COM" && name != "TESTDRV.COM" &&
            name != "dosbox.conf" && name != "dosbox.log") {
            files[name] = read_whole_file(entry.path());
        }
    }
    return files;
}

} // namespace

const char* pc_name(Pc emulator) {
    return runner_of(emulator).name;
}

PcMissing pc_missing(Pc emulator) {
    const PcRunner& row = runner_of(emulator);
    return row.floppy == nullptr ? PcMissing() : floppy_missing(row.floppy);
}

std::string pc_table_row(Pc emulator) {
    const PcRunner& row = runner_of(emulator);
    return std::string(row.shell_name) + "|" + row.name + "|" + row.runner + "|" +
           (row.floppy == nullptr ? "" : row.floppy);
}

std::vector<Pc> booted_pcs() {
    std::vector<Pc> booted;
    for (const Pc pc : all_pcs) {
        if (boots_a_floppy(pc)) {
            booted.push_back(pc);
        }
    }
    return booted;
}

PcOutcome run_on_pc(const PcRequest& request, const std::string& program) {
    PcOutcome outcome;
    if (request.pc != Pc::freedos && request.pc != Pc::msdos && !request.keys.empty()) {
        outcome.emulator_log = "keys can only be pressed on FreeDOS and MS-DOS under QEMU";
        return outcome;
    }
    if ((request.pc != Pc::freedos && request.freedos_shift != 8) ||
        (request.pc != Pc::msdos && request.msdos_shift != msdos_icount_shift) ||
        (request.pc != Pc::bochs && request.bochs_ips != bochs_instructions_per_second) ||
        (request.pc != Pc::v86 &&
         (request.v86_ips != v86_instructions_per_second || request.v86_real_time))) {
        outcome.emulator_log = "a speed can only be asked of FreeDOS, MS-DOS, Bochs and v86";
        return outcome;
    }
    if (!boots_a_floppy(request.pc) && !request.start_time.empty()) {
        outcome.emulator_log = "a start time can only be asked of the PCs that boot a floppy";
        return outcome;
    }
    if (request.pc != Pc::freedos && request.pc != Pc::msdos &&
        (request.floppy_free_bytes || request.floppy_out)) {
        outcome.emulator_log = "only FreeDOS and MS-DOS under QEMU fill or take out their floppy";
        return outcome;
    }
    if (request.pc != Pc::dosbox_x && !request.processor.empty()) {
        outcome.emulator_log = "only DOSBox-X emulates a processor older than the 80386";
        return outcome;
    }
    ScratchFolder folder;
    // The DOSBoxes mount the folder itself; a floppy gets a folder of DOS files only.
    const fs::path drive = boots_a_floppy(request.pc) ? folder.path / "drive" : folder.path;
    fs::create_directories(drive);
    fs::copy_file(program.empty() ? PENDULIX_COM_PATH : program, drive / "PENDULIX.COM");
    fs::copy_file(TEST_DRIVER_COM_PATH, drive / "TESTDRV.COM");
    if (request.pc == Pc::dosbox_x) {
        // The DOSBox settings, for the WebAssembly DOSBox-X too.
        fs::copy_file(DOSBOX_CONFIGURATION_PATH, drive / "dosbox.conf");
    }
    if (!request.processor.empty()) {
        std::ofstream(drive / "dosbox.conf", std::ios::app)
            << "\n[cpu]\ncputype=" << request.processor << "\n";
    }
    for (const auto& [name, bytes] : request.files) {
        std::ofstream(drive / name, std::ios::binary) << bytes;
    }
    if (request.floppy_free_bytes && request.files.count("RESULT.TXT") == 0) {
        // The room of the driver's result on a full floppy, many times what it writes;
        // without a closing "end" line, it reads as no result should the driver not get
        // as far.
        constexpr size_t result_room = 64 * 1024;
        std::ofstream(drive / "RESULT.TXT", std::ios::binary) << std::string(result_room, ' ');
    }

    const fs::path log = folder.path / "dosbox.log";
    outcome.finished_in_time = run_emulator(drive, log, request, outcome.reruns);
    outcome.emulator_log = read_whole_file(log);
    outcome.files = files_left(drive);
    if (const auto result = outcome.files.find("RESULT.TXT"); result != outcome.files.end()) {
        outcome.result = parse_driver_result(result->second);
    }
    if (const auto output = outcome.files.find("CHILDOUT.TXT"); output != outcome.files.end()) {
        outcome.child_output = output->second;
    }
    return outcome;
}

std::string describe(const PcOutcome& outcome) {
    std::string text = outcome.finished_in_time
                           ? "the emulator ended"
                           : "the emulator failed or was stopped at the time limit";
    text += outcome.result ? ", the driver's result is complete" : ", no complete driver result";
    if (outcome.result) {
        text += "\nscreen after the run:\n";
        for (const auto& row : outcome.result->rows) {
            text += "|" + row + "|\n";
        }
    }
    if (outcome.reruns > 0) {
        text += "\nthe runner made the run again " + std::to_string(outcome.reruns) +
                " time(s) after DOSBox-X crashed inside its own code";
    }
    return text + "\nemulator log:\n" + outcome.emulator_log;
}
