// The DOS package as a user and FreeDOS's installers get it: PENDULIX.ZIP in the layout of
// a FreeDOS package (its description in APPINFO, the program in BIN, the guide and the
// licence in DOC\PENDULIX, the sources in SOURCE\PENDULIX), every name 8.3, the guide
// readable on an 80-column DOS screen, and the program unpacked from it runs.

#include "host_files.h"
#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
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

// Unpacks the archive `zip` into `folder`; false if unzip reports any fault (CRC included).
bool unpack(const std::string& zip, const fs::path& folder) {
    const std::string command =
        std::string(UNZIP_PATH) + " -q '" + zip + "' -d '" + folder.string() + "'";
    return std::system(command.c_str()) == 0;
}

bool unpack_package(const fs::path& folder) {
    return unpack(PENDULIX_ZIP_PATH, folder);
}

const char package_name[] = "PENDULIX";

// One part of a DOS path: a name of 1 to 8 characters and, after a point, an extension
// of 1 to 3, in upper case, of the characters DOS takes in a file name.
bool is_dos_name(const std::string& part) {
    static const std::regex dos_name("[A-Z0-9_$~!#%&@^()-]{1,8}([.][A-Z0-9_$~!#%&@^()-]{1,3})?");
    return std::regex_match(part, dos_name);
}

std::vector<std::string> parts_of(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char character : path) {
        if (character == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += character;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

TEST(Package, HoldsTheProgramGuideLicenceDescriptionAndSources) {
    std::vector<std::string> files;
    for (const std::string& entry : archive_entries()) {
        if (entry.back() != '/')
            files.push_back(entry);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{
                         "APPINFO/PENDULIX.LSM", "BIN/PENDULIX.COM", "DOC/PENDULIX/LICENSE.TXT",
                         "DOC/PENDULIX/PENDULIX.TXT", "SOURCE/PENDULIX/SOURCES.ZIP"}));
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    EXPECT_EQ(read_whole_file(folder.path / "BIN/PENDULIX.COM"),
              read_whole_file(PENDULIX_COM_PATH));
    EXPECT_EQ(read_whole_file(folder.path / "DOC/PENDULIX/PENDULIX.TXT"),
              read_whole_file(PENDULIX_GUIDE_PATH));
    std::string licence = read_whole_file(std::string(SOURCE_DIR_PATH) + "/LICENSE");
    ASSERT_NE(licence.find("MIT License"), std::string::npos);
    std::string licence_crlf;
    for (const char character : licence)
        licence_crlf += character == '\n' ? std::string("\r\n") : std::string(1, character);
    EXPECT_EQ(read_whole_file(folder.path / "DOC/PENDULIX/LICENSE.TXT"), licence_crlf);
}

// What FreeDOS's installers require of a package: every path 8.3 in upper case, only
// subfolders of the DOS directory (nothing at the root, no absolute or parent paths, no
// drive letters), and the description APPINFO\<package>.LSM.
TEST(Package, FollowsTheRulesOfFreeDosInstallers) {
    const std::vector<std::string> entries = archive_entries();
    ASSERT_FALSE(entries.empty());
    bool description_found = false;
    for (const std::string& entry : entries) {
        EXPECT_EQ(entry.find('\\'), std::string::npos) << entry;
        EXPECT_EQ(entry.find(':'), std::string::npos) << entry;
        EXPECT_NE(entry.front(), '/') << entry;
        const std::vector<std::string> parts = parts_of(entry);
        ASSERT_FALSE(parts.empty()) << entry;
        for (const std::string& part : parts)
            EXPECT_TRUE(is_dos_name(part)) << entry << ": \"" << part << "\" is no 8.3 name";
        EXPECT_TRUE(parts.size() >= 2 || entry.back() == '/')
            << entry << " lies at the archive's root";
        description_found |= entry == std::string("APPINFO/") + package_name + ".LSM";
    }
    EXPECT_TRUE(description_found);
}

// The description as FreeDOS's installers and package lists read it: "Begin3", a field per
// line ("Name: value", continued on indented lines), "End", CR LF line ends, printable ASCII.
TEST(Package, DescriptionHasEveryFieldOfAnLsm) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const std::string lsm = read_whole_file(folder.path / "APPINFO/PENDULIX.LSM");
    ASSERT_FALSE(lsm.empty());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < lsm.size()) {
        const size_t end = lsm.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line " << lines.size() + 1 << " has no CR LF";
        lines.push_back(lsm.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Begin3");
    EXPECT_EQ(lines.back(), "End");
    std::map<std::string, std::string> fields;
    std::vector<std::string> order;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 79u) << line;
        for (const char character : line)
            EXPECT_TRUE(character >= 0x20 && character <= 0x7E) << line;
        if (!line.empty() && line[0] == ' ') {
            ASSERT_FALSE(order.empty()) << "a continuation before any field: " << line;
            continue;
        }
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string name = line.substr(0, colon);
        EXPECT_EQ(fields.count(name), 0u) << name << " twice";
        fields[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Title", "Version", "Entered-date", "Description",
                                               "Summary", "Keywords", "Author", "Maintained-by",
                                               "Primary-site", "Platforms", "Copying-policy"}));
    EXPECT_EQ(fields["Title"], "Pendulix");
    // The version the banner shows.
    EXPECT_EQ(fields["Version"], "2.58");
    EXPECT_TRUE(
        std::regex_match(fields["Entered-date"], std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]")))
        << fields["Entered-date"];
    EXPECT_NE(fields["Platforms"].find("DOS"), std::string::npos);
    EXPECT_NE(fields["Platforms"].find("80386 or later"), std::string::npos);
    EXPECT_EQ(fields["Copying-policy"].rfind("MIT License", 0), 0u);
}

// The sources as FreeDOS packages carry them: SOURCE\<package>\SOURCES.ZIP, with their own
// names and folders, enough to build the program again.
TEST(Package, CarriesTheSourcesThatBuildTheProgram) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const fs::path sources = folder.path / "sources";
    ASSERT_TRUE(unpack((folder.path / "SOURCE/PENDULIX/SOURCES.ZIP").string(), sources));
    for (const char* name :
         {"LICENSE", "README.md", "CMakeLists.txt", "dos/start.S", "dos/com.ld",
          "measure/program.cpp", "dist/PENDULIX.TXT", "dist/PENDULIX.LSM", "dist/make-package"}) {
        EXPECT_EQ(read_whole_file(sources / name),
                  read_whole_file(std::string(SOURCE_DIR_PATH) + "/" + name))
            << name;
    }
    EXPECT_FALSE(fs::exists(sources / "build"));
    EXPECT_FALSE(fs::exists(sources / "tests/dosbox-x/node_modules"));
}

class PackagedProgram : public PcTest {};

// BIN\PENDULIX.COM of the unpacked tree runs on every PC. The driver leaves the real-time
// clock as the emulator's BIOS set it: its periodic
// interrupt off, so the 70h count is 0, as the guide tells the user to expect.
TEST_P(PackagedProgram, RunsFromTheUnpackedArchive) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const PcOutcome outcome = run_on_pc({.pc = GetParam(), .time_limit_seconds = 40},
                                        (folder.path / "BIN/PENDULIX.COM").string());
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
