#include "check/check_command.h"

#include "check/findings.h"
#include "check/report_json.h"
#include "check/report_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char usage[] =
    "usage: pendulix-check [options] FILE\n"
    "Reads a Pendulix report (PENDULIX 10 > RUN.TXT, display on or blanked, or the text\n"
    "screen it left; FILE - is standard input), names what it shows about the PC and\n"
    "holds it to what the PC is declared to be (a stock PC unless the options say):\n"
    "  --timer-hz F     08h interrupts a second (default 1193182/65536)\n"
    "  --bios-every N   every Nth timer interrupt reaches the BIOS and 1Ch (default 1)\n"
    "  --rtc-hz F       the RTC's periodic interrupts a second, 0 for off (default 0)\n"
    "  --alarms N       BIOS alarms (4Ah) during the run (default 0)\n"
    "  --tolerance P    how far a rate may lie from the declared one, in per cent\n"
    "                   (default 2), beside one count of slack at each end of the run\n"
    "  --json           every figure and finding as one JSON object (check/report_json.md)\n"
    "  --help           this text\n"
    "  --               the end of the options: what follows is FILE, even if it starts\n"
    "                   with -\n"
    "Exit status: 0 every finding as declared; 1 one or more not (each named on standard\n"
    "error); 2 the file cannot be read as a report (what was expected at which line), or a\n"
    "wrong command line, or the output could not be written.\n"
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
    const std::string* file = nullptr;
    bool options_ended = false; // after "--" every argument is the file, even "-x"
    std::string wrong;
};

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    CommandLine line;
    const size_t count = arguments.size();
    for (size_t i = 0; i < count && line.wrong.empty(); ++i) {
        const std::string& option = arguments[i];
        if (line.options_ended) {
            if (line.file != nullptr)
                line.wrong = "one file at a time";
            line.file = &arguments[i];
            continue;
        }
        const auto value = [&]() -> const char* {
            if (i + 1 >= count)
                return nullptr;
            return arguments[++i].c_str();
        };
        const auto given = [&](const char* text, const char* why) {
            if (text == nullptr)
                line.wrong = option + " needs a value";
            else
                line.wrong = why;
        };
        if (option == "--help" || option == "-h") {
            line.help = true;
            return line;
        } else if (option == "--json") {
            line.json = true;
        } else if (option == "--timer-hz") {
            const char* text = value();
            if (!text || !read_rate(text, line.declaration.timer_hz) ||
                line.declaration.timer_hz < 1)
                given(text, "--timer-hz must be a rate of at least 1 a second");
        } else if (option == "--bios-every") {
            const char* text = value();
            if (!text || !read_whole(text, 1, 65536, line.declaration.bios_every))
                given(text, "--bios-every must be a whole number from 1 to 65536");
        } else if (option == "--rtc-hz") {
            const char* text = value();
            if (!text || !read_rate(text, line.declaration.rtc_hz) ||
                line.declaration.rtc_hz > 8192)
                given(text, "--rtc-hz must be 0 (off) to 8192");
        } else if (option == "--alarms") {
            const char* text = value();
            if (!text || !read_whole(text, 0, 1000000, line.declaration.alarms))
                given(text, "--alarms must be a whole number, 0 or more");
        } else if (option == "--tolerance") {
            const char* text = value();
            if (!text || !read_rate(text, line.declaration.tolerance_percent) ||
                line.declaration.tolerance_percent > 100)
                given(text, "--tolerance must be 0 to 100 per cent");
        } else if (option == "--") {
            line.options_ended = true;
        } else if (option.size() > 1 && option[0] == '-') {
            line.wrong = "unknown option " + option;
        } else if (line.file == nullptr) {
            line.file = &arguments[i];
        } else {
            line.wrong = "one file at a time";
        }
    }
    if (line.wrong.empty() && line.file == nullptr)
        line.wrong = "no file named";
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

} // namespace

CheckResult check_command(const std::vector<std::string>& arguments, const CheckInput& input) {
    CheckResult result{0, "", ""};
    const CommandLine line = read_command_line(arguments);
    if (line.help) {
        result.out = usage;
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
            result.out = report_json(line.file ? *line.file : "", line.declaration, reading, {});
        }
        result.err = terminal_safe("pendulix-check: " + line.wrong + " (see --help)\n");
        result.status = 2;
        return result;
    }
    const std::string& file = *line.file;

    // A file that cannot be opened or read is refused like a text that is no report: one
    // line on standard error, exit 2, and with --json the JSON of that failure.
    const auto unreadable = [&](const std::string& doing, const std::string& why) {
        ReportReading reading;
        reading.failure = ReadFailure{"unreadable_file", 0, "a file that can be read", why};
        if (line.json)
            result.out = report_json(file, line.declaration, reading, {});
        result.err =
            terminal_safe("pendulix-check: cannot " + doing + " " + file + ": " + why + "\n");
        result.status = verdict_status(reading, {});
    };
    ReportText text;
    const std::string why_not = input.open(file);
    if (!why_not.empty()) {
        unreadable("open", why_not);
        return result;
    }
    std::vector<char> piece(65536); // on the heap: a WebAssembly stack may be small
    for (;;) {
        std::string why;
        const long got = input.read(piece.data(), piece.size(), why);
        if (got < 0) {
            unreadable("read", why);
            return result;
        }
        // The reading stops where the text can no longer be a report.
        if (got == 0 || !take_report_piece(text, piece.data(), size_t(got)))
            break;
    }

    const ReportReading reading = read_report(text);
    const std::vector<Finding> findings =
        reading.report ? find_findings(*reading.report, line.declaration) : std::vector<Finding>();
    result.status = verdict_status(reading, findings);
    result.out = line.json ? report_json(file, line.declaration, reading, findings)
                           : report_table(file, reading, findings);
    if (!reading.report)
        result.err += "pendulix-check: " + file + " line " + std::to_string(reading.failure.line) +
                      ": " + reading.failure.kind + ": expected " + reading.failure.expected +
                      "; found " + reading.failure.found + "\n";
    for (const Finding& finding : findings)
        if (!finding.as_declared)
            result.err +=
                "pendulix-check: " + file + ": " + finding.name + ": " + finding.text + "\n";
    result.err = terminal_safe(result.err);
    return result;
}
