// The entry point of the WebAssembly build of pendulix-sim (wasm/module/): the page puts
// the command line into the module's memory, calls pendulix_sim_run, and takes the status,
// standard output and standard error back, which are the native tool's.

#include "sim/tool/pendulix_sim.h"

#include <stddef.h>

#include <string>
#include <vector>

#include <emscripten/emscripten.h>

namespace {

// The last run's outputs, kept until the next run.
SimCommandResult last_result{};

const std::string& output(int which) {
    return which == 0 ? last_result.out : last_result.err;
}

} // namespace

extern "C" {

// Runs `pendulix-sim` on the command line `arguments` (`count` arguments, each ended by a
// NUL, one after another) and gives its exit status.
EMSCRIPTEN_KEEPALIVE int pendulix_sim_run(const char* arguments, int count) {
    std::vector<std::string> command;
    for (int i = 0; i < count; ++i) {
        command.emplace_back(arguments);
        arguments += command.back().size() + 1;
    }
    last_result = pendulix_sim_command(command);
    return last_result.status;
}

// The last run's standard output (0) or standard error (1): where its bytes start, and
// how many there are.
EMSCRIPTEN_KEEPALIVE const char* pendulix_sim_output(int which) {
    return output(which).data();
}
EMSCRIPTEN_KEEPALIVE size_t pendulix_sim_output_size(int which) {
    return output(which).size();
}
}
