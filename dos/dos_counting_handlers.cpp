// The counting handlers' addresses: each handler's code starts right after its record
// (dos/counting_handlers.S), in the program's one segment.

#include "probes/counting_handlers.h"

#include "dos/code_segment.h"

FarAddress counting_handler_of(const InterruptCounter& counter) {
    return FarAddress{static_cast<uint16_t>(segment_offset(&counter) + sizeof(InterruptCounter)),
                      code_segment()};
}
