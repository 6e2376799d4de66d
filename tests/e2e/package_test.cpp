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

// A path or word as one shell word.
std::string quoted(const std::string& text) {
    std::string word = "'";
    for (const char character : text)
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return word + "'";
}

struct CommandOutcome {
    int status;
    std::string output; // standard output and standard error
};

CommandOutcome run_shell(const std::string& script) {
    FILE* pipe = popen(("(" + script + ") 2>&1").c_str(), "r");
    CommandOutcome outcome{-1, ""};
    if (pipe == nullptr)
        return outcome;
    char block[4096];
    size_t length;
    while ((length = std::fread(block, 1, sizeof block, pipe)) > 0)
        outcome.output.append(block, length);
    outcome.status = pclose(pipe);
    return outcome;
}

// git with no configuration but the repository's own, so that the fixtures do not depend
// on the user's.
std::string git_in(const fs::path& repository) {
    return "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null " + quoted(GIT_PATH) + " -C " +
           quoted(repository.string()) + " -c user.name=Fixture -c user.email=fixture@invalid";
}

// The time of the fixtures' commit: 2026-03-14 15:09:26 UTC, as zipinfo shows it in UTC.
const char fixture_commit_time[] = "1773500966";
const char fixture_commit_zip_time[] = "20260314.150926";
// Outside a checkout the entries carry midnight UTC of the description's Entered-date.
std::string entered_date_zip_time() {
    const std::string lsm = read_whole_file(std::string(SOURCE_DIR_PATH) + "/dist/PENDULIX.LSM");
    std::smatch date;
    if (!std::regex_search(lsm, date,
                           std::regex("Entered-date: *([0-9]{4})-([0-9]{2})-([0-9]{2})")))
        return "no Entered-date";
    return date[1].str() + date[2].str() + date[3].str() + ".000000";
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A source tree with what make-package reads besides the sources: the licence, the guide
// and the package description, copied from this repository.
void write_package_files(const fs::path& tree) {
    for (const char* name : {"LICENSE", "dist/PENDULIX.TXT", "dist/PENDULIX.LSM"})
        write_file(tree / name, read_whole_file(std::string(SOURCE_DIR_PATH) + "/" + name));
}

// Runs dist/make-package on `source_tree`, with `program` as BIN\PENDULIX.COM; the shell
// text `before` (variables, umask) comes first.
CommandOutcome make_package(const fs::path& source_tree, const fs::path& program,
                            const fs::path& output, const std::string& before = "") {
    return run_shell(before + " " + quoted(MAKE_PACKAGE_PATH) + " " + quoted(source_tree.string()) +
                     " " + quoted(program.string()) + " " + quoted(output.string()) + " " +
                     quoted(ZIP_PATH));
}

// The entries of `zip` with their times, "name time" a line, the time as zipinfo shows it
// in UTC (yyyymmdd.hhmmss).
std::vector<std::string> entries_with_times(const fs::path& zip) {
    const CommandOutcome listing =
        run_shell("TZ=UTC0 " + std::string(UNZIP_PATH) + " -Z -T " + quoted(zip.string()));
    std::vector<std::string> entries;
    static const std::regex entry_line(
        R"(^\S+\s+\S+\s+\S+\s+\d+\s+\S+\s+\S+\s+(\d{8}\.\d{6})\s+(.*)$)");
    size_t start = 0;
    while (start < listing.output.size()) {
        size_t end = listing.output.find('\n', start);
        if (end == std::string::npos)
            end = listing.output.size();
        const std::string line = listing.output.substr(start, end - start);
        std::smatch match;
        if (std::regex_match(line, match, entry_line))
            entries.push_back(match[2].str() + " " + match[1].str());
        start = end + 1;
    }
    return entries;
}

// Every entry of a package made from a fixture, and of its SOURCES.ZIP, carries `time`.
void expect_every_entry_at(const fs::path& package, const std::string& time) {
    ScratchFolder unpacked;
    ASSERT_TRUE(unpack(package.string(), unpacked.path));
    for (const fs::path& zip : {package, unpacked.path / "SOURCE/PENDULIX/SOURCES.ZIP"}) {
        const std::vector<std::string> entries = entries_with_times(zip);
        EXPECT_FALSE(entries.empty()) << zip;
        for (const std::string& entry : entries)
            EXPECT_EQ(entry.substr(entry.rfind(' ') + 1), time) << zip.filename() << ": " << entry;
    }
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
    EXPECT_EQ(files, (std::vector<std::string>{"APPINFO/PENDULIX.LSM", "BIN/CLOCKS.COM",
                                               "BIN/PENDULIX.COM", "DOC/PENDULIX/LICENSE.TXT",
                                               "DOC/PENDULIX/PENDULIX.TXT",
                                               "SOURCE/PENDULIX/SOURCES.ZIP"}));
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    EXPECT_EQ(read_whole_file(folder.path / "BIN/PENDULIX.COM"),
              read_whole_file(PENDULIX_COM_PATH));
    EXPECT_EQ(read_whole_file(folder.path / "BIN/CLOCKS.COM"), read_whole_file(CLOCKS_COM_PATH));
    EXPECT_EQ(read_whole_file(folder.path / "DOC/PENDULIX/PENDULIX.TXT"),
              read_whole_file(PENDULIX_GUIDE_PATH));
    std::string licence = read_whole_file(std::string(SOURCE_DIR_PATH) + "/LICENSE");
    ASSERT_NE(licence.find("MIT License"), std::string::npos);
    std::string licence_crlf;
    for (const char character : licence)
        licence_crlf += character == '\n' ? std::string("\r\n") : std::string(1, character);
    EXPECT_EQ(read_whole_file(folder.path / "DOC/PENDULIX/LICENSE.TXT"), licence_crlf);
}

// The guide as TYPE shows it at an 80-column DOS prompt: CR LF line ends, printable ASCII,
// and no line over 79 characters (a line of 80 fills the row, and its line end then
// leaves an empty row below it). The tools that run on Linux are named only in the one
// section about them, so that the rest reads as what to do at the DOS prompt.
TEST(Package, GuideReadsAtAnEightyColumnDosPrompt) {
    const std::string guide = read_whole_file(PENDULIX_GUIDE_PATH);
    ASSERT_FALSE(guide.empty());
    const char linux_heading[] = "ON LINUX: THE TOOLS OF THE SOURCES";
    const char* const linux_words[] = {"pendulix-sim", "pendulix-check", "scripts/", "run-qemu",
                                       "pcs/"};
    static const std::regex heading("[A-Z][A-Z0-9 :,']+");
    bool in_linux_section = false;
    bool linux_section_found = false;
    size_t start = 0;
    for (int number = 1; start < guide.size(); ++number) {
        const size_t end = guide.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line " << number << " has no CR LF";
        const std::string line = guide.substr(start, end - start);
        start = end + 2;
        EXPECT_LE(line.size(), 79u) << "line " << number << ": " << line;
        for (const char character : line)
            EXPECT_TRUE(character >= 0x20 && character <= 0x7E) << "line " << number;
        if (std::regex_match(line, heading)) {
            in_linux_section = line == linux_heading;
            linux_section_found |= in_linux_section;
        }
        if (in_linux_section)
            continue;
        for (const char* word : linux_words)
            EXPECT_EQ(line.find(word), std::string::npos)
                << "line " << number << " names " << word << " outside " << linux_heading << ": "
                << line;
    }
    EXPECT_TRUE(linux_section_found) << linux_heading;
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
// line ("Name: value", or "Name:" for a field left empty; continued on indented lines),
// "End", CR LF line ends, printable ASCII.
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
        const size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string name = line.substr(0, colon);
        EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z][a-z]*(-[a-z]+)*"))) << line;
        EXPECT_EQ(fields.count(name), 0u) << name << " twice";
        const size_t value = line.find_first_not_of(' ', colon + 1);
        EXPECT_TRUE(value == std::string::npos || value > colon + 1) << line;
        fields[name] = value == std::string::npos ? "" : line.substr(value);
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
    // Where the package is published: a site (an address, or a host and its folder), not a
    // file of the package; left empty while there is none.
    EXPECT_TRUE(fields["Primary-site"].empty() ||
                std::regex_match(fields["Primary-site"],
                                 std::regex("([a-z]+://)?[a-z0-9-]+([.][a-z0-9-]+)+(/\\S*)?")))
        << fields["Primary-site"];
}

