#pragma once
// Other software setting the clock back across half a day during a child, and forward
// again: before the child the BIOS tick count is set to 23:30:00 (int 1Ah function 01h); a
// handler on the user timer hook (1Ch) then, 36 ticks (two seconds) after it is armed,
// takes 13 hours of ticks off the BIOS tick count at 0040:006Ch, from which DOS reads
// its time, and 36 ticks later puts them back. The DOS date is not touched, as setting
// the time leaves it alone.

// Sets the time and hooks 1Ch.
void start_clock_set_back();

// Unhooks 1Ch, giving back the handler it found.
void stop_clock_set_back();
