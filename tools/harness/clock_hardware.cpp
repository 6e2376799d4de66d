#include "tools/harness/clock_hardware.h"

#include "dos/bios_data_area.h"
#include "dos/far_memory.h"
#include "platform/far_address.h"
#include "probes/clock_readers.h"
#include "tools/harness/io_ports.h"
#include "tools/harness/vector_hook.h"

namespace {

struct ClockTime {
    uint8_t hours, minutes, seconds; // binary
};

uint8_t from_bcd(uint8_t bcd) {
    return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

uint8_t to_bcd(uint8_t value) {
    return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

// Function 02h: CH hours, CL minutes, DH seconds, in BCD; carry set if the clock is not
// running.
bool read_rtc_time(ClockTime& time) {
    uint16_t cx, dx;
    bool failed;
    asm volatile("clc\n\tint $0x1A" : "=@ccc"(failed), "=c"(cx), "=d"(dx) : "a"(0x0200) : "memory");
    time = {from_bcd(static_cast<uint8_t>(cx >> 8)), from_bcd(static_cast<uint8_t>(cx)),
            from_bcd(static_cast<uint8_t>(dx >> 8))};
    return !failed;
}

ClockTime later_by(ClockTime time, uint8_t seconds) {
    uint32_t second_of_day = (time.hours * 60u + time.minutes) * 60u + time.seconds + seconds;
    second_of_day %= 24u * 60u * 60u;
    return {static_cast<uint8_t>(second_of_day / 3600),
            static_cast<uint8_t>(second_of_day / 60 % 60),
            static_cast<uint8_t>(second_of_day % 60)};
}

} // namespace

bool set_bios_alarm(uint8_t seconds_ahead) {
    ClockTime now;
    if (!read_rtc_time(now))
        return false;
    const ClockTime alarm = later_by(now, seconds_ahead);
    const uint16_t cx = static_cast<uint16_t>(to_bcd(alarm.hours) << 8 | to_bcd(alarm.minutes));
    const uint16_t dx = static_cast<uint16_t>(to_bcd(alarm.seconds) << 8);
    uint16_t ax = 0x0600;
    bool failed;
    // A BIOS without the function may return with the carry as it found it: set it first.
    asm volatile("stc\n\tint $0x1A" : "=@ccc"(failed), "+a"(ax) : "c"(cx), "d"(dx) : "memory");
    return !failed;
}

void clear_bios_alarm() {
    asm volatile("int $0x1A" : : "a"(0x0700) : "memory", "cc");
}

uint8_t cmos_rate_of_hertz(uint16_t hertz) {
    // 32768 >> (r - 1) for r from 3 (8192 a second) to 15 (2 a second).
    for (uint8_t rate = 3; rate <= 15; ++rate) {
        if (hertz == (32768u >> (rate - 1)))
            return rate;
    }
    return 0;
}

namespace {

constexpr uint16_t master_mask_port = 0x21;
constexpr uint16_t slave_mask_port = 0xA1;
constexpr uint8_t cascade_irq_bit = 0x04;
constexpr uint8_t rtc_irq_bit = 0x01;

uint8_t read_cmos(uint8_t index) {
    out_port(cmos_index_port, index);
    return in_port(cmos_data_port);
}

void write_cmos(uint8_t index, uint8_t value) {
    out_port(cmos_index_port, index);
    out_port(cmos_data_port, value);
}

// The clock's registers A and B and both masks, read with interrupts already off.
RtcSettings current_rtc_settings() {
    return RtcSettings{read_cmos(cmos_status_a), read_cmos(cmos_status_b), in_port(slave_mask_port),
                       in_port(master_mask_port)};
}

} // namespace

RtcSettings read_rtc_settings() {
    interrupts_off();
    const RtcSettings settings = current_rtc_settings();
    interrupts_on();
    return settings;
}

RtcSettings enable_rtc_periodic_interrupt(uint8_t rate) {
    interrupts_off();
    const RtcSettings saved = current_rtc_settings();
    write_cmos(cmos_status_a, static_cast<uint8_t>((saved.register_a & ~cmos_rate_bits) |
                                                   (rate & cmos_rate_bits)));
    write_cmos(cmos_status_b, static_cast<uint8_t>(saved.register_b | cmos_periodic_enable_bit));
    out_port(slave_mask_port, static_cast<uint8_t>(saved.slave_mask & ~rtc_irq_bit));
    out_port(master_mask_port, static_cast<uint8_t>(saved.master_mask & ~cascade_irq_bit));
    read_cmos(cmos_status_c);
    interrupts_on();
    return saved;
}

void restore_rtc(const RtcSettings& saved) {
    interrupts_off();
    write_cmos(cmos_status_b, saved.register_b);
    write_cmos(cmos_status_a, saved.register_a);
    out_port(slave_mask_port, saved.slave_mask);
    out_port(master_mask_port, saved.master_mask);
    read_cmos(cmos_status_c);
    interrupts_on();
}

// Shared with the handler in fast_timer.S, which reads and writes them at interrupt time;
// the main sequence changes them only with interrupts off.
extern "C" {
void fast_timer_handler();
volatile uint16_t fast_timer_countdown;
volatile uint16_t fast_timer_every;
FarAddress fast_timer_previous;
}

namespace {

constexpr uint8_t timer_vector = 0x08;
const VectorHook fast_timer_hook = {timer_vector, fast_timer_handler, &fast_timer_previous};

constexpr uint16_t channel_0_port = 0x40;
constexpr uint16_t timer_mode_port = 0x43;
// Channel 0, low byte then high byte, mode 3 (square wave), binary: the BIOS's setting.
constexpr uint8_t channel_0_square_wave = 0x36;
// Channel 0's counter latched (select bits 00, access bits 00).
constexpr uint8_t channel_0_latch = 0x00;

void set_channel_0_divisor(uint16_t divisor) {
    out_port(timer_mode_port, channel_0_square_wave);
    out_port(channel_0_port, static_cast<uint8_t>(divisor));
    out_port(channel_0_port, static_cast<uint8_t>(divisor >> 8));
}

} // namespace

void start_fast_timer(uint16_t divisor, uint16_t bios_every) {
    interrupts_off();
    fast_timer_every = bios_every;
    fast_timer_countdown = bios_every;
    hook(fast_timer_hook);
    set_channel_0_divisor(divisor);
    interrupts_on();
}

void stop_fast_timer() {
    interrupts_off();
    set_channel_0_divisor(0); // 0 stands for 65536
    unhook(fast_timer_hook);
    interrupts_on();
}

uint16_t read_timer_highest_count() {
    const uint16_t start = peek_word(bios_data_segment, bios_tick_count);
    // From the next tick to the one after it, each wait at most 65,535 reads: a tick
    // comes in far fewer on every PC here, also just after the timer was set (when the
    // first tick may take up to a whole period).
    uint16_t reads = 0xFFFF;
    while (peek_word(bios_data_segment, bios_tick_count) == start)
        if (--reads == 0)
            return 0;
    const uint16_t first = peek_word(bios_data_segment, bios_tick_count);
    reads = 0xFFFF;
    uint16_t highest = 0;
    while (peek_word(bios_data_segment, bios_tick_count) == first) {
        if (--reads == 0)
            return 0;
        interrupts_off();
        out_port(timer_mode_port, channel_0_latch);
        const uint8_t low = in_port(channel_0_port);
        const uint16_t count = static_cast<uint16_t>(low | in_port(channel_0_port) << 8);
        interrupts_on();
        if (count > highest)
            highest = count;
    }
    return highest;
}
