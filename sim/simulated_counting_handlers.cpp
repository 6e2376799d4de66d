// The counting handlers of the simulated PC: the four records, and their handlers at
// fixed addresses side by side in the simulated program's code segment. An entry through
// a vector that reaches one of them counts in its record (see `enter_vector`).

#include "probes/counting_handlers.h"
#include "probes/interrupt_counter.h"
#include "sim/simulated_machine.h"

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

} // namespace

// The handlers lie in the order of `interrupt_counters`; a record that is none of the
// four has no handler, and the address 0000:0000 stands for that.
FarAddress counting_handler_of(const InterruptCounter& counter) {
    for (uint16_t i = 0; i < interrupt_counter_count; ++i)
        if (interrupt_counters[i].counter == &counter)
            return {static_cast<uint16_t>(first_handler_offset + i * handler_spacing),
                    program_segment};
    return {0, 0};
}

InterruptCounter* counter_at(FarAddress address) {
    for (const CounterOnVector& entry : interrupt_counters)
        if (counting_handler_of(*entry.counter) == address)
            return entry.counter;
    return nullptr;
}

void reset_simulated_counters() {
    for (const CounterOnVector& entry : interrupt_counters)
        *entry.counter = InterruptCounter{};
}
