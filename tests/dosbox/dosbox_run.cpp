#include "dosbox_run.h"
#include "host_files.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The command line of DOSBox 0.74 for one driver command.
std::vector<std::string> dosbox_command(const fs::path& folder, const std::string& driver_command) {
    return {"dosbox",
            "-conf",
            (folder / "dosbox.conf").string(),
            "-c",
            "mount c \"" + folder.string() + "\"",
            "-c",
            "c:",
            "-c",
            driver_command,
            "-c",
            "exit"};
}

// The command line of the WebAssembly DOSBox-X runner. It stops the emulator itself at
// `time_limit` and still copies back what was written by then.
std::vector<std::string> dosbox_x_command(const fs::path& folder, const std::string& driver_command,
                                          int time_limit) {
    return {NODE_PATH,      RUN_DOS_SCRIPT_PATH,
            "--emulator",   "dosbox-x",
            "--dir",        folder.string(),
            "--cycles",     "3000",
            "--timeout",    std::to_string(time_limit),
            "--conf-extra", (folder / "dosbox.conf").string(),
            "--verbose",    "--",
            driver_command};
}

// Runs `command` in `folder` with its output in dosbox.log there. Returns its exit status,
// or -1 when it had to be stopped at the deadline or did not end normally.
int run_command(const fs::path& folder, const std::vector<std::string>& command,
                int deadline_seconds) {
    std::vector<char*> words;
    for (const std::string& word : command) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int log = open((folder / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        setenv("HOME", folder.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execvp(words[0], words.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
    int status;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The DOSBox-X runner's exit status when the WebAssembly emulator itself crashed (a
// RuntimeError inside its own code), which it does now and then under heavy host load
// after the DOS program has done its work. Nothing is copied back then, so the folder is
// as it was before the run and the run can simply be made again.
constexpr int emulator_crashed = 3;

// Runs the emulator of `request` on `folder`; false if it was stopped at the time limit.
bool run_emulator(const fs::path& folder, const DosboxRequest& request) {
    const std::string driver_command =
        "TESTDRV " + request.driver_options + ":" + request.child_tail;
    if (request.emulator == Emulator::dosbox) {
        return run_command(folder, dosbox_command(folder, driver_command),
                           request.time_limit_seconds) == 0;
    }
    // The runner's own limit comes first; the margin covers Node's start and the copy back.
    constexpr int runner_margin_seconds = 20;
    const auto command = dosbox_x_command(folder, driver_command, request.time_limit_seconds);
    int status = run_command(folder, command, request.time_limit_seconds + runner_margin_seconds);
    if (status == emulator_crashed) {
        fs::rename(folder / "dosbox.log", folder / "crashed.log");
        status = run_command(folder, command, request.time_limit_seconds + runner_margin_seconds);
    }
    return status == 0;
}

} // namespace

const char* emulator_name(Emulator emulator) {
    return emulator == Emulator::dosbox ? "DOSBox" : "DOSBoxX";
}

DosboxOutcome run_in_dosbox(const DosboxRequest& request, const std::string& program) {
    ScratchFolder folder;
    fs::copy_file(program.empty() ? PENDULIX_COM_PATH : program, folder.path / "PENDULIX.COM");
    fs::copy_file(TEST_DRIVER_COM_PATH, folder.path / "TESTDRV.COM");
    fs::copy_file(DOSBOX_CONFIGURATION_PATH, folder.path / "dosbox.conf");

    DosboxOutcome outcome;
    outcome.finished_in_time = run_emulator(folder.path, request);
    outcome.dosbox_log = read_whole_file(folder.path / "dosbox.log");
    if (fs::exists(folder.path / "RESULT.TXT")) {
        outcome.result = parse_driver_result(read_whole_file(folder.path / "RESULT.TXT"));
    }
    if (fs::exists(folder.path / "CHILDOUT.TXT")) {
        outcome.child_output = read_whole_file(folder.path / "CHILDOUT.TXT");
    }
    return outcome;
}

std::string describe(const DosboxOutcome& outcome) {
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
    return text + "\nemulator log:\n" + outcome.dosbox_log;
}
