#include "driver_command.h"

std::string driver_option_letters(const DriverSettings& settings) {
    const std::pair<bool, char> flags[] = {
        {settings.forty_columns, 'W'},  {settings.fifty_rows, 'L'},
        {settings.fill_screen, 'F'},    {settings.redirect_output, 'O'},
        {settings.enable_rtc, 'R'},     {settings.feed_keys, 'K'},
        {settings.set_alarm, 'A'},      {settings.fast_timer, 'T'},
        {settings.clock_set_back, 'B'}, {settings.break_checking_on, 'X'},
        {settings.tick_reader, 'Z'},    {settings.fastest_rtc, 'H'},
        {settings.clock_hardware, 'C'},
    };
    const std::pair<int, char> numbers[] = {
        {settings.child_paragraphs, 'M'},
        {settings.end_at_get_time, 'E'},
        {settings.ticks_before_midnight, 'N'},
        {settings.display_page, 'P'},
    };
    std::string letters;
    for (const auto& [on, letter] : flags) {
        if (on) {
            letters += letter;
        }
    }
    for (const auto& [number, letter] : numbers) {
        if (number > 0) {
            letters += letter + std::to_string(number);
        }
    }
    return letters;
}

std::string driver_command(const DriverSettings& settings, const std::string& child_tail,
                           const std::string& driver) {
    return driver + " " + driver_option_letters(settings) + ":" + child_tail;
}
