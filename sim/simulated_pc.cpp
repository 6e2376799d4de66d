#include "sim/simulated_pc.h"

#include "sim/simulated_machine.h"

#include <algorithm>

namespace {

constexpr int64_t nanoseconds_per_hundredth = nanoseconds_per_second / 100;
// The deepest chain of handlers an entry may pass before it is taken for a loop.
constexpr int chain_limit = 64;

// DOS's conversion between BIOS ticks and hundredths of a second: 5 * 65536 / 59659
// hundredths a tick, where 59659 is 1193182 / 20 rounded (18.2065 ticks a second).
int32_t hundredths_from_ticks(uint32_t ticks) {
    return static_cast<int32_t>(uint64_t(ticks) * 5 * 65536 / 59659);
}

// The least tick count that DOS shows as `hundredths` or later. A time after the day's
// last tick (23:59:59.95 to .99) is held as that tick, 1800AFh (23:59:59.94): the BIOS
// never holds the count of a whole day, which it turns into 0 and a new day.
uint32_t ticks_from_hundredths(int32_t hundredths) {
    const uint32_t ticks =
        static_cast<uint32_t>((uint64_t(hundredths) * 59659 + 5 * 65536 - 1) / (5 * 65536));
    return std::min(ticks, bios_ticks_per_day - 1);
}

int64_t alarm_time_ns(const SimulatedPcConfig& config) {
    const int64_t alarm = int64_t(config.alarm_second_of_day) * 100;
    const int64_t wait =
        ((alarm - config.start_time_of_day) % hundredths_per_day + hundredths_per_day) %
        hundredths_per_day;
    return wait * nanoseconds_per_hundredth;
}

} // namespace

SimulatedMachine& machine() {
    static SimulatedMachine the_machine;
    return the_machine;
}

void reset_simulated_pc(const SimulatedPcConfig& config) {
    SimulatedMachine& m = machine();
    m = SimulatedMachine{};
    m.config = config;
    m.config.bios_every = std::max<uint32_t>(config.bios_every, 1);
    m.timer = start_periodic_source(config.timer_rate, 0);
    m.rtc = start_periodic_source(config.rtc_rate, 0);
    m.alarm_ns = config.alarm_set ? alarm_time_ns(config) : no_event_ns;
    m.clock_settings = config.clock_settings;
    std::stable_sort(
        m.clock_settings.begin(), m.clock_settings.end(),
        [](const ClockSetting& a, const ClockSetting& b) { return a.at_ns < b.at_ns; });
    m.bios_ticks = ticks_from_hundredths(config.start_time_of_day);
    m.exact_base_time_of_day = config.start_time_of_day;
    m.dos_date = config.start_date;
    m.exact_base_date = config.start_date;
    for (uint8_t vector : {uint8_t(0x08), uint8_t(0x1C), uint8_t(0x70), uint8_t(0x4A)})
        m.vectors[vector] = bios_handler_address(vector);
    reset_simulated_counters();
}

const SimulatedPcStats& simulated_pc_stats() {
    return machine().stats;
}
int64_t simulated_now_ns() {
    return machine().now_ns;
}
bool simulated_interrupts_enabled() {
    return machine().interrupts_enabled;
}

FarAddress bios_handler_address(uint8_t vector) {
    switch (vector) {
    case 0x08:
        return {0xFEA5, 0xF000};
    case 0x1C:
        return {0xFF53, 0xF000};
    case 0x70:
        return {0x4B1B, 0xF000};
    case 0x4A:
        return {0xFF54, 0xF000};
    default:
        return {0, 0};
    }
}

// ---- the DOS time of day ------------------------------------------------------------

int32_t peek_dos_time_of_day() {
    const SimulatedMachine& m = machine();
    if (m.config.dos_clock == DosClockSource::bios_ticks)
        return hundredths_from_ticks(m.bios_ticks);
    const int64_t passed = (m.now_ns - m.exact_base_ns) / nanoseconds_per_hundredth;
    return static_cast<int32_t>((m.exact_base_time_of_day + passed) % hundredths_per_day);
}

