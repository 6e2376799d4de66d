#pragma once
// The whole of `pendulix-check [options] FILE...` as a function: the command line (without the
// program's name) in, the exit status and what goes to standard output and standard error
// out. The file's bytes come through `CheckInput`, a piece at a time, so the same command
// runs on the host (check/pendulix_check.cpp: a file or standard input) and where there is
// no file system (bytes given in memory).

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

// Where the named files' bytes come from. `open` is called once for each FILE, as named on
// the command line ("-" for standard input), and gives "" when the file can be read or
// why it cannot (e.g. "No such file or directory"). `read` is then called until it gives
// 0 (the end) or the reading stops: each call puts up to `size` bytes at `into` and gives
// how many, or -1 when the read failed, with why in `why`. The next `open` ends the file
// before it.
struct CheckInput {
    std::function<std::string(const std::string& file)> open;
    std::function<long(char* into, size_t size, std::string& why)> read;
    // Where --junit's XML goes: writes `text` to the file named and gives "" or why it
    // could not. When unset, the XML is left in CheckResult for the caller.
    std::function<std::string(const std::string& file, const std::string& text)> write = {};
};

struct CheckResult {
    int status; // 0 as declared, 1 not, 2 unreadable or a wrong command line
    std::string out;
    std::string err;
    // With --junit and no `write` in CheckInput: the file the JUnit XML is for, and the
    // XML; "" for none.
    std::string junit_file = {};
    std::string junit = {};
};

CheckResult check_command(const std::vector<std::string>& arguments, const CheckInput& input);
