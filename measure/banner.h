#pragma once
// Rows 1 to 5: clears the screen and writes the banner, the usage lines and the heading
// of the live difference line, leaving the cursor at the start of row 6.

#include "measure/run_settings.h"

void show_banner(const RunSettings& settings);