// The sources as FreeDOS packages carry them: SOURCE\<package>\SOURCES.ZIP, with their own
// names and folders, enough to build the program again: in a checkout, as HEAD holds them.
TEST(Package, CarriesTheSourcesThatBuildTheProgram) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const fs::path sources = folder.path / "sources";
    ASSERT_TRUE(unpack((folder.path / "SOURCE/PENDULIX/SOURCES.ZIP").string(), sources));
    const bool checkout =
        run_shell(git_in(SOURCE_DIR_PATH) + " ls-files --error-unmatch -- dist/PENDULIX.LSM")
            .status == 0;
    for (const char* name :
         {"LICENSE", "README.md", "CMakeLists.txt", "dos/start.S", "dos/com.ld",
          "measure/program.cpp", "dist/PENDULIX.TXT", "dist/PENDULIX.LSM", "dist/make-package"}) {
        const std::string expected =
            checkout ? run_shell(git_in(SOURCE_DIR_PATH) + " show HEAD:./" + name).output
                     : read_whole_file(std::string(SOURCE_DIR_PATH) + "/" + name);
        EXPECT_EQ(read_whole_file(sources / name), expected) << name;
    }
    EXPECT_FALSE(fs::exists(sources / "build"));
    EXPECT_FALSE(fs::exists(sources / "pcs/dosbox-x/node_modules"));
    // Left out so that the package fits a floppy: the tests with their recorded reports,
    // the pictures, the tests' boot floppies, the benchmark, the example CI suite and the
    // page build nothing of the program.
    for (const char* left_out : {"tests", "docs", "pcs/floppies", "bench", "examples", "web",
                                 "BENCHMARKS.md", "PLATFORMS.md"})
        EXPECT_FALSE(fs::exists(sources / left_out)) << left_out;
}

