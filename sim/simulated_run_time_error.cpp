#include "sim/simulated_run_time_error.h"

#include "runtime/run_time_error.h"

[[noreturn]] void run_time_error(RunTimeError error) {
    throw SimulatedRunTimeError{static_cast<uint8_t>(error), simulated_error_location};
}
