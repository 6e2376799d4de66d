// Whole 5-second runs of PENDULIX.COM with the real-time clock's periodic interrupt on:
// the counts agree with each other and with the machine's rates, every rate matches its
// count, and the report lands where it belongs on every kind of screen and output.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"
#include "tools/test_driver/fill_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int seconds = 5;
const long ticks_in_five_seconds = bios_ticks_in(seconds);
constexpr long rtc_tolerance = 100;

struct RunCase {
    const char* name;
    // The screen's size (`forty_columns`, `fifty_rows`), the output (`redirect_output`),
    // the real-time clock's periodic interrupt at 1024 per second (`enable_rtc`) and the
    // display page shown (`display_page`).
    DriverSettings driver = {};
    const char* tail = "";
    // The WebAssembly DOSBox-X now and then crashes inside its own code when the clock's
    // 1024 Hz interrupt meets the file writes of a redirected run, so there such a case
    // runs without the periodic interrupt.
    bool without_periodic_interrupt_on_dosbox_x = false;
    NotOn not_on = {};
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << "options \"" << driver_option_letters(c.driver) << "\", tail \"" << c.tail << "\"";
}

struct Counts {
    long values, dos_ticks, timer, user_timer, alarm, rtc;
};

// Finds every count line in `text`, checks each printed rate against its count and
// returns the counts.
Counts read_counts(const std::string& text) {
    const std::pair<CountLineKind, long Counts::*> lines[] = {
        {values_line(seconds), &Counts::values},
        {dos_ticks_line, &Counts::dos_ticks},
        {timer_line, &Counts::timer},
        {user_timer_line, &Counts::user_timer},
        {alarm_line, &Counts::alarm},
        {rtc_line, &Counts::rtc},
    };
    Counts counts{};
    for (const auto& [kind, field] : lines) {
        const auto line = find_count_line(text, kind);
        if (!line) {
            ADD_FAILURE() << "no line for \"" << kind.label << "\" in:\n" << text;
            continue;
        }
        EXPECT_EQ(line->rate, rate_text(line->count, seconds, 0)) << kind.label;
        counts.*field = line->count;
    }
    return counts;
}

void expect_plausible_counts(const Counts& counts, long expected_rtc) {
    EXPECT_EQ(counts.timer, counts.user_timer);
    EXPECT_LE(std::labs(counts.timer - ticks_in_five_seconds), 2) << counts.timer;
    EXPECT_LE(std::labs(counts.dos_ticks - counts.timer), 1) << counts.dos_ticks;
    EXPECT_LE(std::labs(counts.values - counts.dos_ticks), 1) << counts.values;
    EXPECT_EQ(counts.alarm, 0);
    EXPECT_LE(std::labs(counts.rtc - expected_rtc), rtc_tolerance) << counts.rtc;
}

bool periodic_interrupt_on(Pc emulator, const RunCase& c) {
    return c.driver.enable_rtc &&
           !(emulator == Pc::dosbox_x && c.without_periodic_interrupt_on_dosbox_x);
}

std::string average_row(long hundred_thousandths) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%05ld", hundred_thousandths / 100000,
                  hundred_thousandths % 100000);
    return std::string("          The average increment over this period was ") + text + " second.";
}

// Rows 8 to 15 of an 80-column screen, exactly, for the counts found.
std::vector<std::string> expected_report_rows(const Counts& counts, long average) {
    return {expected_count_line(counts.values, seconds, values_line(seconds)),
            average_row(average),
            "",
            expected_count_line(counts.dos_ticks, seconds, dos_ticks_line),
            expected_count_line(counts.timer, seconds, timer_line),
            expected_count_line(counts.user_timer, seconds, user_timer_line),
            expected_count_line(counts.alarm, seconds, alarm_line),
            expected_count_line(counts.rtc, seconds, rtc_line)};
}

std::vector<std::string> split_crlf_lines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(output.substr(start, end - start));
    }
    EXPECT_EQ(start, output.size()) << "the output does not end with CR LF";
    return lines;
}