// What the package's sources leave out, they build without: configured as a user would,
// with the default options (the tests among them), they make the program, the same bytes
// as this build's where this build's are of the commit they hold.
TEST(Package, SourcesBuildTheProgramWithoutWhatTheyLeaveOut) {
    ScratchFolder folder;
    ASSERT_TRUE(unpack_package(folder.path));
    const fs::path sources = folder.path / "sources";
    ASSERT_TRUE(unpack((folder.path / "SOURCE/PENDULIX/SOURCES.ZIP").string(), sources));
    const fs::path build = folder.path / "build";
    const CommandOutcome built = run_shell(
        quoted(CMAKE_PATH) + " -S " + quoted(sources.string()) + " -B " + quoted(build.string()) +
        " && " + quoted(CMAKE_PATH) + " --build " + quoted(build.string()) + " -j 4");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("without the tests"), std::string::npos) << built.output;
    for (const char* made :
         {"dos/PENDULIX.COM", "pendulix-sim", "pendulix-check", "dist/PENDULIX.ZIP"})
        EXPECT_TRUE(fs::exists(build / made)) << made;
    const bool of_the_commit =
        run_shell(git_in(SOURCE_DIR_PATH) + " diff --quiet HEAD -- .").status == 0;
    if (of_the_commit) {
        EXPECT_TRUE(read_whole_file(build / "dos/PENDULIX.COM") ==
                    read_whole_file(PENDULIX_COM_PATH));
    }
}

// A 360 KB floppy holds 362,496 bytes of files: its 720 sectors of 512 bytes (40 tracks,
// 2 sides, 9 sectors) but the boot sector, two FATs of 2 sectors and a root folder of 112
// entries of 32 bytes (7 sectors), in clusters of 2 sectors. The package takes at most
// seven eighths of it, leaving room beside it (for a run's report, say).
TEST(Package, FitsA360KFloppyWithRoomToSpare) {
    constexpr uint64_t sector = 512;
    constexpr uint64_t cluster = 2 * sector;
    constexpr uint64_t root_folder_sectors = 112 * 32 / sector;
    constexpr uint64_t floppy_bytes = (40 * 2 * 9 - 1 - 2 * 2 - root_folder_sectors) * sector;
    static_assert(floppy_bytes == 362496);
    const uint64_t size = fs::file_size(PENDULIX_ZIP_PATH);
    const uint64_t on_the_floppy = (size + cluster - 1) / cluster * cluster;
    EXPECT_LE(on_the_floppy, floppy_bytes / 8 * 7)
        << "PENDULIX.ZIP is " << size << " bytes, " << on_the_floppy << " on a floppy of "
        << floppy_bytes;
}

// How a fixture's file comes to be in its source tree.
enum class Made {
    committed,            // in the commit HEAD names
    changed_after_commit, // committed, then changed in the work tree
    staged_only,          // added to git's index, not committed
    untracked,            // neither committed nor ignored
    ignored,              // matched by .gitignore
    link_out_of_tree,     // a symbolic link to a file outside the tree
    committed_link_out,   // the same link, committed
    in_cmake_build,       // in a folder that holds a CMakeCache.txt
    in_node_modules,      // in a folder named node_modules
};

