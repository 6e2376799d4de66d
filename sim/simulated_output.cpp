#include "sim/simulated_output.h"

#include "platform/standard_output.h"
#include "sim/simulated_screen.h"

namespace {

struct Output {
    bool is_console = true;
    std::string bytes;
    uint32_t console_queries = 0;
};

Output& output() {
    static Output instance;
    return instance;
}

} // namespace

void reset_simulated_output(bool is_console) {
    output() = Output{};
    output().is_console = is_console;
}

const std::string& simulated_output_bytes() {
    return output().bytes;
}
uint32_t simulated_output_console_queries() {
    return output().console_queries;
}

bool standard_output_is_console() {
    note_screen_call();
    ++output().console_queries;
    return output().is_console;
}

void standard_output_write(const char* bytes, uint16_t length) {
    note_screen_call();
    output().bytes.append(bytes, length);
}
