#pragma once
// Turning the four fields of the DOS clock into hundredths of a second since midnight.

#include <stdint.h>

// (hours * 60 + minutes) * 6000 + seconds * 100 + hundredths. Every field is a byte, so
// no step can overflow even for fields out of their ranges (at most 93,355,755).
inline int32_t hundredths_since_midnight(uint8_t hours, uint8_t minutes, uint8_t seconds,
                                         uint8_t hundredths) {
    uint16_t minute_of_day = static_cast<uint16_t>(hours * 60u + minutes);
    return static_cast<int32_t>(static_cast<uint32_t>(minute_of_day) * 6000u +
                                static_cast<uint16_t>(seconds * 100u) + hundredths);
}