// The live text of a redirected run: one difference text per unique reading, each read
// on from the one before. Returns the sum of their steps in hundredths.
long check_live_text(const std::string& live, long value_count) {
    constexpr size_t width = 21;
    EXPECT_EQ(live.size(), value_count * width) << live;
    long sum = 0;
    for (size_t at = 0; at + width <= live.size(); at += width) {
        const std::string text = live.substr(at, width);
        EXPECT_TRUE(is_consistent_difference_text(text)) << text;
        if (at > 0) {
            EXPECT_EQ(text.substr(8, 5), live.substr(at - width, 5)) << "not chained at " << at;
        }
        sum += std::stol(text.substr(16, 2)) * 100 + std::stol(text.substr(19, 2));
    }
    return sum;
}

// The average increment as the report computes it, in double precision, rounded to the
// five decimals it prints; in hundred-thousandths of a second.
long rounded_average(long difference_sum, long value_count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", difference_sum / (value_count * 100.0));
    std::string digits(text);
    digits.erase(digits.find('.'), 1);
    return std::stol(digits);
}

void expect_blank_screen(const DriverResult& result) {
    for (int row = 1; row <= result.after.rows; ++row) {
        EXPECT_EQ(trimmed_row(result, row), "") << "the screen stays blank, row " << row;
    }
}

void check_redirected(const DriverResult& result, const std::string& output, const Counts& counts) {
    expect_blank_screen(result);
    const std::vector<std::string> lines = split_crlf_lines(output);
    ASSERT_GE(lines.size(), 13u) << output;
    EXPECT_EQ(lines[0].rfind("Pendulix: Version 2.58 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].size(), 79u) << lines[0];
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(lines[row - 1], expected_banner_row(row, seconds));
    }
    // Between the banner and the report's last seven lines: the live text, then the
    // report's first line, with or without a line end between them.
    std::string middle;
    for (size_t i = 5; i + 7 < lines.size(); ++i) {
        middle += lines[i];
    }
    const std::string values_row =
        expected_count_line(counts.values, seconds, values_line(seconds));
    ASSERT_GE(middle.size(), values_row.size());
    EXPECT_EQ(middle.substr(middle.size() - values_row.size()), values_row);
    const long sum =
        check_live_text(middle.substr(0, middle.size() - values_row.size()), counts.values);

    const auto average = find_average_increment(output);
    ASSERT_TRUE(average);
    EXPECT_EQ(*average, rounded_average(sum, counts.values));
    const std::vector<std::string> expected = expected_report_rows(counts, *average);
    for (size_t i = 1; i < expected.size(); ++i) {
        EXPECT_EQ(lines[lines.size() - 8 + i], expected[i]);
    }
}

void check_screen(const DriverResult& result, int columns, const Counts& counts) {
    for (const auto& row : result.attributes) {
        for (const uint8_t attribute : row) {
            ASSERT_EQ(attribute, 0x07) << "light grey on black everywhere, over the fill pattern";
        }
    }
    const auto average = find_average_increment(screen_text(result));
    ASSERT_TRUE(average);
    // The sum of the steps is the run's length in hundredths, 5 seconds and up to a tick.
    EXPECT_GE(*average * counts.values, 500 * 1000 - counts.values / 2);
    EXPECT_LE(*average * counts.values, 506 * 1000 + counts.values / 2);
    if (columns < 80) {
        return; // rows wrap on a narrow screen; the count lines were found above
    }
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(trimmed_row(result, row), expected_banner_row(row, seconds));
    }
    const std::vector<std::string> expected = expected_report_rows(counts, *average);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(trimmed_row(result, 8 + static_cast<int>(i)), expected[i]) << "row " << 8 + i;
    }
    EXPECT_EQ(result.after.cursor_row, 16);
    EXPECT_EQ(result.after.cursor_column, 1);
}

// Display page 0, when the driver showed another page: still the pattern the driver
// filled it with, since the program writes only to the page shown.
void expect_page_zero_untouched(const DriverResult& result) {
    ASSERT_EQ(result.page_zero_rows.size(), static_cast<size_t>(result.after.rows));
    for (int row = 1; row <= result.after.rows; ++row) {
        std::string pattern;
        for (int column = 1; column <= result.after.columns; ++column) {
            pattern += fill_pattern_character(row, column);
        }
        EXPECT_EQ(result.page_zero_rows[row - 1], pattern) << "page 0, row " << row;
    }
}

