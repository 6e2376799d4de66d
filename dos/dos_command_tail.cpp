// The command tail read in place: a .COM program's segment starts with its program
// segment prefix, so the tail's bytes sit at offset 81h of the program's own data.

#include "platform/command_tail.h"

extern "C" const char psp_command_tail[command_tail_capacity]; // placed by dos/com.ld

const char* command_tail_bytes() {
    return psp_command_tail;
}
