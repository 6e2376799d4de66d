#include "check/check_command.h"

#include "check/findings.h"
#include "check/profiles.h"
#include "check/report_json.h"
#include "check/report_junit.h"
#include "check/report_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The usage, the profiles' lines standing between its two parts.
const char usage_head[] =
    "usage: pendulix-check [options] FILE...\n"
    "Reads a Pendulix report (PENDULIX 10 > RUN.TXT, display on or blanked, or the text\n"
    "screen it left; FILE - is standard input), names what it shows about the PC and\n"
    "holds it to what the PC is declared to be (a stock PC unless the options say):\n"
    "  --timer-hz F     08h interrupts a second (default 1193182/65536)\n"
    "  --bios-every N   every Nth timer interrupt reaches the BIOS and 1Ch (default 1)\n"
    "  --rtc-hz F       the RTC's periodic interrupts a second, 0 for off (default 0)\n"
    "  --alarms N       BIOS alarms (4Ah) during the run (default 0)\n"
    "  --tolerance P    how far a rate may lie from the declared one, in per cent\n"
    "                   (default 2), beside one count of slack at each end of the run\n"
    "  --real-seconds S the run's real duration, the program's start to its end as the\n"
    "                   harness timed it (one FILE only)\n"
    "  --pace F         DOS seconds a real second, 1 for real time (default: not judged)\n"
    "  --pace-tolerance P  how far the pace may lie from it, in per cent (default 10)\n"
    "  --profile NAME   the declaration of a PC by name; options after it change it:\n";
const char usage_tail[] =
    "  --json           every figure and finding as JSON (check/report_json.md); several\n"
    "                   files give one object holding each\n"
    "  --junit OUT      also write JUnit XML to OUT: a test case per finding per file\n"
    "  --help           this text\n"
    "  --               the end of the options: what follows are files, even if they\n"
    "                   start with -\n"
    "Exit status: 0 every finding as declared; 1 one or more not (each named on standard\n"
    "error); 2 a file cannot be read as a report (what was expected at which line), or a\n"
    "wrong command line, or the output could not be written. With several files, the\n"
    "worst of them.\n"
    "F is a decimal number or a fraction such as 1193182/65536.\n";

// A decimal number or a fraction of two, positive or zero.
bool read_rate(const char* text, double& rate) {
    char* end = nullptr;
    const double numerator = std::strtod(text, &end);
    if (end == text)
        return false;
    double denominator = 1;
    if (*end == '/') {
        const char* start = end + 1;
        denominator = std::strtod(start, &end);
        if (end == start || !(denominator > 0))
            return false;
    }
    rate = numerator / denominator;
    return *end == '\0' && std::isfinite(rate) && rate >= 0;
}

bool read_whole(const char* text, long least, long most, int32_t& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < least || number > most)
        return false;
    value = int32_t(number);
    return true;
}