class FiveSecondRun : public PcCaseTest<RunCase> {};

TEST_P(FiveSecondRun, CountsAgreeAndTheReportIsWhereItBelongs) {
    const auto& [emulator, c] = GetParam();
    const bool rtc_on = periodic_interrupt_on(emulator, c);
    DriverSettings driver = c.driver;
    driver.enable_rtc = rtc_on;
    const PcOutcome outcome = run_on_pc(
        {.pc = emulator, .driver = driver, .child_tail = c.tail, .time_limit_seconds = 40});
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    const int columns = c.driver.forty_columns ? 40 : 80;
    EXPECT_EQ(result.after.columns, columns);
    EXPECT_EQ(result.after.rows, c.driver.fifty_rows ? 50 : 25);

    const bool redirected = c.driver.redirect_output;
    const Counts counts = read_counts(redirected ? outcome.child_output : screen_text(result));
    expect_plausible_counts(
        counts, rtc_on ? std::lround(seconds * periodic_interrupts_a_second(emulator)) : 0);
    if (redirected) {
        check_redirected(result, outcome.child_output, counts);
    } else {
        check_screen(result, columns, counts);
    }
    if (c.driver.display_page != 0) {
        expect_page_zero_untouched(result);
    }
}

// The screen modes and display pages are the BIOS's: on MS-DOS they are FreeDOS's PC's. v86
// has a VGA of its own under SeaBIOS's VGA BIOS: it runs the rows that change the mode or
// the page, not the blanked run, which shows nothing of the screen.
const NotOn screen_of_the_bios = {{Pc::msdos, same_pc_as_freedos}};
// Measured on pages 1, 2 and 3 of mode 01h: nothing of the run on the page shown with
// Bochs's own VGA BIOS, the whole report there with SeaBIOS's in the same Bochs.
constexpr const char* vgabios_misplaces_forty_column_pages =
    "Bochs's own VGA BIOS writes a 40-column display page other than 0 elsewhere than the "
    "page it shows (SeaBIOS's VGA BIOS in the same Bochs does not)";

const RunCase run_cases[] = {
    {.name = "LiveLine", .driver = {.fill_screen = true, .enable_rtc = true}},
    {.name = "Blanked",
     .driver = {.fill_screen = true, .enable_rtc = true},
     .tail = " Blanked",
     .not_on = {{Pc::msdos, same_pc_as_freedos}, {Pc::v86, v86_has_qemus_vga_bios}}},
    {.name = "Redirected",
     .driver = {.fill_screen = true, .redirect_output = true, .enable_rtc = true},
     .without_periodic_interrupt_on_dosbox_x = true},
    {.name = "FortyColumns",
     .driver = {.forty_columns = true, .fill_screen = true, .enable_rtc = true},
     .not_on = screen_of_the_bios},
    {.name = "FiftyRows",
     .driver = {.fifty_rows = true, .fill_screen = true, .enable_rtc = true},
     .not_on = screen_of_the_bios},
    // Another display page shown at start (the DOS prompt works on any): the program
    // writes, places the cursor and clears on that page.
    {.name = "DisplayPageOne",
     .driver = {.fill_screen = true, .enable_rtc = true, .display_page = 1},
     .not_on = screen_of_the_bios},
    {.name = "FortyColumnsOnDisplayPageThree",
     .driver = {.forty_columns = true, .fill_screen = true, .enable_rtc = true, .display_page = 3},
     .not_on = {{Pc::bochs, vgabios_misplaces_forty_column_pages},
                {Pc::msdos, same_pc_as_freedos},
                {Pc::v86, v86_has_qemus_vga_bios}}},
};

INSTANTIATE_TEST_SUITE_P(RtcOn, FiveSecondRun, on_each_pc(run_cases), pc_case_name<RunCase>);

// How a user starts it: from a batch file, twice in one DOS session, with its output
// redirected by the shell to a file or to NUL.
enum class ShellOutput { screen, file, nul };

// In the command line and the batch file, "{driver}" stands for the test driver's command
// with `driver`'s options.
struct ShellCase {
    const char* name;
    DriverSettings driver = {};
    const char* command_line;
    // RUNCASE.BAT, when the command line calls it: with CALL, as every emulator's own
    // start-up is a batch that must go on after it.
    const char* batch_file;
    ShellOutput output;
    NotOn not_on = {};
};

