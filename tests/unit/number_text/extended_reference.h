#pragma once
// A second implementation of the decimal digit algorithm on the host's x87 extended
// type, whose products are rounded to a 64-bit significand, to nearest, ties to even,
// by the hardware. The integer code under test is compared against it.

#include "console/decimal_digits.h"
#include "console/wide_float.h"

#include <cfloat>

static_assert(LDBL_MANT_DIG == 64, "the reference needs the x87 80-bit extended type");

// 10^power correctly rounded to the extended type by the C library.
long double extended_power_of_ten(int power);

// The same number in the integer code's working form.
WideFloat wide_from_extended(long double value);
long double extended_from_wide(WideFloat value);

DecimalDigits reference_decimal_digits(double value);
