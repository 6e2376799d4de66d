#include "tools/test_driver/driver_options.h"

namespace {

// The decimal digits after the letter at `i`, which is left at the last of them.
uint16_t read_number(const char* tail, uint8_t length, uint8_t& i) {
    uint16_t number = 0;
    while (i + 1 < length && tail[i + 1] >= '0' && tail[i + 1] <= '9')
        number = static_cast<uint16_t>(number * 10 + (tail[++i] - '0'));
    return number;
}

} // namespace

DriverOptions read_driver_options(const char* tail, uint8_t length) {
    DriverOptions options{};
    options.child_tail = tail + length;
    for (uint8_t i = 0; i < length; ++i) {
        const char letter = static_cast<char>(tail[i] & ~0x20);
        if (tail[i] == ':') {
            options.child_tail = tail + i + 1;
            options.child_tail_length = static_cast<uint8_t>(length - i - 1);
            break;
        }
        options.redirect_output |= letter == 'O';
        options.forty_columns |= letter == 'W';
        options.fifty_rows |= letter == 'L';
        options.fill_screen |= letter == 'F';
        options.enable_rtc |= letter == 'R';
        options.fastest_rtc |= letter == 'H';
        options.feed_keys |= letter == 'K';
        options.set_alarm |= letter == 'A';
        options.fast_timer |= letter == 'T';
        options.clock_set_back |= letter == 'B';
        options.break_checking_on |= letter == 'X';
        options.tick_reader |= letter == 'Z';
        options.clock_hardware |= letter == 'C';
        if (letter == 'M')
            options.child_paragraphs = read_number(tail, length, i);
        if (letter == 'E')
            options.end_at_get_time = read_number(tail, length, i);
        if (letter == 'P')
            options.display_page = static_cast<uint8_t>(read_number(tail, length, i));
        if (letter == 'N')
            options.ticks_before_midnight = read_number(tail, length, i);
    }
    return options;
}
