#pragma once
// A finite double's sign, first significant decimal digits (at most 16, taken after a
// bias of 0.4998 of a unit in the sixteenth digit is added, then cut) and decimal
// exponent: the magnitude is 0.d1d2...dn * 10^exponent. Integer arithmetic only.

#include <stdint.h>

struct DecimalDigits {
    bool negative;       // sign bit set and value not zero
    uint8_t digit_count; // 1 to 16
    char digits[16];     // ASCII; first not '0', last not '0'; "0" alone for zero
    int16_t exponent;    // 0 for zero
};

DecimalDigits decimal_digits(double value);
