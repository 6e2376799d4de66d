#pragma once
// Rows 8 to 15: the counts of the run and their rates per second.

#include "measure/measurement_run.h"

void print_report(const RunSettings& settings, const RunResults& results);
