#include "console/integer_text.h"

IntegerText format_integer(int32_t value) {
    // The magnitude as unsigned, so that the most negative value needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
    char reversed[10];
    uint8_t digit_count = 0;
    do {
        reversed[digit_count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    IntegerText text;
    text.chars[0] = value < 0 ? '-' : ' ';
    for (uint8_t i = 0; i < digit_count; ++i) {
        text.chars[1 + i] = reversed[digit_count - 1 - i];
    }
    text.chars[1 + digit_count] = ' ';
    text.length = static_cast<uint8_t>(digit_count + 2);
    return text;
}
