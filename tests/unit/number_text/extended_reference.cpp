#include "extended_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

long double extended_power_of_ten(int power) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", power);
    return std::strtold(text, nullptr);
}

WideFloat wide_from_extended(long double value) {
    // The x87 layout: the 64-bit significand, then sign and 15-bit biased exponent.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    WideFloat wide;
    std::memcpy(&wide.significand, bytes, 8);
    wide.exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
    return wide;
}

long double extended_from_wide(WideFloat value) {
    return std::ldexp(static_cast<long double>(value.significand),
                      value.exponent - wide_exponent_bias - 63);
}

namespace {

int floor_divide(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) {
        --quotient;
    }
    return static_cast<int>(quotient);
}

} // namespace

DecimalDigits reference_decimal_digits(double value) {
    DecimalDigits result{};
    if (value == 0) {
        result.digit_count = 1;
        result.digits[0] = '0';
        return result;
    }
    result.negative = std::signbit(value);
    long double f = std::fabs(static_cast<long double>(value));
    const WideFloat form = wide_from_extended(f);
    const long long e = form.exponent;
    const long long t = static_cast<long long>(form.significand >> 56);
    int exponent = floor_divide(19728 * e + 77 * (e / 256) + 154 * t - 323162868, 65536);

    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int sign = exponent < 0 ? 1 : -1;
    for (int place = 1; place <= 64; place *= 8) {
        const int digit = magnitude / place % 8;
        if (digit != 0) {
            f *= extended_power_of_ten(sign * digit * place);
        }
    }
    if (f >= 1.0L - std::ldexp(922.0L, -64)) {
        f *= extended_power_of_ten(-1);
        ++exponent;
    }
    result.exponent = static_cast<int16_t>(exponent);

    using Wide = unsigned __int128;
    Wide fraction = static_cast<Wide>(std::ldexp(f, 72));
    const Wide half_bit = static_cast<Wide>(std::ldexp(f, 73)) & 1;
    fraction += (922 + half_bit) << 8;
    const Wide mask = (static_cast<Wide>(1) << 72) - 1;
    int last_non_zero = 0;
    for (int i = 0; i < 16; ++i) {
        fraction *= 10;
        result.digits[i] = static_cast<char>('0' + static_cast<int>(fraction >> 72));
        fraction &= mask;
        if (result.digits[i] != '0') {
            last_non_zero = i;
        }
    }
    result.digit_count = static_cast<uint8_t>(last_non_zero + 1);
    return result;
}
