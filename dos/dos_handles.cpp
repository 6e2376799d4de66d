#include "dos/dos_handles.h"

bool handle_is_console(uint16_t handle, uint16_t console_side_bit) {
    uint16_t function = 0x4400;
    uint16_t information;
    bool failed;
    asm volatile("int $0x21" : "+a"(function), "=d"(information), "=@ccc"(failed) : "b"(handle));
    if (failed)
        return false;
    const uint16_t wanted = device_bit | console_side_bit;
    return (information & wanted) == wanted;
}
