# pendulix_host, the portable code built for a host (natively for pendulix-sim, pendulix-check
# and the tests; with emscripten for the page's WebAssembly module, wasm/module/): included by
# the top CMakeLists.txt and by wasm/module/CMakeLists.txt, so that both build the same files.
# PENDULIX_SOURCE_DIR is the repository.

# The portable code (number text, console, measurement program, probe logic, error
# report), named once here by folder and built twice: natively over the simulated PC for
# the tests and the pendulix-sim tool, and as 16-bit real-mode code for PENDULIX.COM (see
# dos/CMakeLists.txt).
set(NUMBER_TEXT_SOURCES
    number_text/big_natural.cpp
    number_text/decimal_digits.cpp
    number_text/double_assembly.cpp
    number_text/exact_double.cpp
    number_text/field_pattern.cpp
    number_text/integer_text.cpp
    number_text/plain_digits.cpp
    number_text/powers_of_ten.cpp
    number_text/wide_float.cpp)
set(CONSOLE_SOURCES console/text_console.cpp)
set(MEASURE_SOURCES
    measure/banner.cpp
    measure/difference_line.cpp
    measure/measurement_run.cpp
    measure/program.cpp
    measure/report.cpp
    measure/run_settings.cpp)
set(PROBE_SOURCES probes/interrupt_counter.cpp)
set(RUNTIME_SOURCES runtime/error_report.cpp)
foreach(folder_list NUMBER_TEXT_SOURCES CONSOLE_SOURCES MEASURE_SOURCES PROBE_SOURCES RUNTIME_SOURCES)
    list(TRANSFORM ${folder_list} PREPEND ${PENDULIX_SOURCE_DIR}/)
endforeach()
set(PORTABLE_SOURCES ${NUMBER_TEXT_SOURCES} ${CONSOLE_SOURCES} ${MEASURE_SOURCES} ${PROBE_SOURCES}
    ${RUNTIME_SOURCES})
set(SIMULATED_PC_SOURCES
    sim/simulated_clock_readers.cpp
    sim/simulated_command_tail.cpp
    sim/simulated_counting_handlers.cpp
    sim/simulated_interrupt_vectors.cpp
    sim/simulated_output.cpp
    sim/simulated_pc.cpp
    sim/simulated_program.cpp
    sim/simulated_run_time_error.cpp
    sim/simulated_screen.cpp)
list(TRANSFORM SIMULATED_PC_SOURCES PREPEND ${PENDULIX_SOURCE_DIR}/)

add_library(pendulix_host STATIC ${PORTABLE_SOURCES} ${SIMULATED_PC_SOURCES})
target_include_directories(pendulix_host PUBLIC ${PENDULIX_SOURCE_DIR})
target_compile_options(pendulix_host PUBLIC -Wall -Wextra -Werror)

