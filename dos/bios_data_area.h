#pragma once
// The fields of the BIOS data area (segment 0040h) that the program and the project's
// DOS tools read, by their offsets in that segment. The unpacking stub
// (dos/packer/unpack_stub.S) reads the tick count at the same offset.

#include <stdint.h>

constexpr uint16_t bios_data_segment = 0x40;
// Byte: the display page shown (int 10h function 05h sets it).
constexpr uint16_t bios_active_page = 0x62;
// Double word: the timer ticks since midnight, which the BIOS timer handler counts.
constexpr uint16_t bios_tick_count = 0x6C;
// Byte: set by the BIOS timer handler when the count passes midnight; int 1Ah function
// 00h hands it back and clears it, and DOS moves its date on when it gets it so.
constexpr uint16_t bios_day_rollover = 0x70;
