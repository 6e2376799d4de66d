#pragma once
// The program's one straight sequence: settings, banner, run, report. Returning from it
// ends the process with exit status 0.

extern "C" void dos_program_main();
