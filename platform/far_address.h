#pragma once
// A real-mode code address as the DOS vector services give and take it:
// the 16-bit offset first, then the 16-bit segment.

#include <stddef.h>
#include <stdint.h>

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

static_assert(sizeof(FarAddress) == 4, "a far address is one 32-bit vector entry");
static_assert(offsetof(FarAddress, offset) == 0, "offset comes first, as in the vector table");
static_assert(offsetof(FarAddress, segment) == 2, "segment follows the offset");

// The same address: equal segment and equal offset. Two different segment:offset pairs
// that reach the same byte are not the same address here, as for the vector table.
constexpr bool operator==(FarAddress a, FarAddress b) {
    return a.offset == b.offset && a.segment == b.segment;
}
constexpr bool operator!=(FarAddress a, FarAddress b) {
    return !(a == b);
}
