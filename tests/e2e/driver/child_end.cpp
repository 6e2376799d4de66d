#include "child_end.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"

// Shared with the handler in child_end_handler.S, which reads and writes them at the
// child's DOS calls; the main sequence sets them only while the handler is not installed.
extern "C" {
void child_end_handler();
volatile uint16_t child_end_calls_left;
volatile uint16_t child_end_terminate_call;
FarAddress child_end_previous;
}

namespace {

constexpr uint8_t dos_vector = 0x21;
constexpr uint16_t terminate_function = 0x4C00;

} // namespace

void start_child_end(uint16_t at_call) {
    asm volatile("cli" ::: "memory");
    child_end_calls_left = at_call;
    child_end_terminate_call = terminate_function | child_end_return_code;
    child_end_previous = vector_table_entry(dos_vector);
    set_vector_table_entry(dos_vector,
                           own_far_address(reinterpret_cast<const void*>(&child_end_handler)));
    asm volatile("sti" ::: "memory");
}

void stop_child_end() {
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(dos_vector, child_end_previous);
    asm volatile("sti" ::: "memory");
}
