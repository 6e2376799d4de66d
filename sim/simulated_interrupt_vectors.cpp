#include "platform/interrupt_vectors.h"
#include "sim/simulated_machine.h"

#include <cstdio>

extern "C" {
InterruptCounter timer_counter;
InterruptCounter user_timer_counter;
InterruptCounter rtc_counter;
InterruptCounter alarm_counter;
}

namespace {

// The program's code segment, where the counting handlers sit side by side.
constexpr uint16_t program_segment = 0x1000;
constexpr uint16_t first_handler_offset = 0x0200;
constexpr uint16_t handler_spacing = 0x10;

InterruptCounter* const counters[] = {&timer_counter, &user_timer_counter, &rtc_counter,
                                      &alarm_counter};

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

FarAddress counting_handler_of(const InterruptCounter& counter) {
    for (uint16_t i = 0; i < 4; ++i)
        if (counters[i] == &counter)
            return {static_cast<uint16_t>(first_handler_offset + i * handler_spacing),
                    program_segment};
    return {0, 0};
}

InterruptCounter* counter_at(FarAddress address) {
    for (InterruptCounter* counter : counters) {
        const FarAddress handler = counting_handler_of(*counter);
        if (handler.offset == address.offset && handler.segment == address.segment)
            return counter;
    }
    return nullptr;
}

void reset_simulated_counters() {
    for (InterruptCounter* counter : counters)
        *counter = InterruptCounter{};
}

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
