#include "tools/harness/dos_calls.h"

#include "dos/code_segment.h"

extern "C" {
// The stack pointer across EXEC, which early DOS versions do not preserve.
uint16_t exec_saved_stack_pointer;
}

namespace {

struct ExecParameters {
    uint16_t environment_segment;
    uint16_t tail_offset;
    uint16_t tail_segment;
    uint16_t first_fcb_offset;
    uint16_t first_fcb_segment;
    uint16_t second_fcb_offset;
    uint16_t second_fcb_segment;
};
static_assert(sizeof(ExecParameters) == 14, "the layout DOS reads for EXEC");

// Length byte, up to 126 characters, carriage return.
char child_tail[128];
ExecParameters exec_parameters;

// One int 21h call with every general register in and out; true when DOS set the carry
// flag (failure).
struct Registers {
    uint16_t ax, bx, cx, dx;
};

bool call_dos(Registers& r) {
    bool failed;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory");
    return failed;
}

} // namespace

bool shrink_own_memory(uint16_t paragraphs) {
    Registers r{0x4A00, paragraphs, 0, 0};
    return !call_dos(r);
}

uint16_t create_file(const char* name) {
    Registers r{0x3C00, 0, 0, segment_offset(name)};
    return call_dos(r) ? no_handle : r.ax;
}

void write_handle(uint16_t handle, const char* bytes, uint16_t length) {
    Registers r{0x4000, handle, length, segment_offset(bytes)};
    call_dos(r);
}

void close_handle(uint16_t handle) {
    Registers r{0x3E00, handle, 0, 0};
    call_dos(r);
}

uint16_t duplicate_handle(uint16_t handle) {
    Registers r{0x4500, handle, 0, 0};
    return call_dos(r) ? no_handle : r.ax;
}

void force_duplicate_handle(uint16_t source, uint16_t target) {
    Registers r{0x4600, source, target, 0};
    call_dos(r);
}

uint16_t run_child(const char* name, const char* tail, uint8_t length) {
    if (length > 126) {
        length = 126;
    }
    child_tail[0] = static_cast<char>(length);
    for (uint8_t i = 0; i < length; ++i) {
        child_tail[1 + i] = tail[i];
    }
    child_tail[1 + length] = '\r';
    const uint16_t segment = code_segment();
    exec_parameters.environment_segment = 0;
    exec_parameters.tail_offset = segment_offset(child_tail);
    exec_parameters.tail_segment = segment;
    exec_parameters.first_fcb_offset = 0x5C;
    exec_parameters.first_fcb_segment = segment;
    exec_parameters.second_fcb_offset = 0x6C;
    exec_parameters.second_fcb_segment = segment;

    bool failed;
    uint16_t ax = 0x4B00;
    uint16_t bx = segment_offset(&exec_parameters);
    uint16_t dx = segment_offset(name);
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %%sp, %%cs:exec_saved_stack_pointer\n\t"
                 "int $0x21\n\t"
                 ".globl child_exec_return\n"
                 "child_exec_return:\n\t"
                 "movw %%cs, %%bx\n\t"
                 "movw %%bx, %%ss\n\t"
                 "movw %%cs:exec_saved_stack_pointer, %%sp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "=@ccc"(failed), "+a"(ax), "+b"(bx), "+d"(dx)
                 :
                 : "ecx", "esi", "edi", "memory");
    return failed ? ax : 0;
}

uint16_t child_return_code() {
    Registers r{0x4D00, 0, 0, 0};
    call_dos(r);
    return r.ax;
}
