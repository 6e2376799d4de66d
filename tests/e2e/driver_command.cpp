#include "driver_command.h"

std::string driver_option_letters(const DriverSettings& settings) {
    const std::pair<bool, char> flags[] = {
        {settings.forty_columns, 'W'},  {settings.fifty_rows, 'L'},
        {settings.fill_screen, 'F'},    {settings.redirect_output, 'O'},
        {settings.enable_rtc, 'R'},     {settings.feed_keys, 'K'},
        {settings.set_alarm, 'A'},      {settings.fast_timer, 'T'},
        {settings.clock_set_back, 'B'}, {settings.break_checking_on, 'X'},
    };
    std::string letters;
    for (const auto& [on, letter] : flags) {
        if (on) {
            letters += letter;
        }
    }
    if (settings.child_paragraphs > 0) {
        letters += "M" + std::to_string(settings.child_paragraphs);
    }
    return letters;
}

std::string driver_command(const DriverSettings& settings, const std::string& child_tail,
                           const std::string& driver) {
    return driver + " " + driver_option_letters(settings) + ":" + child_tail;
}
