#pragma once
// The declarations of the PCs the README names, by name (`--profile NAME`): each the
// options it stands for, read as the command line reads them, and the PC it is. The
// README's table of profiles is held to this one (tests/check/command_line_test.sh reads
// it from --help).

#include <string>

struct Profile {
    const char* name;
    const char* options; // pendulix-check options, blank-separated; "" for a stock PC
    const char* pc;      // what the PC is, as the runner runs it
};

// The profile of that name, or null.
const Profile* find_profile(const std::string& name);

// The profiles as --help lists them: one line each, "    NAME: OPTIONS; PC" ("nothing more" for
// no options).
std::string profile_lines();