// What SOURCES.ZIP holds of it.
enum class Taken {
    left_out,
    as_committed, // a file with the content it had when committed (or, outside a
                  // checkout, when made)
    as_link,      // a symbolic link to the file outside the tree, never that file's bytes
};

struct FixtureFile {
    const char* path;
    Made made;
    Taken taken;
};

const char committed_text[] = "as committed\n";
const char changed_text[] = "changed after the commit\n";
const char outside_text[] = "a host file outside the source tree\n";

// Makes the fixture's files under `tree`; `commit` runs between the files that go into the
// commit and the changes that follow it.
template <typename Commit>
void make_fixture(const fs::path& tree, const fs::path& outside,
                  const std::vector<FixtureFile>& files, Commit commit) {
    write_package_files(tree);
    write_file(outside, outside_text);
    for (const FixtureFile& file : files) {
        if (file.made == Made::committed_link_out)
            fs::create_symlink(outside, tree / file.path);
        else if (file.made == Made::committed || file.made == Made::changed_after_commit ||
                 file.made == Made::in_cmake_build || file.made == Made::in_node_modules)
            write_file(tree / file.path, committed_text);
        if (file.made == Made::in_cmake_build)
            write_file((tree / file.path).parent_path() / "CMakeCache.txt", "");
    }
    commit();
    for (const FixtureFile& file : files) {
        if (file.made == Made::changed_after_commit)
            write_file(tree / file.path, changed_text);
        else if (file.made == Made::staged_only || file.made == Made::untracked ||
                 file.made == Made::ignored)
            write_file(tree / file.path, committed_text);
        else if (file.made == Made::link_out_of_tree)
            fs::create_symlink(outside, tree / file.path);
    }
}

void expect_sources_hold(const fs::path& package, const fs::path& outside,
                         const std::vector<FixtureFile>& files) {
    ScratchFolder unpacked;
    ASSERT_TRUE(unpack(package.string(), unpacked.path));
    const fs::path sources = unpacked.path / "sources";
    ASSERT_TRUE(unpack((unpacked.path / "SOURCE/PENDULIX/SOURCES.ZIP").string(), sources));
    for (const FixtureFile& file : files) {
        const fs::path path = sources / file.path;
        switch (file.taken) {
        case Taken::left_out:
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << file.path << " was taken";
            break;
        case Taken::as_committed:
            EXPECT_FALSE(fs::is_symlink(path)) << file.path;
            EXPECT_EQ(read_whole_file(path), committed_text) << file.path;
            break;
        case Taken::as_link:
            if (!fs::is_symlink(path)) {
                ADD_FAILURE() << file.path << " is no link; it holds \"" << read_whole_file(path)
                              << "\"";
                break;
            }
            EXPECT_EQ(fs::read_symlink(path), outside) << file.path;
            break;
        }
    }
}

// In a git checkout the sources are the files of the commit HEAD names, as committed:
// nothing git does not track, no uncommitted change, and a link as the link git keeps,
// never the bytes of the file it points to.
TEST(Package, SourcesOfACheckoutAreTheFilesOfItsCommit) {
    const std::vector<FixtureFile> files = {
        {.path = "measure/kept.cpp", .made = Made::committed, .taken = Taken::as_committed},
        {.path = "notes/changed.txt",
         .made = Made::changed_after_commit,
         .taken = Taken::as_committed},
        {.path = "staged.txt", .made = Made::staged_only, .taken = Taken::left_out},
        {.path = "private-notes.txt", .made = Made::untracked, .taken = Taken::left_out},
        {.path = "build/CMakeCache.txt", .made = Made::ignored, .taken = Taken::left_out},
        {.path = "hostname", .made = Made::link_out_of_tree, .taken = Taken::left_out},
        {.path = "tracked-link", .made = Made::committed_link_out, .taken = Taken::as_link},
    };
    ScratchFolder folder;
    const fs::path tree = folder.path / "checkout";
    const fs::path outside = folder.path / "outside.txt";
    make_fixture(tree, outside, files, [&] {
        write_file(tree / ".gitignore", "/build/\n");
        ASSERT_EQ(run_shell(git_in(tree) + " init -q && " + git_in(tree) + " add -A && " +
                            "GIT_AUTHOR_DATE=@" + fixture_commit_time + " GIT_COMMITTER_DATE=@" +
                            fixture_commit_time + " " + git_in(tree) + " commit -q -m fixture")
                      .status,
                  0);
    });
    ASSERT_EQ(run_shell(git_in(tree) + " add staged.txt").status, 0);
    write_file(folder.path / "PENDULIX.COM", "program");

    const CommandOutcome made =
        make_package(tree, folder.path / "PENDULIX.COM", folder.path / "PENDULIX.ZIP");
    ASSERT_EQ(made.status, 0) << made.output;
    expect_sources_hold(folder.path / "PENDULIX.ZIP", outside, files);
    // The build says whose sources it packs, and that they are not the work tree's.
    EXPECT_NE(made.output.find("(HEAD)"), std::string::npos) << made.output;
    EXPECT_NE(made.output.find("uncommitted changes"), std::string::npos) << made.output;
    expect_every_entry_at(folder.path / "PENDULIX.ZIP", fixture_commit_zip_time);
}

