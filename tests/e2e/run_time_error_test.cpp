// A duration too large ends PENDULIX.COM with the "Overflow" report before it touches
// the screen: on the console the report waits for a key, redirected it does not. Too
// little memory ends it with the "Out of memory" report in the same way, whether the
// unpacking start-up code or the program's own start-up finds it short.

#include "host_files.h"
#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"
#include "tools/test_driver/fill_pattern.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Each cell outside the rows the report wrote still holds the driver's fill pattern,
// in the pattern's attribute.
void expect_pattern_except(const DriverResult& result, const std::map<int, std::string>& written) {
    for (int row = 1; row <= result.after.rows; ++row) {
        const auto text = written.find(row);
        const size_t written_length = text == written.end() ? 0 : text->second.size();
        for (int column = 1; column <= result.after.columns; ++column) {
            const char character = result.rows[row - 1][column - 1];
            if (static_cast<size_t>(column) <= written_length) {
                EXPECT_EQ(character, text->second[column - 1])
                    << "row " << row << " col " << column;
            } else {
                EXPECT_EQ(character, fill_pattern_character(row, column))
                    << "row " << row << " col " << column;
            }
            EXPECT_EQ(result.attributes[row - 1][column - 1], fill_pattern_attribute)
                << "row " << row << " col " << column;
        }
    }
}

const std::string report_start = "Overflow in module PENDULIX at address ";

// The report on the console: row 2 (after the leading line end) holds the report, row 4
// the key prompt; the program waited for a key.
void expect_console_report(const PcOutcome& outcome, const std::string& start) {
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);

    const std::string message = result.rows[1].substr(0, start.size() + 9);
    EXPECT_TRUE(std::regex_match(message, std::regex(start + "[0-9A-F]{4}:[0-9A-F]{4}")))
        << result.rows[1];
    expect_pattern_except(result, {{2, message}, {4, "Hit any key to return to system"}});
    EXPECT_EQ(result.after.cursor_row, 5);
    EXPECT_EQ(result.after.cursor_column, 1);

    // The driver starts feeding keys two seconds after the child starts; a program that
    // did not wait for one would have ended long before.
    EXPECT_GE(result.keys_fed, 1);
    EXPECT_GE(result.child_ticks, 36);
}

