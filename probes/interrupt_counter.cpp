#include "probes/interrupt_counter.h"

#include "platform/interrupt_vectors.h"

uint8_t counter_vector(const InterruptCounter& counter) {
    if (&counter == &timer_counter)
        return timer_vector;
    if (&counter == &user_timer_counter)
        return user_timer_vector;
    if (&counter == &rtc_counter)
        return rtc_vector;
    return alarm_vector;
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
