#pragma once
// A source of evenly spaced events at an exact rational rate, such as the 8254 system
// timer at 1193182 / 65536 interrupts a second. Event k (k = 1, 2, ...) falls at
// floor(k * 1e9 / rate) nanoseconds after the source was started, so that no rounding
// error builds up however long the simulation runs.

#include <cstdint>

// Events per second as numerator / denominator; a zero numerator turns the source off.
struct EventRate {
    int64_t numerator;
    int64_t denominator;
};

struct PeriodicSource {
    EventRate rate;
    int64_t origin_ns;  // time of event 0, which is not raised
    int64_t next_index; // the next event to raise, 1 at start
};

constexpr int64_t no_event_ns = INT64_MAX;

inline PeriodicSource start_periodic_source(EventRate rate, int64_t origin_ns) {
    return PeriodicSource{rate, origin_ns, 1};
}

// The time of the next event, or `no_event_ns` for a source that is off or whose next
// event lies beyond what 64-bit nanoseconds can hold.
inline int64_t next_event_ns(const PeriodicSource& source) {
    if (source.rate.numerator <= 0)
        return no_event_ns;
    const __int128 offset = static_cast<__int128>(source.next_index) * source.rate.denominator *
                            1000000000 / source.rate.numerator;
    const __int128 time = offset + source.origin_ns;
    return time >= no_event_ns ? no_event_ns : static_cast<int64_t>(time);
}
