#include "probes/interrupt_counter.h"

#include "platform/interrupt_vectors.h"
#include "probes/clock_readers.h"
#include "runtime/run_time_error.h"

extern "C" const CounterOnVector interrupt_counters[interrupt_counter_count] = {
    {&timer_counter, timer_vector},
    {&user_timer_counter, user_timer_vector},
    {&rtc_counter, rtc_vector},
    {&alarm_counter, alarm_vector},
};

uint8_t counter_vector(const InterruptCounter& counter) {
    for (const CounterOnVector& entry : interrupt_counters)
        if (entry.counter == &counter)
            return entry.vector;
    run_time_error(RunTimeError::illegal_function_call);
}

void install(InterruptCounter& counter) {
    uint8_t vector = counter_vector(counter);
    counter.previous_handler = get_interrupt_vector(vector);
    set_interrupt_vector(vector, counting_handler_of(counter));
    counter.count = 0;
}

uint32_t remove(InterruptCounter& counter) {
    set_interrupt_vector(counter_vector(counter), counter.previous_handler);
    return counter.count;
}

// Its assembly copy for an end that DOS starts: dos_ended_process in dos/process_end.S.
void give_back_installed_counters() {
    interrupts_off();
    for (const CounterOnVector& entry : interrupt_counters)
        if (get_interrupt_vector(entry.vector) == counting_handler_of(*entry.counter))
            remove(*entry.counter);
    interrupts_on();
}
