// The counting handlers' addresses: each handler's code starts right after its record
// (dos/counting_handlers.S), in the program's one segment.

#include "probes/counting_handlers.h"

#include "dos/code_segment.h"

FarAddress counting_handler_of(const InterruptCounter& counter) {
    return own_far_address(reinterpret_cast<const char*>(&counter) + sizeof(InterruptCounter));
}
