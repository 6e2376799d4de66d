// The DOS package as a user gets it: PENDULIX.ZIP holds exactly the program and its
// guide, the guide reads on an 80-column DOS screen, and the program unpacked from the
// archive runs.

#include "host_files.h"
#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The archive's entry names, in the archive's order, as unzip lists them.
std::vector<std::string> archive_entries() {
    const std::string command = std::string(UNZIP_PATH) + " -Z1 '" + PENDULIX_ZIP_PATH + "'";
    FILE* listing = popen(command.c_str(), "r");
    std::vector<std::string> names;
    if (listing == nullptr) {
        return names;
    }
    char line[256];
    while (std::fgets(line, sizeof line, listing) != nullptr) {
        std::string name(line);
        name.erase(name.find_last_not_of("\r\n") + 1);
        names.push_back(name);
    }
    pclose(listing);
    return names;
}

// Unpacks the archive into `folder`; false if unzip reports any fault (CRC included).
bool unpack_package(const fs::path& folder) {
    const std::string command =
        std::string(UNZIP_PATH) + " -q '" + PENDULIX_ZIP_PATH + "' -d '" + folder.string() + "'";
    return std::system(command.c_str()) == 0;
}

TEST(Package, HoldsExactlyTheBuiltProgramAndTheGuide) {
    EXPECT_EQ(archive_entries(), (std::vector<std::string>{"PENDULIX.COM", "PENDULIX.TXT"}));
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    EXPECT_EQ(read_whole_file(folder.path / "PENDULIX.COM"), read_whole_file(PENDULIX_COM_PATH));
    EXPECT_EQ(read_whole_file(folder.path / "PENDULIX.TXT"), read_whole_file(PENDULIX_GUIDE_PATH));
}

// TYPE PENDULIX.TXT | MORE shows every line on one screen row: CR LF line ends, at most
// 79 characters (an 80th would move the cursor to the next row before the line end), and
// only printable ASCII, no tabs.
TEST(Package, GuideFitsAnEightyColumnDosScreen) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const std::string guide = read_whole_file(folder.path / "PENDULIX.TXT");
    ASSERT_FALSE(guide.empty());
    int line_number = 1;
    size_t start = 0;
    while (start < guide.size()) {
        const size_t end = guide.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line " << line_number << " has no CR LF";
        const std::string line = guide.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << "line " << line_number << ": " << line;
        for (const char character : line) {
            EXPECT_TRUE(character >= 0x20 && character <= 0x7E)
                << "line " << line_number << " holds character code "
                << static_cast<int>(static_cast<unsigned char>(character));
        }
        start = end + 2;
        ++line_number;
    }
}

class PackagedProgram : public PcTest {};

// The driver leaves the real-time clock as the emulator's BIOS set it: its periodic
// interrupt off, so the 70h count is 0, as the guide tells the user to expect.
TEST_P(PackagedProgram, RunsFromTheUnpackedArchive) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const PcOutcome outcome = run_on_pc({.pc = GetParam(), .time_limit_seconds = 40},
                                        (folder.path / "PENDULIX.COM").string());
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    expect_machine_given_back(*outcome.result);

    const std::string text = screen_text(*outcome.result);
    const auto values = find_count_line(text, values_line(5));
    ASSERT_TRUE(values) << describe(outcome);
    EXPECT_EQ(values->rate, rate_text(values->count, 5, 0));
    const auto rtc = find_count_line(text, rtc_line);
    ASSERT_TRUE(rtc) << describe(outcome);
    EXPECT_EQ(rtc->count, 0);
}

INSTANTIATE_TEST_SUITE_P(Unpacked, PackagedProgram, each_pc(), pc_test_name);

} // namespace