uint32_t peek_bios_ticks() {
    return machine().bios_ticks;
}

int32_t peek_dos_date() {
    const SimulatedMachine& m = machine();
    if (m.config.dos_clock == DosClockSource::bios_ticks)
        return m.dos_date;
    const int64_t passed = (m.now_ns - m.exact_base_ns) / nanoseconds_per_hundredth;
    return static_cast<int32_t>(m.exact_base_date +
                                (m.exact_base_time_of_day + passed) / hundredths_per_day);
}

void dos_take_day_rollover() {
    SimulatedMachine& m = machine();
    if (m.day_rolled_over) {
        ++m.dos_date;
        if (m.config.midnight == MidnightInterference::date_set_back)
            --m.dos_date; // the other program puts the day back at once
    }
    m.day_rolled_over = false;
}

void bios_take_day_rollover() {
    machine().day_rolled_over = false;
}

bool simulated_dos_time_can_change() {
    const SimulatedMachine& m = machine();
    return m.config.dos_clock == DosClockSource::exact_hundredths ||
           next_event_ns(m.timer) != no_event_ns || m.next_clock_setting < m.clock_settings.size();
}

namespace {

// DOS's Set Time: the BIOS count set anew (which clears its rollover flag, after DOS has
// taken it), the date left as it is.
void set_dos_time(int32_t time_of_day) {
    SimulatedMachine& m = machine();
    dos_take_day_rollover();
    m.exact_base_date = peek_dos_date();
    m.bios_ticks = ticks_from_hundredths(time_of_day);
    m.exact_base_time_of_day = time_of_day;
    m.exact_base_ns = m.now_ns;
}

// ---- the BIOS handlers and the handler chain ----------------------------------------

void enter_vector(uint8_t vector);

void bios_timer_handler() {
    SimulatedMachine& m = machine();
    ++m.stats.bios_timer_entries;
    spend_simulated_time(m.config.bios_handler_ns);
    if (++m.timer_interrupts_since_tick < m.config.bios_every)
        return;
    m.timer_interrupts_since_tick = 0;
    if (++m.bios_ticks >= bios_ticks_per_day) {
        m.bios_ticks = 0;
        m.day_rolled_over = true;
    }
    enter_vector(0x1C);
    if (m.config.midnight == MidnightInterference::tick_reader)
        bios_take_day_rollover();
}

void bios_rtc_handler() {
    SimulatedMachine& m = machine();
    ++m.stats.bios_rtc_entries;
    spend_simulated_time(m.config.bios_handler_ns);
    const bool alarm = m.rtc_alarm_flag;
    m.rtc_alarm_flag = false;
    m.rtc_periodic_flag = false;
    if (alarm)
        enter_vector(0x4A);
}

// Runs the BIOS handler at `address`; false when no BIOS handler sits there.
bool run_bios_handler(FarAddress address) {
    SimulatedMachine& m = machine();
    if (address == bios_handler_address(0x08))
        bios_timer_handler();
    else if (address == bios_handler_address(0x70))
        bios_rtc_handler();
    else if (address == bios_handler_address(0x1C))
        ++m.stats.bios_user_timer_entries;
    else if (address == bios_handler_address(0x4A))
        ++m.stats.bios_alarm_entries;
    else
        return false;
    return true;
}

// An entry through `vector`: every counting handler on the way counts and jumps on to
// its previous handler, until a BIOS handler takes the entry and returns from it.
void enter_vector(uint8_t vector) {
    SimulatedMachine& m = machine();
    FarAddress address = m.vectors[vector];
    for (int hop = 0; hop < chain_limit; ++hop) {
        InterruptCounter* counter = counter_at(address);
        if (counter == nullptr) {
            if (run_bios_handler(address))
                return;
            break;
        }
        ++counter->count;
        spend_simulated_time(m.config.counting_handler_ns);
        address = counter->previous_handler;
    }
    throw MachineFault{vector, address};
}

// The processor takes an interrupt with the flag cleared and gets it back by the
// handler's return, so requests that arrive meanwhile wait for the chain to finish.
void run_interrupt(uint8_t vector) {
    SimulatedMachine& m = machine();
    m.interrupts_enabled = false;
    enter_vector(vector);
    m.interrupts_enabled = true;
}

// Serves the held requests in priority order, the timer first. Requests that keep
// arriving while handlers run are served only until `until_ns`, so that the interrupted
// program gets back its turn even when its handlers take longer than the timer's period.
void serve_pending_requests(int64_t until_ns) {
    SimulatedMachine& m = machine();
    while (m.interrupts_enabled && (m.timer_pending || m.rtc_pending) && m.now_ns <= until_ns) {
        if (m.timer_pending) {
            m.timer_pending = false;
            run_interrupt(0x08);
        } else {
            m.rtc_pending = false;
            run_interrupt(0x70);
        }
    }
}

void request(bool& pending, uint64_t& raised, uint64_t& lost) {
    ++raised;
    if (pending)
        ++lost;
    pending = true;
}

enum class EventKind { none, timer, rtc_periodic, alarm, clock_setting };

struct NextEvent {
    int64_t at_ns;
    EventKind kind;
};

NextEvent next_event() {
    const SimulatedMachine& m = machine();
    NextEvent next = {no_event_ns, EventKind::none};
    auto consider = [&next](int64_t at_ns, EventKind kind) {
        if (at_ns < next.at_ns)
            next = {at_ns, kind};
    };
    consider(next_event_ns(m.timer), EventKind::timer);
    consider(next_event_ns(m.rtc), EventKind::rtc_periodic);
    consider(m.alarm_ns, EventKind::alarm);
    if (m.next_clock_setting < m.clock_settings.size())
        consider(m.clock_settings[m.next_clock_setting].at_ns, EventKind::clock_setting);
    return next;
}

void raise_event(EventKind kind) {
    SimulatedMachine& m = machine();
    switch (kind) {
    case EventKind::timer:
        ++m.timer.next_index;
        request(m.timer_pending, m.stats.timer_requests, m.stats.lost_timer_requests);
        break;
    case EventKind::rtc_periodic: {
        const int64_t period = m.rtc.next_index++; // 1 for the first
        if (m.config.rtc_lose_every != 0 && period % m.config.rtc_lose_every == 0) {
            ++m.stats.lost_rtc_requests;
            break;
        }
        m.rtc_periodic_flag = true;
        request(m.rtc_pending, m.stats.rtc_requests, m.stats.lost_rtc_requests);
        break;
    }
    case EventKind::alarm:
        m.alarm_ns = no_event_ns;
        m.rtc_alarm_flag = true;
        request(m.rtc_pending, m.stats.rtc_requests, m.stats.lost_rtc_requests);
        break;
    case EventKind::clock_setting:
        set_dos_time(m.clock_settings[m.next_clock_setting++].time_of_day);
        break;
    case EventKind::none:
        break;
    }
}

} // namespace