// Outside a checkout (an unpacked tarball, alone or inside some other repository, such as
// a home folder kept in git) the sources are the tree's files but build folders and
// installed packages; a link stays a link, never followed out of the tree.
TEST(Package, SourcesOutsideACheckoutKeepLinksAsLinks) {
    const std::vector<FixtureFile> files = {
        {.path = "measure/kept.cpp", .made = Made::committed, .taken = Taken::as_committed},
        {.path = "private-notes.txt", .made = Made::untracked, .taken = Taken::as_committed},
        {.path = "hostname", .made = Made::link_out_of_tree, .taken = Taken::as_link},
        {.path = "out/pendulix-sim", .made = Made::in_cmake_build, .taken = Taken::left_out},
        {.path = "web/node_modules/emulators/index.js",
         .made = Made::in_node_modules,
         .taken = Taken::left_out},
    };
    for (const bool inside_a_repository : {false, true}) {
        SCOPED_TRACE(inside_a_repository ? "inside another repository" : "alone");
        ScratchFolder folder;
        if (inside_a_repository) {
            ASSERT_EQ(run_shell(git_in(folder.path) + " init -q").status, 0);
        }
        const fs::path tree = folder.path / "unpacked-tarball";
        const fs::path outside = folder.path / "outside.txt";
        make_fixture(tree, outside, files, [] {});
        write_file(folder.path / "PENDULIX.COM", "program");

        const CommandOutcome made =
            make_package(tree, folder.path / "PENDULIX.COM", folder.path / "PENDULIX.ZIP");
        ASSERT_EQ(made.status, 0) << made.output;
        expect_sources_hold(folder.path / "PENDULIX.ZIP", outside, files);
        EXPECT_NE(made.output.find("no git checkout"), std::string::npos) << made.output;
        expect_every_entry_at(folder.path / "PENDULIX.ZIP", entered_date_zip_time());
    }
}

// zip reads the names it stores one a line: a name that holds a line feed would be lost
// (in a checkout the file, outside one a folder so named whole). The build stops instead,
// naming each.
struct LineFeedCase {
    const char* what;
    bool checkout;
    const char* file;  // made, in a folder of the tree or not
    const char* named; // as the refusal shows it
};

TEST(Package, NameWithALineFeedStopsTheBuildNamingIt) {
    const LineFeedCase cases[] = {
        {.what = "a tracked file in a checkout",
         .checkout = true,
         .file = "notes/line\nfeed.txt",
         .named = "notes/line\\nfeed.txt"},
        {.what = "a folder outside a checkout",
         .checkout = false,
         .file = "odd\nfolder/kept.txt",
         .named = "odd\\nfolder/\n"},
    };
    for (const LineFeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const fs::path tree = folder.path / "tree";
        write_package_files(tree);
        write_file(tree / "measure/kept.cpp", committed_text);
        write_file(tree / c.file, committed_text);
        if (c.checkout) {
            ASSERT_EQ(run_shell(git_in(tree) + " init -q && " + git_in(tree) + " add -A && " +
                                git_in(tree) + " commit -q -m fixture")
                          .status,
                      0);
        }
        write_file(folder.path / "PENDULIX.COM", "program");
        const CommandOutcome made =
            make_package(tree, folder.path / "PENDULIX.COM", folder.path / "PENDULIX.ZIP");
        EXPECT_NE(made.status, 0) << made.output;
        EXPECT_NE(made.output.find("line feed"), std::string::npos) << made.output;
        EXPECT_NE(made.output.find(std::string("  ") + c.named), std::string::npos) << made.output;
        EXPECT_FALSE(fs::exists(folder.path / "PENDULIX.ZIP"));
    }
}