// What the command line asks for, or why it cannot be followed ("" when it can).
struct CommandLine {
    Declaration declaration = stock_declaration();
    bool json = false;
    bool help = false;
    std::string junit; // where the JUnit XML goes, "" for none
    std::vector<std::string> files;
    std::string wrong;
};

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    CommandLine line;
    // A profile's options stand where --profile NAME stood, so the options after it
    // change it.
    std::vector<std::string> words = arguments;
    bool options_ended = false; // after "--" every argument is a file, even "-x"
    for (size_t i = 0; i < words.size() && line.wrong.empty(); ++i) {
        const std::string option = words[i];
        if (options_ended) {
            line.files.push_back(option);
            continue;
        }
        const auto value = [&]() -> const char* {
            if (i + 1 >= words.size())
                return nullptr;
            return words[++i].c_str();
        };
        const auto given = [&](const char* text, const char* why) {
            if (text == nullptr)
                line.wrong = option + " needs a value";
            else
                line.wrong = why;
        };
        Declaration& declared = line.declaration;
        if (option == "--help" || option == "-h") {
            line.help = true;
            return line;
        } else if (option == "--json") {
            line.json = true;
        } else if (option == "--junit") {
            const char* text = value();
            if (!text || !*text)
                given(text, "--junit must name a file");
            else
                line.junit = text;
        } else if (option == "--profile") {
            const char* text = value();
            const Profile* profile = text ? find_profile(text) : nullptr;
            if (!profile) {
                given(text, "--profile must be one of those --help lists");
                continue;
            }
            declared.profile = profile->name;
            std::vector<std::string> options;
            for (const char* at = profile->options; *at;) {
                const char* end = at;
                while (*end && *end != ' ')
                    ++end;
                options.emplace_back(at, end);
                at = *end ? end + 1 : end;
            }
            words.insert(words.begin() + long(i) + 1, options.begin(), options.end());
        } else if (option == "--timer-hz") {
            const char* text = value();
            if (!text || !read_rate(text, declared.timer_hz) || declared.timer_hz < 1)
                given(text, "--timer-hz must be a rate of at least 1 a second");
        } else if (option == "--bios-every") {
            const char* text = value();
            if (!text || !read_whole(text, 1, 65536, declared.bios_every))
                given(text, "--bios-every must be a whole number from 1 to 65536");
        } else if (option == "--rtc-hz") {
            const char* text = value();
            if (!text || !read_rate(text, declared.rtc_hz) || declared.rtc_hz > 8192)
                given(text, "--rtc-hz must be 0 (off) to 8192");
        } else if (option == "--alarms") {
            const char* text = value();
            if (!text || !read_whole(text, 0, 1000000, declared.alarms))
                given(text, "--alarms must be a whole number, 0 or more");
        } else if (option == "--tolerance") {
            const char* text = value();
            if (!text || !read_rate(text, declared.tolerance_percent) ||
                declared.tolerance_percent > 100)
                given(text, "--tolerance must be 0 to 100 per cent");
        } else if (option == "--real-seconds") {
            const char* text = value();
            if (!text || !read_rate(text, declared.real_seconds) || !(declared.real_seconds > 0))
                given(text, "--real-seconds must be a duration above 0");
        } else if (option == "--pace") {
            const char* text = value();
            if (!text || !read_rate(text, declared.pace) || !(declared.pace > 0) ||
                declared.pace > 1000)
                given(text, "--pace must be above 0 and at most 1000");
        } else if (option == "--pace-tolerance") {
            const char* text = value();
            if (!text || !read_rate(text, declared.pace_tolerance_percent) ||
                declared.pace_tolerance_percent > 100)
                given(text, "--pace-tolerance must be 0 to 100 per cent");
        } else if (option == "--") {
            options_ended = true;
        } else if (option.size() > 1 && option[0] == '-') {
            line.wrong = "unknown option " + option;
        } else {
            line.files.push_back(option);
        }
    }
    if (line.wrong.empty() && line.files.empty())
        line.wrong = "no file named";
    // A real duration is one run's: held to several files it would judge the others by it.
    if (line.wrong.empty() && line.files.size() > 1 && line.declaration.real_seconds >= 0)
        line.wrong = "--real-seconds is one run's: name one file";
    return line;
}

// A text for a terminal: the bytes of a file shown as they are where they print, and as
// \xHH where a terminal would act on them: the C0 controls but tab (ESC starts the
// sequences that retitle or clear a terminal, BEL rings), DEL, and the C1 controls,
// written as single bytes (80h to 9Fh outside a UTF-8 character) or in UTF-8 (C2 80 to
// C2 9F). Other UTF-8 characters and the bytes of a code page from A0h up stay. Line ends
// stay: they end the messages.
std::string terminal_safe(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    const auto escaped = [&](unsigned char byte) {
        safe += "\\x";
        safe += hex[byte >> 4];
        safe += hex[byte & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = (unsigned char)text[i];
        // The length of a well-formed UTF-8 character starting here, or 0.
        size_t length = byte >= 0xc2 && byte <= 0xdf   ? 2
                        : byte >= 0xe0 && byte <= 0xef ? 3
                        : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                       : 0;
        for (size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || ((unsigned char)text[i + k] & 0xc0) != 0x80)
                length = 0;
        if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7f) ||
            (byte >= 0xa0 && length == 0)) {
            safe += char(byte);
        } else if (length == 2 && byte == 0xc2 && (unsigned char)text[i + 1] < 0xa0) {
            escaped(byte);
            escaped((unsigned char)text[++i]);
        } else if (length > 0) {
            safe.append(text, i, length);
            i += length - 1;
        } else {
            escaped(byte);
        }
    }
    return safe;
}

// One file read and judged: its result, the JSON or table for standard output, and what
// goes to standard error.
struct FileCheck {
    FileResult result;
    int status;
    std::string out;
    std::string err;
};