void spend_simulated_time(int64_t nanoseconds) {
    SimulatedMachine& m = machine();
    const int64_t target = m.now_ns + std::max<int64_t>(nanoseconds, 0);
    serve_pending_requests(target);
    for (NextEvent event = next_event(); event.at_ns <= target; event = next_event()) {
        m.now_ns = std::max(m.now_ns, event.at_ns);
        raise_event(event.kind);
        serve_pending_requests(target);
    }
    m.now_ns = std::max(m.now_ns, target);
}

void spend_screen_call_time() {
    spend_simulated_time(machine().config.screen_call_ns);
}

void issue_software_interrupt(uint8_t vector) {
    SimulatedMachine& m = machine();
    const bool was_enabled = m.interrupts_enabled;
    m.interrupts_enabled = false;
    enter_vector(vector);
    m.interrupts_enabled = was_enabled;
    serve_pending_requests(m.now_ns);
}

void set_simulated_interrupt_flag(bool enabled) {
    SimulatedMachine& m = machine();
    m.interrupts_enabled = enabled;
    serve_pending_requests(m.now_ns);
}

void log_simulated_call(std::string entry) {
    machine().call_log.push_back(std::move(entry));
}

const std::vector<std::string>& simulated_call_log() {
    return machine().call_log;
}
