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
    dos_take_day_rollover();
    const int32_t time_of_day = peek_dos_time_of_day();
    return {static_cast<uint8_t>(time_of_day / 360000),
            static_cast<uint8_t>(time_of_day / 6000 % 60),
            static_cast<uint8_t>(time_of_day / 100 % 60), static_cast<uint8_t>(time_of_day % 100)};
}

struct DosDateFields {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};

// The calendar date of a day counted from 1 January 1980 (the Gregorian calendar's days
// from 1 March of year 0, in 400-year eras).
DosDateFields date_of_day(int32_t days_since_1980) {
    constexpr int64_t days_from_year_0_to_1980 = 723120; // 1 March of year 0 to 1 January 1980
    const int64_t days = days_since_1980 + days_from_year_0_to_1980;
    const int64_t era = days / 146097;
    const int64_t day_of_era = days - era * 146097;
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    return {static_cast<uint16_t>(era * 400 + year_of_era + (month <= 2)),
            static_cast<uint8_t>(month),
            static_cast<uint8_t>(day_of_year - (153 * month_from_march + 2) / 5 + 1)};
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
    if (m.config.time_limit_ns != 0 && m.now_ns > m.config.time_limit_ns)
        throw TimeLimitPassed{m.now_ns};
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

// Get Date (int 21h function 2Ah).
int32_t read_dos_date() {
    log_simulated_call("date");
    spend_simulated_time(machine().config.read_dos_date_ns);
    dos_take_day_rollover();
    const DosDateFields date = date_of_day(peek_dos_date());
    return static_cast<int32_t>(uint32_t(date.year) << 16 | uint32_t(date.month) << 8 | date.day);
}

int32_t read_bios_ticks() {
    log_simulated_call("ticks");
    spend_simulated_time(machine().config.read_bios_ticks_ns);
    bios_take_day_rollover();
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
