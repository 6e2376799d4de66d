// The entry point of the WebAssembly build of pendulix-check (wasm/module/): the page puts
// the command line and the file's bytes into the module's memory, calls
// pendulix_check_run, and takes the status, standard output and standard error back,
// which are check_command's, as the native tool's are.

#include "check/check_command.h"

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include <emscripten/emscripten.h>

namespace {

// The last run's outputs, kept until the next run: 0 standard output, 1 standard error.
CheckResult last_result{};

const std::string& output(int which) {
    return which == 0 ? last_result.out : last_result.err;
}

} // namespace

extern "C" {

// Runs `pendulix-check` on the command line `arguments` (`count` arguments, each ended by
// a NUL, one after another) with `file` (`size` bytes) as every file it names, each read
// from its start, and gives its exit status.
EMSCRIPTEN_KEEPALIVE int pendulix_check_run(const char* arguments, int count, const char* file,
                                            size_t size) {
    std::vector<std::string> command;
    for (int i = 0; i < count; ++i) {
        command.emplace_back(arguments);
        arguments += command.back().size() + 1;
    }
    size_t offset = 0;
    CheckInput input;
    input.open = [&](const std::string&) {
        offset = 0;
        return std::string();
    };
    input.read = [&](char* into, size_t most, std::string&) -> long {
        const size_t taken = size - offset < most ? size - offset : most;
        memcpy(into, file + offset, taken);
        offset += taken;
        return long(taken);
    };
    last_result = check_command(command, input);
    return last_result.status;
}

// The last run's standard output (0) or standard error (1): where its bytes start, and
// how many there are.
EMSCRIPTEN_KEEPALIVE const char* pendulix_check_output(int which) {
    return output(which).data();
}
EMSCRIPTEN_KEEPALIVE size_t pendulix_check_output_size(int which) {
    return output(which).size();
}
}
