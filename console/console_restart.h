#pragma once
// For the host, where one process runs the program many times (tests, the simulated-PC
// tool): the console forgets the screen size, the window, the cursor and whether
// standard output is the console, so that its next operation starts it again as the
// first operation of a fresh program does. The DOS program never calls it.

void restart_console();
