#include "dos_services.h"

namespace {

struct Registers {
    uint16_t ax, bx, cx, dx;
};

// One int 21h call with AX to DX in and out; true when DOS set the carry flag.
bool call_dos(Registers& r) {
    bool failed;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory");
    return failed;
}

uint16_t own_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t offset_of(const void* address) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

struct ExecParameters {
    uint16_t environment_segment;
    uint16_t tail_offset;
    uint16_t tail_segment;
    uint16_t first_fcb_offset;
    uint16_t first_fcb_segment;
    uint16_t second_fcb_offset;
    uint16_t second_fcb_segment;
};
static_assert(sizeof(ExecParameters) == 14, "the block DOS reads for EXEC");

char child_tail[128]; // length byte, up to 126 characters, carriage return
ExecParameters exec_parameters;

} // namespace

extern "C" {
// The stack pointer across EXEC, which early DOS versions do not keep.
uint16_t exec_saved_stack_pointer;
}

bool shrink_own_memory(uint16_t paragraphs) {
    Registers r{0x4A00, paragraphs, 0, 0};
    return !call_dos(r);
}

uint32_t get_interrupt_vector(uint8_t vector) {
    uint16_t segment;
    uint16_t offset;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %0\n\t"
                 "popw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(static_cast<uint16_t>(0x3500 | vector)));
    return static_cast<uint32_t>(segment) << 16 | offset;
}

void set_interrupt_vector(uint8_t vector, uint32_t handler) {
    asm volatile("pushw %%ds\n\t"
                 "movw %%cx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | vector)),
                   "c"(static_cast<uint16_t>(handler >> 16)), "d"(static_cast<uint16_t>(handler))
                 : "memory");
}

void set_own_interrupt_vector(uint8_t vector, void (*handler)()) {
    set_interrupt_vector(vector, static_cast<uint32_t>(own_segment()) << 16 |
                                     offset_of(reinterpret_cast<const void*>(handler)));
}

bool run_child(const char* name, const char* tail, uint8_t length) {
    if (length > 126)
        length = 126;
    child_tail[0] = static_cast<char>(length);
    for (uint8_t i = 0; i < length; ++i)
        child_tail[1 + i] = tail[i];
    child_tail[1 + length] = '\r';
    const uint16_t segment = own_segment();
    exec_parameters = {0, offset_of(child_tail), segment, 0x5C, segment, 0x6C, segment};

    bool failed;
    uint16_t ax = 0x4B00;
    uint16_t bx = offset_of(&exec_parameters);
    uint16_t dx = offset_of(name);
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %%sp, %%cs:exec_saved_stack_pointer\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bx\n\t"
                 "movw %%bx, %%ss\n\t"
                 "movw %%cs:exec_saved_stack_pointer, %%sp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "=@ccc"(failed), "+a"(ax), "+b"(bx), "+d"(dx)
                 :
                 : "ecx", "esi", "edi", "memory");
    return !failed;
}

uint16_t child_return_code() {
    Registers r{0x4D00, 0, 0, 0};
    call_dos(r);
    return r.ax;
}

uint16_t create_file(const char* name) {
    Registers r{0x3C00, 0, 0, offset_of(name)};
    return call_dos(r) ? no_handle : r.ax;
}

void write_handle(uint16_t handle, const char* bytes, uint16_t length) {
    Registers r{0x4000, handle, length, offset_of(bytes)};
    call_dos(r);
}

void close_handle(uint16_t handle) {
    Registers r{0x3E00, handle, 0, 0};
    call_dos(r);
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=q"(value) : "r"(segment), "b"(offset));
    return value;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%%bx), %0" : "=r"(value) : "r"(segment), "b"(offset));
    return value;
}

uint8_t own_prefix_byte(uint16_t offset) {
    return peek_byte(own_segment(), offset);
}
