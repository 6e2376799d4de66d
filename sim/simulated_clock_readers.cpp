#include "probes/clock_readers.h"
#include "probes/dos_time_fields.h"
#include "sim/simulated_machine.h"

namespace {

struct DosTimeFields {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t hundredths;
};

// Get Time (int 21h function 2Ch): the time of day split into its four byte fields.
DosTimeFields dos_get_time() {
    const int32_t time_of_day = peek_dos_time_of_day();
    return {static_cast<uint8_t>(time_of_day / 360000),
            static_cast<uint8_t>(time_of_day / 6000 % 60),
            static_cast<uint8_t>(time_of_day / 100 % 60), static_cast<uint8_t>(time_of_day % 100)};
}

void watch_for_stall(int32_t reading) {
    SimulatedMachine& m = machine();
    if (!m.dos_time_read || reading != m.last_dos_time) {
        m.dos_time_read = true;
        m.last_dos_time = reading;
        m.last_dos_time_change_ns = m.now_ns;
    } else if (!simulated_dos_time_can_change() ||
               m.now_ns - m.last_dos_time_change_ns > m.config.stall_limit_ns) {
        throw ClockStall{m.now_ns, reading};
    }
}

} // namespace

int32_t read_dos_time() {
    spend_simulated_time(machine().config.read_dos_time_ns);
    const DosTimeFields fields = dos_get_time();
    const int32_t reading =
        hundredths_since_midnight(fields.hours, fields.minutes, fields.seconds, fields.hundredths);
    watch_for_stall(reading);
    return reading;
}

// Each read costs the simulated time of one `read_dos_time` and is watched for a stall
// alike, so a clock that cannot change ends the spin as it ends any other run.
int32_t read_dos_time_change(int32_t previous) {
    int32_t reading;
    do {
        reading = read_dos_time();
    } while (reading == previous);
    return reading;
}

int32_t read_bios_ticks() {
    log_simulated_call("ticks");
    spend_simulated_time(machine().config.read_bios_ticks_ns);
    return static_cast<int32_t>(machine().bios_ticks);
}

void interrupts_off() {
    log_simulated_call("cli");
    spend_simulated_time(machine().config.interrupt_flag_ns);
    set_simulated_interrupt_flag(false);
}

void interrupts_on() {
    log_simulated_call("sti");
    spend_simulated_time(machine().config.interrupt_flag_ns);
    set_simulated_interrupt_flag(true);
}
