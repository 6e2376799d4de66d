// The simulated PC stands in for the real one in every flow test, so the program must
// leave the same text behind on both: the same rows where the clock's own figures are
// masked, and counts that agree within the rate differences of the two machines.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include "measure/difference_line.h"
#include "sim/simulated_output.h"
#include "sim/simulated_program.h"
#include "sim/simulated_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

struct AgreementCase {
    const char* name;
    // What the real run asks of the test driver. The simulated PC replays the same machine:
    // the screen's size (`forty_columns`, `fifty_rows`), redirected output, the clock's
    // periodic interrupt (`enable_rtc`) and the fast timer (08h at 1193182 / 1193 a
    // second, every 55th interrupt a BIOS tick).
    DriverSettings driver = {};
    const char* tail;
    // The WebAssembly DOSBox-X crashed inside its own code (a WebAssembly RuntimeError)
    // after the report of this redirected blanked run in two of four tries, both runs of
    // the one retry included, so there the case is skipped and says so.
    bool crashes_dosbox_x = false;
    NotOn not_on = {};
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name << " \"" << c.tail << "\", driver options " << driver_option_letters(c.driver);
}

uint8_t screen_columns(const AgreementCase& c) {
    return c.driver.forty_columns ? 40 : 80;
}

uint8_t screen_rows(const AgreementCase& c) {
    return c.driver.fifty_rows ? 50 : 25;
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Every digit becomes '#', and so does the hexadecimal address of a run-time error: the
// two machines' clocks and load addresses differ, the text around them may not.
std::string masked_digits(std::string text) {
    text = std::regex_replace(text, std::regex("address [0-9A-F]{4}:[0-9A-F]{4}"),
                              "address ####:####");
    for (char& c : text)
        if (c >= '0' && c <= '9')
            c = '#';
    return text;
}

// The live line's place on its row, counted from 0.
constexpr size_t live_line_start = live_line_column - 1;

bool holds_live_line(const std::string& row) {
    return row.size() >= live_line_start + difference_line_length &&
           is_consistent_difference_text(row.substr(live_line_start, difference_line_length));
}

// A row without the live line, whose last step depends on where each machine's clock
// stood when the run began.
std::string without_live_line(std::string row) {
    row.resize(std::max(row.size(), live_line_start + difference_line_length), ' ');
    row.replace(live_line_start, difference_line_length, difference_line_length, '.');
    return trimmed(row);
}

SimulatedProgramSetup simulated_setup(const AgreementCase& c) {
    SimulatedProgramSetup setup;
    setup.screen.columns = screen_columns(c);
    setup.screen.rows = screen_rows(c);
    setup.output_is_console = !c.driver.redirect_output;
    setup.command_tail = c.tail;
    if (c.driver.enable_rtc)
        setup.pc.rtc_rate = {1024, 1};
    if (c.driver.fast_timer) {
        setup.pc.timer_rate = {1193182, 1193};
        setup.pc.bios_every = 55;
    }
    return setup;
}

std::vector<std::string> simulated_rows(uint8_t rows) {
    std::vector<std::string> text;
    for (uint8_t row = 1; row <= rows; ++row)
        text.push_back(trimmed(simulated_screen_row(row)));
    return text;
}

// The counts of the report lines that both machines must reproduce closely.
void expect_counts_agree(const std::string& real, const std::string& simulated) {
    const CountLineKind kinds[] = {values_line(5),  dos_ticks_line, timer_line,
                                   user_timer_line, alarm_line,     rtc_line};
    for (const CountLineKind& kind : kinds) {
        const auto real_line = find_count_line(real, kind);
        const auto simulated_line = find_count_line(simulated, kind);
        ASSERT_TRUE(real_line && simulated_line) << kind.label;
        // Either run may last one BIOS tick longer than the other: a count may differ by
        // what one tick brings, 1 through 08h and 1Ch, about 56 through 70h at 1024 a second.
        EXPECT_NEAR(real_line->count, simulated_line->count, 1 + real_line->count / 80)
            << kind.label;
    }
}

class SimulatedPcAgreement : public PcCaseTest<AgreementCase> {};

TEST_P(SimulatedPcAgreement, SameTextAsTheRealProgram) {
    const auto& [emulator, c] = GetParam();
    if (emulator == Pc::dosbox_x && c.crashes_dosbox_x) {
        GTEST_SKIP() << "DOSBox-X crashes inside its own code after this run";
    }
    const PcOutcome real = run_on_pc(
        {.pc = emulator, .driver = c.driver, .child_tail = c.tail, .time_limit_seconds = 40});
    ASSERT_TRUE(real.finished_in_time && real.result) << describe(real);
    const SimulatedProgramEnd end = run_simulated_program(simulated_setup(c));
    EXPECT_EQ(end.exit_status, real.result->return_code);

    if (c.driver.redirect_output) {
        const std::string& simulated = simulated_output_bytes();
        EXPECT_EQ(masked_digits(simulated), masked_digits(real.child_output));
        if (!end.run_time_error)
            expect_counts_agree(real.child_output, simulated);
        return;
    }
    const std::vector<std::string> simulated = simulated_rows(screen_rows(c));
    ASSERT_EQ(simulated.size(), real.result->rows.size());
    for (int row = 1; row <= screen_rows(c); ++row) {
        const std::string real_row = trimmed_row(*real.result, row);
        const std::string& simulated_row = simulated[row - 1];
        if (holds_live_line(real_row)) {
            // Where the live line stands (row 6, or higher after the report scrolled) the
            // last step depends on where each machine's clock stood when the run began.
            EXPECT_TRUE(holds_live_line(simulated_row)) << simulated_row;
            EXPECT_EQ(masked_digits(without_live_line(simulated_row)),
                      masked_digits(without_live_line(real_row)))
                << "row " << row;
        } else {
            EXPECT_EQ(masked_digits(simulated_row), masked_digits(real_row)) << "row " << row;
        }
    }
    std::string simulated_text;
    for (const std::string& row : simulated)
        simulated_text += row + std::string(screen_columns(c) - row.size(), ' ');
    expect_counts_agree(screen_text(*real.result), simulated_text);
}

// On MS-DOS the screens are the BIOS's of FreeDOS's PC; its own are the redirected
// stream and the screen of a run that reads its clock.
// v86's RTC raises fewer periodic interrupts than it is set to (at most one a slice of its
// CPU and 1,000 a second), which the simulated PC's clock does not: the RTC rows of the
// other tests hold what it raises.
constexpr const char* v86_rtc_is_short =
    "v86's RTC raises fewer periodic interrupts than the simulated PC's, as the Bios and "
    "V86Rtc cases hold";

const AgreementCase agreement_cases[] = {
    {.name = "LiveLineWithClock",
     .driver = {.enable_rtc = true},
     .tail = " 5",
     .not_on = {{Pc::v86, v86_rtc_is_short}}},
    {.name = "Blanked", .tail = " 5 blank", .not_on = {{Pc::msdos, same_pc_as_freedos}}},
    {.name = "FortyColumns",
     .driver = {.forty_columns = true},
     .tail = " 5",
     .not_on = {{Pc::msdos, same_pc_as_freedos}}},
    {.name = "FiftyRows",
     .driver = {.fifty_rows = true, .enable_rtc = true},
     .tail = " 5 Blanked",
     .not_on = {{Pc::msdos, same_pc_as_freedos}, {Pc::v86, v86_rtc_is_short}}},
    {.name = "RedirectedBlanked",
     .driver = {.redirect_output = true},
     .tail = " 5 blank",
     .crashes_dosbox_x = true},
    {.name = "RedirectedOverflow", .driver = {.redirect_output = true}, .tail = " 3000000000"},
    {.name = "FastTimer",
     .driver = {.fast_timer = true},
     .tail = " 5",
     .not_on = {{Pc::msdos, same_pc_as_freedos}, {Pc::v86, v86_fast_timer_in_the_bios_row}}},
    {.name = "FastTimerRedirected",
     .driver = {.redirect_output = true, .fast_timer = true},
     .tail = " 5 blank",
     .not_on = {{Pc::msdos, same_pc_as_freedos}, {Pc::v86, v86_fast_timer_in_the_bios_row}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SimulatedPcAgreement, on_each_pc(agreement_cases),
                         pc_case_name<AgreementCase>);

} // namespace
