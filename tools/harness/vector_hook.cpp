#include "tools/harness/vector_hook.h"

#include "dos/code_segment.h"
#include "dos/far_memory.h"

void hook(const VectorHook& hook) {
    *hook.previous = vector_table_entry(hook.vector);
    set_vector_table_entry(hook.vector,
                           own_far_address(reinterpret_cast<const void*>(hook.handler)));
}

void unhook(const VectorHook& hook) {
    set_vector_table_entry(hook.vector, *hook.previous);
}
