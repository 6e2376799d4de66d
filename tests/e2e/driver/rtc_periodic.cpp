#include "rtc_periodic.h"

#include "io_ports.h"

namespace {

constexpr uint16_t cmos_index_port = 0x70;
constexpr uint16_t cmos_data_port = 0x71;
constexpr uint16_t master_mask_port = 0x21;
constexpr uint16_t slave_mask_port = 0xA1;
constexpr uint8_t periodic_enable = 0x40;
constexpr uint8_t rate_1024_hz = 0x06;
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

} // namespace

RtcSettings enable_rtc_periodic_interrupt() {
    asm volatile("cli");
    RtcSettings saved{read_cmos(0x0A), read_cmos(0x0B), in_port(slave_mask_port),
                      in_port(master_mask_port)};
    write_cmos(0x0A, static_cast<uint8_t>((saved.register_a & 0xF0) | rate_1024_hz));
    write_cmos(0x0B, static_cast<uint8_t>(saved.register_b | periodic_enable));
    out_port(slave_mask_port, static_cast<uint8_t>(saved.slave_mask & ~rtc_irq_bit));
    out_port(master_mask_port, static_cast<uint8_t>(saved.master_mask & ~cascade_irq_bit));
    read_cmos(0x0C);
    asm volatile("sti");
    return saved;
}

void restore_rtc(const RtcSettings& saved) {
    asm volatile("cli");
    write_cmos(0x0B, saved.register_b);
    write_cmos(0x0A, saved.register_a);
    out_port(slave_mask_port, saved.slave_mask);
    out_port(master_mask_port, saved.master_mask);
    read_cmos(0x0C);
    asm volatile("sti");
}
