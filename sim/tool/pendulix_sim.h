#pragma once
// The whole of `pendulix-sim [options] [--] [duration] [Blanked]` as a function: the
// command line (without the program's name) in, the exit status and what goes to standard
// output and standard error out (sim/tool/pendulix_sim.cpp).

#include <string>
#include <vector>

struct SimCommandResult {
    int status; // the program's, 0 for --help, 2 for a bad option or a run that never ends
    std::string out;
    std::string err;
};

SimCommandResult pendulix_sim_command(const std::vector<std::string>& arguments);
