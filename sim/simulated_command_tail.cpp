#include "sim/simulated_command_tail.h"

#include "platform/command_tail.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

char tail_area[command_tail_capacity];

} // namespace

void set_simulated_command_tail_bytes(std::string_view bytes) {
    if (bytes.size() > command_tail_capacity)
        throw std::length_error("command tail longer than 127 bytes");
    std::fill(tail_area, tail_area + command_tail_capacity, '\0');
    std::copy(bytes.begin(), bytes.end(), tail_area);
}

void set_simulated_command_tail(std::string_view text) {
    set_simulated_command_tail_bytes(std::string(text) + '\r');
}

const char* command_tail_bytes() {
    return tail_area;
}
