#pragma once
// The program's one segment: code, data and stack of the .COM image share it.

#include "platform/far_address.h"

#include <stdint.h>

// CS, which for this program is also DS, ES and SS outside interrupt time.
inline uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The 16-bit offset of an object or code address in the program's segment.
inline uint16_t segment_offset(const volatile void* address) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

// The far address of an object or code address of the program: the program's segment
// and the offset in it, as a vector or a far jump takes it.
inline FarAddress own_far_address(const volatile void* address) {
    return FarAddress{segment_offset(address), code_segment()};
}
