// The interrupt vector table through DOS, and the addresses of the counting handlers that
// the program puts on it.

#include "platform/interrupt_vectors.h"
#include "probes/counting_handlers.h"

#include "dos/code_segment.h"

// Function 35h reads a vector into ES:BX, function 25h sets one from DS:DX. ES and DS are
// put back at once, since the compiled code relies on both holding the program's segment.
FarAddress get_interrupt_vector(uint8_t vector) {
    uint16_t function = static_cast<uint16_t>(0x3500 | vector);
    uint16_t offset;
    uint16_t segment;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %%dx\n\t"
                 "popw %%es"
                 : "+a"(function), "=b"(offset), "=d"(segment));
    return FarAddress{offset, segment};
}

void set_interrupt_vector(uint8_t vector, FarAddress handler) {
    uint16_t function = static_cast<uint16_t>(0x2500 | vector);
    asm volatile("pushw %%ds\n\t"
                 "movw %%cx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "+a"(function)
                 : "c"(handler.segment), "d"(handler.offset)
                 : "memory");
}

// Each counting handler's code starts right after its record (dos/counting_handlers.S),
// in the program's one segment.
FarAddress counting_handler_of(const InterruptCounter& counter) {
    return own_far_address(reinterpret_cast<const char*>(&counter) + sizeof(InterruptCounter));
}