void expect_redirected_report(const PcOutcome& outcome, const std::string& start) {
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);

    EXPECT_TRUE(std::regex_match(outcome.child_output,
                                 std::regex("\r\n" + start + "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << "output: [" << outcome.child_output << "]";
    expect_pattern_except(result, {});
    EXPECT_EQ(result.after.cursor_row, 1);
    EXPECT_EQ(result.after.cursor_column, 1);
    EXPECT_LT(result.child_ticks, 18);
}

struct TooLargeCase {
    const char* name;
    const char* tail;
    NotOn not_on = {};
};

void PrintTo(const TooLargeCase& c, std::ostream* out) {
    *out << "tail \"" << c.tail << "\"";
}

class OverflowReport : public PcCaseTest<TooLargeCase> {};

// The driver fills the screen and puts the cursor at row 1, column 1; the report's
// leading line end moves it to row 2.
TEST_P(OverflowReport, OnTheConsoleWaitsForAKeyAndLeavesTheScreenAlone) {
    const auto& [emulator, c] = GetParam();
    expect_console_report(run_on_pc({.pc = emulator,
                                     .driver = {.fill_screen = true, .feed_keys = true},
                                     .child_tail = c.tail,
                                     .time_limit_seconds = 30}),
                          report_start);
}

TEST_P(OverflowReport, RedirectedGoesToTheOutputWithoutWaiting) {
    const auto& [emulator, c] = GetParam();
    expect_redirected_report(run_on_pc({.pc = emulator,
                                        .driver = {.fill_screen = true, .redirect_output = true},
                                        .child_tail = c.tail,
                                        .time_limit_seconds = 20}),
                             report_start);
}

const TooLargeCase too_large_cases[] = {
    {"AboveInt32", " 3000000000"},
    {"NegativeHalfBeyondInt32", " -2147483648.5"},
    {"BeyondDouble", " 1E400"},
};

INSTANTIATE_TEST_SUITE_P(Tails, OverflowReport, on_each_pc(too_large_cases),
                         pc_case_name<TooLargeCase>);

// The memory block the driver leaves the child, in paragraphs, from the sizes of the
// packed file and of the image it unpacks.
struct MemoryCase {
    const char* name;
    uint16_t (*child_paragraphs)(uintmax_t file_size, uintmax_t image_size);
    NotOn not_on = {};
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

const MemoryCase memory_cases[] = {
    // Room to load the file but not to unpack the image: the unpacking code reports.
    {"TooSmallToUnpack",
     [](uintmax_t file_size, uintmax_t image_size) {
         return static_cast<uint16_t>((0x100 + (file_size + image_size) / 2) / 16);
     }},
    // Room for the image and 2 KB, less than the image with its 4 KB stack: the program's
    // own start-up reports.
    {"TooSmallForTheStack",
     [](uintmax_t, uintmax_t image_size) {
         return static_cast<uint16_t>((0x100 + image_size + 2048) / 16);
     }},
};

class OutOfMemoryReport : public PcCaseTest<MemoryCase> {
  protected:
    int child_paragraphs() const {
        const MemoryCase& c = std::get<1>(this->GetParam());
        return c.child_paragraphs(std::filesystem::file_size(PENDULIX_COM_PATH),
                                  std::filesystem::file_size(PENDULIX_IMAGE_PATH));
    }
};

const std::string memory_report_start = "Out of memory in module PENDULIX at address ";

TEST_P(OutOfMemoryReport, OnTheConsoleWaitsForAKeyAndLeavesTheScreenAlone) {
    const Pc emulator = std::get<0>(GetParam());
    expect_console_report(run_on_pc({.pc = emulator,
                                     .driver = {.fill_screen = true,
                                                .feed_keys = true,
                                                .child_paragraphs = child_paragraphs()},
                                     .time_limit_seconds = 30}),
                          memory_report_start);
}

TEST_P(OutOfMemoryReport, RedirectedGoesToTheOutputWithoutWaiting) {
    const Pc emulator = std::get<0>(GetParam());
    expect_redirected_report(run_on_pc({.pc = emulator,
                                        .driver = {.fill_screen = true,
                                                   .redirect_output = true,
                                                   .child_paragraphs = child_paragraphs()},
                                        .time_limit_seconds = 20}),
                             memory_report_start);
}

INSTANTIATE_TEST_SUITE_P(Blocks, OutOfMemoryReport, on_each_pc(memory_cases),
                         pc_case_name<MemoryCase>);

// The paragraphs the program's start-up (dos/start.S) asks of its block, from the program
// segment prefix to the top of its stack, as the linker worked them out for this build:
// `__memory_paragraphs` in the image's link map. The unpacking code before it needs less.
int needed_paragraphs() {
    const std::string map = read_whole_file(PENDULIX_IMAGE_MAP_PATH);
    std::smatch value;
    if (!std::regex_search(map, value, std::regex("0x([0-9a-f]+) +__memory_paragraphs =")))
        return 0;
    return std::stoi(value[1].str(), nullptr, 16);
}

struct EdgeOfMemoryCase {
    const char* name;
    int paragraphs_short; // of what the program needs
    bool runs;            // or reports "Out of memory"
    NotOn not_on = {};
};

void PrintTo(const EdgeOfMemoryCase& c, std::ostream* out) {
    *out << c.paragraphs_short << " paragraphs short";
}

const EdgeOfMemoryCase edge_of_memory_cases[] = {
    {.name = "ExactlyWhatItNeeds", .paragraphs_short = 0, .runs = true},
    {.name = "OneParagraphShort", .paragraphs_short = 1, .runs = false},
};

class EdgeOfMemory : public PcCaseTest<EdgeOfMemoryCase> {};

// Redirected, so that the report does not wait for a key either way.
TEST_P(EdgeOfMemory, ExactlyTheNeededBlockRunsAndOneParagraphLessDoesNot) {
    const auto& [emulator, c] = GetParam();
    const int needed = needed_paragraphs();
    ASSERT_GT(needed, 0) << "no __memory_paragraphs in " << PENDULIX_IMAGE_MAP_PATH;
    const PcOutcome outcome =
        run_on_pc({.pc = emulator,
                   .driver = {.fill_screen = true,
                              .redirect_output = true,
                              .child_paragraphs = needed - c.paragraphs_short},
                   .child_tail = " 5 blank",
                   .time_limit_seconds = 30});
    if (!c.runs) {
        expect_redirected_report(outcome, memory_report_start);
        return;
    }
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    expect_machine_given_back(*outcome.result);
    EXPECT_EQ(outcome.child_output.find("Out of memory"), std::string::npos)
        << outcome.child_output;
    EXPECT_TRUE(find_count_line(outcome.child_output, values_line(5))) << outcome.child_output;
}

INSTANTIATE_TEST_SUITE_P(Blocks, EdgeOfMemory, on_each_pc(edge_of_memory_cases),
                         pc_case_name<EdgeOfMemoryCase>);

} // namespace
