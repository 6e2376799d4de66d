#include "dosbox_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A folder under the system's temporary folder that removes itself.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "pendulix-dosbox-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Runs DOSBox in `folder` with its output in dosbox.log there; false if it had to be
// stopped at the time limit.
bool run_dosbox(const fs::path& folder, const std::string& driver_command, int time_limit) {
    const std::string conf = (folder / "dosbox.conf").string();
    const std::string mount = "mount c \"" + folder.string() + "\"";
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
        execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-c", mount.c_str(), "-c", "c:", "-c",
               driver_command.c_str(), "-c", "exit", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit);
    int status;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

DosboxOutcome run_in_dosbox(const DosboxRequest& request) {
    ScratchFolder folder;
    fs::copy_file(PENDULIX_COM_PATH, folder.path / "PENDULIX.COM");
    fs::copy_file(TEST_DRIVER_COM_PATH, folder.path / "TESTDRV.COM");
    fs::copy_file(DOSBOX_CONFIGURATION_PATH, folder.path / "dosbox.conf");

    DosboxOutcome outcome;
    outcome.finished_in_time =
        run_dosbox(folder.path, "TESTDRV " + request.driver_options + ":" + request.child_tail,
                   request.time_limit_seconds);
    outcome.dosbox_log = read_file(folder.path / "dosbox.log");
    if (fs::exists(folder.path / "RESULT.TXT")) {
        outcome.result = parse_driver_result(read_file(folder.path / "RESULT.TXT"));
    }
    if (fs::exists(folder.path / "CHILDOUT.TXT")) {
        outcome.child_output = read_file(folder.path / "CHILDOUT.TXT");
    }
    return outcome;
}

std::string describe(const DosboxOutcome& outcome) {
    std::string text =
        outcome.finished_in_time ? "DOSBox ended" : "DOSBox was stopped at the time limit";
    text += outcome.result ? ", the driver's result is complete" : ", no complete driver result";
    if (outcome.result) {
        text += "\nscreen after the run:\n";
        for (const auto& row : outcome.result->rows) {
            text += "|" + row + "|\n";
        }
    }
    return text + "\nDOSBox log:\n" + outcome.dosbox_log;
}
