#include "child_end.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"

// Shared with the handler in child_end_handler.S, which reads and writes them at the
// child's DOS calls; the main sequence sets them only while the handler is not installed.
extern "C" {
void child_end_handler();
void child_end_break_handler();
volatile uint16_t child_end_breaks;
volatile uint16_t child_end_calls_left;
volatile uint16_t child_end_terminate_call;
FarAddress child_end_previous;
}

namespace {

FarAddress break_previous;

} // namespace

namespace {

constexpr uint8_t dos_vector = 0x21;
constexpr uint8_t break_vector = 0x23;
constexpr uint16_t terminate_function = 0x4C00;

} // namespace

void start_child_end(uint16_t at_call) {
    asm volatile("cli" ::: "memory");
    child_end_calls_left = at_call;
    child_end_terminate_call = terminate_function | child_end_return_code;
    child_end_previous = vector_table_entry(dos_vector);
    set_vector_table_entry(dos_vector,
                           own_far_address(reinterpret_cast<const void*>(&child_end_handler)));
    child_end_breaks = 0;
    break_previous = vector_table_entry(break_vector);
    set_vector_table_entry(
        break_vector, own_far_address(reinterpret_cast<const void*>(&child_end_break_handler)));
    asm volatile("sti" ::: "memory");
}

uint16_t stop_child_end() {
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(dos_vector, child_end_previous);
    asm volatile("sti" ::: "memory");
    uint16_t function = 0x0B00;
    asm volatile("int $0x21" : "+a"(function) : : "memory", "cc");
    asm volatile("cli" ::: "memory");
    set_vector_table_entry(break_vector, break_previous);
    asm volatile("sti" ::: "memory");
    return child_end_breaks;
}
