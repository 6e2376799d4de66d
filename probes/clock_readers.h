#pragma once
// The four smallest probes: the DOS time of day, the BIOS tick count and the processor's
// maskable interrupts. Each is implemented once for DOS and once for the simulated PC;
// none of them keeps state, fails, or turns interrupts on or off beyond its own job.

#include <stdint.h>

// The DOS time of day (int 21h function 2Ch) in hundredths of a second since midnight:
// (hours * 60 + minutes) * 6000 + seconds * 100 + hundredths, 0 to 8,639,999 for any
// valid DOS time. One platform call and integer arithmetic only; fields are neither
// checked nor rounded. Called back to back by the sampling loop, with interrupts on.
int32_t read_dos_time();

// The first DOS time of day that differs from `previous`, read with `read_dos_time`'s
// conversion back to back and with nothing in between: the same as calling
// `read_dos_time` until its result differs from `previous`, which is what the sampling
// loop spins on. On DOS the spin compares the raw fields of Get Time (CX:DX) with those of
// the reading before and converts only when they change; since the conversion is a
// function of the fields, equal fields give an equal reading, and a changed field set
// whose reading still equals `previous` is read past like any equal reading. Interrupts
// stay as they are; the call returns only once the clock has changed.
int32_t read_dos_time_change(int32_t previous);

// The DOS date (int 21h function 2Ah) as year * 65536 + month * 256 + day, so that a
// later date is a larger number. One platform call; the fields are not checked. DOS moves
// its date on by a day when it sees that the BIOS count passed midnight; other software
// setting the time leaves the date alone. Called only when the DOS time falls by more
// than half a day, and once before a run as the date to compare with, never in the spin.
int32_t read_dos_date();

// The BIOS count of timer ticks since midnight (int 1Ah function 00h), CX * 65536 + DX.
// The day-rollover flag is dropped, so a reading after midnight may be smaller than one
// before it.
int32_t read_bios_ticks();

// Clear and set the processor's interrupt-enable flag (CLI and STI). They do not nest:
// one `interrupts_on` releases interrupts whatever came before it. A request that arrives
// while interrupts are off is held by the interrupt controller and served after
// `interrupts_on`. The non-maskable interrupt is not affected.
void interrupts_off();
void interrupts_on();