// One build of the fixture's commit: a clone of it, packed. How a second build may differ
// from the first, and the package must not: a fresh clone (other file times, another
// program file's time), a stricter umask, another time zone.
struct Build {
    const char* what;
    const char* folder;    // of the clone, in the test's scratch folder
    const char* file_time; // of every file of the clone and of the program (touch -d)
    const char* umask;
    const char* time_zone;
};

TEST(Package, TwoBuildsOfOneCommitGiveTheSameBytes) {
    ScratchFolder folder;
    const fs::path origin = folder.path / "origin";
    write_package_files(origin);
    write_file(origin / "measure/kept.cpp", committed_text);
    write_file(origin / "scripts/run", "#!/bin/sh\n");
    fs::permissions(origin / "scripts/run", fs::perms::owner_exec, fs::perm_options::add);
    ASSERT_EQ(run_shell(git_in(origin) + " init -q && " + git_in(origin) + " add -A && " +
                        "GIT_AUTHOR_DATE=@" + fixture_commit_time + " GIT_COMMITTER_DATE=@" +
                        fixture_commit_time + " " + git_in(origin) + " commit -q -m fixture")
                  .status,
              0);
    write_file(folder.path / "PENDULIX.COM", read_whole_file(PENDULIX_COM_PATH));

    // Clones `origin` and packs it as `build` says; the package's bytes.
    auto build_package = [&](const Build& build) {
        const std::string name = build.folder;
        const fs::path clone = folder.path / name;
        const fs::path program = folder.path / (name + ".COM");
        const std::string settings =
            std::string("umask ") + build.umask + "; export TZ=" + build.time_zone + ";";
        const CommandOutcome cloned = run_shell(
            settings + git_in(folder.path) + " clone -q " + quoted(origin.string()) + " " +
            quoted(clone.string()) + " && cp " + quoted((folder.path / "PENDULIX.COM").string()) +
            " " + quoted(program.string()) + " && find " + quoted(clone.string()) + " " +
            quoted(program.string()) + " -exec touch -h -d " + build.file_time + " {} +");
        EXPECT_EQ(cloned.status, 0) << cloned.output;
        const fs::path package = folder.path / (name + ".ZIP");
        const CommandOutcome made = make_package(clone, program, package, settings);
        EXPECT_EQ(made.status, 0) << made.output;
        return read_whole_file(package);
    };

    const Build first = {.what = "first",
                         .folder = "first",
                         .file_time = "@1800000000",
                         .umask = "022",
                         .time_zone = "UTC0"};
    const std::string first_package = build_package(first);
    ASSERT_FALSE(first_package.empty());
    expect_every_entry_at(folder.path / "first.ZIP", fixture_commit_zip_time);
    const Build second_builds[] = {
        {.what = "a fresh clone a year later",
         .folder = "later",
         .file_time = "@1831536000",
         .umask = "022",
         .time_zone = "UTC0"},
        {.what = "umask 077",
         .folder = "umask",
         .file_time = "@1800000000",
         .umask = "077",
         .time_zone = "UTC0"},
        {.what = "Tokyo time",
         .folder = "tokyo",
         .file_time = "@1800000000",
         .umask = "022",
         .time_zone = "JST-9"},
    };
    for (const Build& second : second_builds) {
        EXPECT_TRUE(build_package(second) == first_package)
            << "a second build, " << second.what << ", differs from the first";
    }
}

// The package is made with the zip the build found, whatever zip the PATH holds.
TEST(Package, IsMadeWithTheZipItIsGiven) {
    ScratchFolder folder;
    write_package_files(folder.path / "tree");
    write_file(folder.path / "tree/measure/kept.cpp", committed_text);
    write_file(folder.path / "PENDULIX.COM", "program");
    write_file(folder.path / "path/zip", "#!/bin/sh\necho 'the zip of the PATH ran' >&2\nexit 1\n");
    fs::permissions(folder.path / "path/zip", fs::perms::owner_exec, fs::perm_options::add);
    const CommandOutcome made = make_package(
        folder.path / "tree", folder.path / "PENDULIX.COM", folder.path / "PENDULIX.ZIP",
        "PATH=" + quoted((folder.path / "path").string()) + ":\"$PATH\"");
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output.find("the zip of the PATH ran"), std::string::npos) << made.output;
    ScratchFolder unpacked;
    EXPECT_TRUE(unpack((folder.path / "PENDULIX.ZIP").string(), unpacked.path));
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
