// pendulix-sim's main(): runs the command (sim/tool/pendulix_sim.h) and writes its outputs.

#include "sim/tool/pendulix_sim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The status of a run whose output did not reach standard output.
constexpr int output_failure_status = 2;

} // namespace

// A screen or an output that did not reach standard output is not a run that ended well:
// exit 2, whatever the program's status was.
int main(int argc, char** argv) {
    const SimCommandResult result =
        pendulix_sim_command(std::vector<std::string>(argv + 1, argv + argc));
    std::fwrite(result.out.data(), 1, result.out.size(), stdout);
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pendulix-sim: cannot write the output: %s\n", std::strerror(errno));
        return output_failure_status;
    }
    return result.status;
}