FileCheck check_file(const std::string& file, const CommandLine& line, const CheckInput& input) {
    FileCheck check{{file, {}, {}}, 0, "", ""};
    ReportReading& reading = check.result.reading;
    // A file that cannot be opened or read is refused like a text that is no report: one
    // line on standard error, status 2, and with --json the JSON of that failure.
    const auto unreadable = [&](const std::string& doing, const std::string& why) {
        reading.failure = ReadFailure{"unreadable_file", 0, "a file that can be read", why};
        if (line.json)
            check.out = report_json(file, line.declaration, reading, {});
        check.err = "pendulix-check: cannot " + doing + " " + file + ": " + why + "\n";
        check.status = verdict_status(reading, {});
    };
    ReportText text;
    const std::string why_not = input.open(file);
    if (!why_not.empty()) {
        unreadable("open", why_not);
        return check;
    }
    std::vector<char> piece(65536); // on the heap: a WebAssembly stack may be small
    for (;;) {
        std::string why;
        const long got = input.read(piece.data(), piece.size(), why);
        if (got < 0) {
            unreadable("read", why);
            return check;
        }
        // The reading stops where the text can no longer be a report.
        if (got == 0 || !take_report_piece(text, piece.data(), size_t(got)))
            break;
    }

    reading = read_report(text);
    std::vector<Finding>& findings = check.result.findings;
    if (reading.report)
        findings = find_findings(*reading.report, line.declaration);
    check.status = verdict_status(reading, findings);
    check.out = line.json ? report_json(file, line.declaration, reading, findings)
                          : report_table(file, reading, findings);
    if (!reading.report)
        check.err += "pendulix-check: " + file + " line " + std::to_string(reading.failure.line) +
                     ": " + reading.failure.kind + ": expected " + reading.failure.expected +
                     "; found " + reading.failure.found + "\n";
    for (const Finding& finding : findings)
        if (!finding.as_declared)
            check.err +=
                "pendulix-check: " + file + ": " + finding.name + ": " + finding.text + "\n";
    // A long run's steps are not kept once its findings are: several files are read one
    // after another.
    if (reading.report)
        reading.report->steps.clear();
    return check;
}

} // namespace

CheckResult check_command(const std::vector<std::string>& arguments, const CheckInput& input) {
    CheckResult result{0, "", ""};
    const CommandLine line = read_command_line(arguments);
    if (line.help) {
        result.out = usage_head + profile_lines() + usage_tail;
        return result;
    }
    if (!line.wrong.empty()) {
        // With --json anywhere among the options a wrong command line is JSON too, so that
        // whatever reads the output always finds one object.
        const auto options_end = std::find(arguments.begin(), arguments.end(), "--");
        if (std::find(arguments.begin(), options_end, "--json") != options_end) {
            ReportReading reading;
            reading.failure =
                ReadFailure{"command_line", 0, "a command line as --help gives", line.wrong};
            result.out = report_json(line.files.size() == 1 ? line.files[0] : "", line.declaration,
                                     reading, {});
        }
        result.err = terminal_safe("pendulix-check: " + line.wrong + " (see --help)\n");
        result.status = 2;
        return result;
    }

    std::vector<FileResult> results;
    std::vector<std::string> objects;
    for (const std::string& file : line.files) {
        FileCheck check = check_file(file, line, input);
        result.status = std::max(result.status, check.status);
        result.err += check.err;
        if (line.json)
            objects.push_back(check.out);
        else
            result.out += check.out;
        if (!line.junit.empty())
            results.push_back(std::move(check.result));
    }
    const std::string junit = line.junit.empty() ? "" : report_junit(results);
    const std::string unwritten =
        line.junit.empty() || !input.write ? "" : input.write(line.junit, junit);
    if (!unwritten.empty()) {
        // A CI that reads the XML and finds none must not see a pass: status 2, and the
        // JSON says why instead of the verdict it could not go with.
        result.status = 2;
        result.err += "pendulix-check: cannot write " + line.junit + ": " + unwritten + "\n";
        if (line.json) {
            ReportReading reading;
            reading.failure =
                ReadFailure{"unwritable_junit", 0, "a JUnit file that can be written", unwritten};
            objects = {report_json(line.files.size() == 1 ? line.files[0] : "", line.declaration,
                                   reading, {})};
        }
    } else if (!line.junit.empty() && !input.write) {
        result.junit_file = line.junit;
        result.junit = junit;
    }
    if (line.json)
        result.out =
            objects.size() == 1 ? objects[0] : several_reports_json(objects, result.status);
    result.err = terminal_safe(result.err);
    return result;
}
