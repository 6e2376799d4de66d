// pendulix-check [options] FILE: reads what Pendulix wrote (a redirected run or the text
// screen it left), names what it shows about the PC and exits with the verdict. The
// command itself is check/check_command.cpp; this is its host side: the file or standard
// input, and the two output streams.

#include "check/check_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::FILE* in = nullptr;
    CheckInput input;
    input.open = [&](const std::string& file) -> std::string {
        if (in && in != stdin)
            std::fclose(in);
        in = nullptr;
        if (file == "-") {
            in = stdin;
            return "";
        }
        in = std::fopen(file.c_str(), "rb");
        return in ? "" : std::strerror(errno);
    };
    input.read = [&](char* into, size_t size, std::string& why) -> long {
        const size_t got = std::fread(into, 1, size, in);
        if (got == 0 && std::ferror(in)) {
            why = std::strerror(errno);
            return -1;
        }
        return long(got);
    };
    input.write = [](const std::string& file, const std::string& text) -> std::string {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            return std::strerror(errno);
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        const int why_not = errno;
        if (std::fclose(out) != 0 || !written)
            return std::strerror(written ? errno : why_not);
        return "";
    };
    const CheckResult result =
        check_command(std::vector<std::string>(argv + 1, argv + argc), input);
    if (in && in != stdin)
        std::fclose(in);
    // A verdict that did not reach standard output is not given: exit 2, whatever it was.
    std::fwrite(result.out.data(), 1, result.out.size(), stdout);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int why_not = errno;
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    if (!written) {
        std::fprintf(stderr, "pendulix-check: cannot write the output: %s\n",
                     std::strerror(why_not));
        return 2;
    }
    return result.status;
}
