#pragma once
// Doubles laid into a pattern of fixed-point "#" fields (optional decimal point) and
// literal text. The values go in order into the fields; the literal text after a value's
// field, up to the next field or the end of the pattern, follows it; when values
// outnumber fields the pattern starts again from its beginning. A value too wide for its
// field is marked with "%". An empty pattern, one with no field, or a field wider than
// 24 characters is the run-time error "Illegal function call".

#include <stdint.h>

struct FieldText {
    static constexpr uint16_t capacity = 255;
    char chars[capacity];
    uint16_t length;
};

// `pattern` is NUL-terminated. Only finite values are given.
FieldText format_fields(const char* pattern, const double* values, uint8_t value_count);
