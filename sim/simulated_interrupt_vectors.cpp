#include "platform/interrupt_vectors.h"
#include "sim/simulated_machine.h"

#include <cstdio>

namespace {

std::string vector_text(uint8_t vector) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", vector);
    return text;
}

std::string address_text(FarAddress address) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
    return text;
}

} // namespace

FarAddress get_interrupt_vector(uint8_t vector) {
    log_simulated_call("get " + vector_text(vector));
    spend_simulated_time(machine().config.vector_call_ns);
    return machine().vectors[vector];
}

void set_interrupt_vector(uint8_t vector, FarAddress handler) {
    log_simulated_call("set " + vector_text(vector) + " " + address_text(handler));
    spend_simulated_time(machine().config.vector_call_ns);
    machine().vectors[vector] = handler;
}