void PrintTo(const ShellCase& c, std::ostream* out) {
    *out << "command line \"" << c.command_line << "\", driver options "
         << driver_option_letters(c.driver);
}

std::string with_driver(const char* text, const DriverSettings& driver) {
    std::string result = text;
    const std::string placeholder = "{driver}";
    for (size_t at; (at = result.find(placeholder)) != std::string::npos;) {
        result.replace(at, placeholder.size(), driver_command(driver, ""));
    }
    return result;
}

// What one run left on the screen, or in the file the shell redirected it to.
void check_shell_run(const DriverResult& result, const std::string& output, ShellOutput kind) {
    expect_machine_given_back(result);
    if (kind == ShellOutput::nul) {
        expect_blank_screen(result);
        EXPECT_GE(result.child_ticks, ticks_in_five_seconds - 1);
        EXPECT_LE(result.child_ticks, ticks_in_five_seconds + 6);
        return;
    }
    const bool to_file = kind == ShellOutput::file;
    const Counts counts = read_counts(to_file ? output : screen_text(result));
    expect_plausible_counts(counts, to_file ? 0 : seconds * 1024);
    if (to_file) {
        check_redirected(result, output, counts);
    } else {
        check_screen(result, 80, counts);
    }
}

class FromTheShell : public PcCaseTest<ShellCase> {};

TEST_P(FromTheShell, RunsAsFromThePrompt) {
    const auto& [emulator, c] = GetParam();
    PcRequest request{.pc = emulator,
                      .time_limit_seconds = 60,
                      .command_line = with_driver(c.command_line, c.driver)};
    if (c.batch_file != nullptr) {
        request.files["RUNCASE.BAT"] = with_driver(c.batch_file, c.driver);
    }
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const auto output = outcome.files.find("OUT.TXT");
    check_shell_run(*outcome.result, output == outcome.files.end() ? "" : output->second, c.output);

    const auto first = outcome.files.find("FIRST.TXT");
    if (first != outcome.files.end()) {
        // The first of two runs: complete, and the second found the vectors as the first
        // had found them, so nothing of the first stayed behind.
        const auto first_result = parse_driver_result(first->second);
        ASSERT_TRUE(first_result) << first->second;
        check_shell_run(*first_result, "", c.output);
        EXPECT_EQ(first_result->before.vectors, outcome.result->before.vectors);
    }
}

// What the shell does with a batch file and a redirection is the kernel's and the shell's:
// on Bochs and v86 they are FreeDOS's.
const NotOn freedos_kernel = {{Pc::bochs, same_kernel_as_freedos},
                              {Pc::v86, v86_runs_freedos_kernel}};
const ShellCase shell_cases[] = {
    {.name = "BatchFile",
     .driver = {.fill_screen = true, .enable_rtc = true},
     .command_line = "CALL RUNCASE",
     .batch_file = "@ECHO OFF\r\n{driver}\r\n",
     .output = ShellOutput::screen,
     .not_on = freedos_kernel},
    {.name = "TwiceInOneSession",
     .driver = {.fill_screen = true, .enable_rtc = true},
     .command_line = "CALL RUNCASE",
     .batch_file = "@ECHO OFF\r\n{driver}\r\nCOPY RESULT.TXT FIRST.TXT > NUL\r\n{driver}\r\n",
     .output = ShellOutput::screen,
     .not_on = freedos_kernel},
    {.name = "RedirectedToFile",
     .driver = {.fill_screen = true},
     .command_line = "{driver} > OUT.TXT",
     .batch_file = nullptr,
     .output = ShellOutput::file,
     .not_on = freedos_kernel},
    {.name = "RedirectedToNul",
     .driver = {.fill_screen = true},
     .command_line = "{driver} > NUL",
     .batch_file = nullptr,
     .output = ShellOutput::nul,
     .not_on = freedos_kernel},
};

INSTANTIATE_TEST_SUITE_P(Shell, FromTheShell, on_each_pc(shell_cases), pc_case_name<ShellCase>);

} // namespace
