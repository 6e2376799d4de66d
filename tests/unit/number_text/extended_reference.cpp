#include "extended_reference.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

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

using Wide = unsigned __int128;

// A natural number of any size, 32-bit limbs, lowest first, no leading zero limbs.
using Natural = std::vector<uint32_t>;

Natural power_of_ten_natural(int power) {
    Natural n{1};
    for (int i = 0; i < power; ++i) {
        uint64_t carry = 0;
        for (uint32_t& limb : n) {
            const uint64_t product = uint64_t{limb} * 10 + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            n.push_back(static_cast<uint32_t>(carry));
    }
    return n;
}

int bit_length(const Natural& n) {
    return static_cast<int>(32 * (n.size() - 1)) + (32 - __builtin_clz(n.back()));
}

bool bit_at(const Natural& n, int index) {
    return index >= 0 && ((n[static_cast<size_t>(index / 32)] >> (index % 32)) & 1) != 0;
}

// -1, 0 or 1 as a < b, a == b, a > b.
int compare(const Natural& a, const Natural& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

void subtract(Natural& a, const Natural& b) { // a >= b
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t difference = int64_t{a[i]} - borrow - (i < b.size() ? int64_t{b[i]} : 0);
        borrow = difference < 0 ? 1 : 0;
        a[i] = static_cast<uint32_t>(difference + (borrow << 32));
    }
    while (a.size() > 1 && a.back() == 0)
        a.pop_back();
}

void double_it(Natural& a) {
    uint32_t carry = 0;
    for (uint32_t& limb : a) {
        const uint32_t next = limb >> 31;
        limb = (limb << 1) | carry;
        carry = next;
    }
    if (carry != 0)
        a.push_back(carry);
}

// q rounded up when `round_up`; a carry out of 64 bits moves the exponent.
WideFloat rounded(uint64_t q, int32_t exponent, bool round_up) {
    if (round_up && ++q == 0)
        return {uint64_t{1} << 63, exponent + 1};
    return {q, exponent};
}

// The integer n as a WideFloat, rounded to nearest, ties to even.
WideFloat nearest_to_natural(const Natural& n) {
    const int bits = bit_length(n);
    uint64_t top = 0;
    for (int i = bits - 1; i >= bits - 64; --i)
        top = (top << 1) | (bit_at(n, i) ? 1 : 0);
    const bool half = bit_at(n, bits - 65);
    bool below_half = false;
    for (int i = bits - 66; i >= 0 && !below_half; --i)
        below_half = bit_at(n, i);
    const bool round_up = half && (below_half || (top & 1) != 0);
    // n = top * 2^(bits - 64) + rest, and the value of {top, e} is top * 2^(e - bias - 63).
    return rounded(top, wide_exponent_bias + 63 + bits - 64, round_up);
}

// 1 / d for an integer d > 1 as a WideFloat, rounded to nearest, ties to even: the
// quotient 2^K / d with K = bits(d) + 63 lies in (2^63, 2^64), one bit at a time.
WideFloat nearest_to_reciprocal(const Natural& d) {
    const int shift = bit_length(d) + 63;
    Natural remainder{1};
    uint64_t quotient = 0;
    for (int i = 0; i < shift; ++i) {
        double_it(remainder);
        quotient <<= 1;
        if (compare(remainder, d) >= 0) {
            subtract(remainder, d);
            quotient |= 1;
        }
    }
    double_it(remainder);
    const int against_half = compare(remainder, d);
    const bool round_up = against_half > 0 || (against_half == 0 && (quotient & 1) != 0);
    return rounded(quotient, wide_exponent_bias + 63 - shift, round_up);
}

// a * b rounded to a 64-bit significand, to nearest, ties to even.
WideFloat product_rounded(WideFloat a, WideFloat b) {
    const Wide product = static_cast<Wide>(a.significand) * b.significand;
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    const int cut = (product >> 127) != 0 ? 64 : 63;
    const uint64_t top = static_cast<uint64_t>(product >> cut);
    const Wide rest = product & ((static_cast<Wide>(1) << cut) - 1);
    const Wide half = static_cast<Wide>(1) << (cut - 1);
    const bool round_up = rest > half || (rest == half && (top & 1) != 0);
    return rounded(top, a.exponent + b.exponent - wide_exponent_bias + (cut - 63), round_up);
}

// The bias: 0.4998 of a unit in the sixteenth digit of a fraction in [0.1, 1), that is
// 4998 / 10^20, in whole units of 2^-64, rounded to nearest.
uint64_t digit_bias_units() {
    const Wide numerator = static_cast<Wide>(4998) << 64;
    const Wide denominator = static_cast<Wide>(10000000000ULL) * 10000000000ULL;
    return static_cast<uint64_t>((numerator + denominator / 2) / denominator);
}

int floor_divide(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) {
        --quotient;
    }
    return static_cast<int>(quotient);
}

// f as a fraction of 2^72: floor(f * 2^72), and the first bit below it.
struct Fixed72 {
    Wide units;
    int next_bit;
};

Fixed72 fixed72(WideFloat f) {
    const int shift = f.exponent - wide_exponent_bias - 63 + 72;
    if (shift >= 0)
        return {static_cast<Wide>(f.significand) << shift, 0};
    return {static_cast<Wide>(f.significand >> -shift),
            static_cast<int>((f.significand >> (-shift - 1)) & 1)};
}

// f >= 1 - bias * 2^-64, compared exactly.
bool reaches_threshold(WideFloat f, uint64_t bias) {
    const int power_of_two = f.exponent - wide_exponent_bias;
    if (power_of_two >= 0)
        return true;
    if (power_of_two < -1)
        return false;
    // f = significand * 2^-64 here.
    return f.significand >= (~uint64_t{0} - bias + 1);
}

} // namespace

WideFloat exact_power_of_ten(int power) {
    static std::map<int, WideFloat> known;
    const auto found = known.find(power);
    if (found != known.end())
        return found->second;
    const Natural magnitude = power_of_ten_natural(power < 0 ? -power : power);
    const WideFloat value =
        power <= 0 && power != 0 ? nearest_to_reciprocal(magnitude) : nearest_to_natural(magnitude);
    known.emplace(power, value);
    return value;
}

DecimalDigits reference_decimal_digits(double value) {
    DecimalDigits result{};
    if (value == 0) {
        result.digit_count = 1;
        result.digits[0] = '0';
        return result;
    }
    result.negative = std::signbit(value);
    // The magnitude in the working form, exactly: a double's value is an integer times a
    // power of two, which the x87 type holds without rounding.
    WideFloat f = wide_from_extended(std::fabs(static_cast<long double>(value)));
    // The estimate of the decimal exponent is a step of the algorithm itself, not a derived
    // constant: another estimate, even one as good, would scale by other powers of ten and
    // round differently.
    const long long e = f.exponent;
    const long long t = static_cast<long long>(f.significand >> 56);
    int exponent = floor_divide(19728 * e + 77 * (e / 256) + 154 * t - 323162868, 65536);

    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int sign = exponent < 0 ? 1 : -1;
    for (int place = 1; place <= 64; place *= 8) {
        const int digit = magnitude / place % 8;
        if (digit != 0) {
            f = product_rounded(f, exact_power_of_ten(sign * digit * place));
        }
    }
    const uint64_t bias = digit_bias_units();
    if (reaches_threshold(f, bias)) {
        f = product_rounded(f, exact_power_of_ten(-1));
        ++exponent;
    }
    result.exponent = static_cast<int16_t>(exponent);

    const Fixed72 start = fixed72(f);
    Wide fraction = start.units + ((static_cast<Wide>(bias) + start.next_bit) << 8);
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
