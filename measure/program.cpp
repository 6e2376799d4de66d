#include "measure/program.h"

#include "console/text_console.h"
#include "measure/banner.h"
#include "measure/measurement_run.h"
#include "measure/report.h"
#include "measure/run_settings.h"

extern "C" void dos_program_main() {
    const RunSettings settings = read_run_settings();
    show_banner(settings);
    const RunResults results = run_measurement(settings);
    print_report(settings, results);
    finish_console();
}
