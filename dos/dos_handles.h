#pragma once
// Asking DOS what a file handle is (int 21h function 4400h, device information).

#include <stdint.h>

constexpr uint16_t standard_input_handle = 0;
constexpr uint16_t standard_output_handle = 1;

// Device information bits: the handle is a character device; for a device, whether it is
// the console's input or output side.
constexpr uint16_t device_bit = 0x0080;
constexpr uint16_t console_input_bit = 0x0001;
constexpr uint16_t console_output_bit = 0x0002;

// True when `handle` is the console device with `console_side_bit` set. A handle DOS does
// not know (carry set) is not the console.
bool handle_is_console(uint16_t handle, uint16_t console_side_bit);
