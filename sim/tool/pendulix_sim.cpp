// pendulix-sim: runs the program on the simulated PC and prints the final text screen,
// one line per row with trailing blanks and trailing empty rows removed, as scripts/run
// prints a PC's (or, with --redirect, the bytes the program wrote to its redirected
// standard output). Exits with the program's status;
// a bad option, or a run that could never end, exits with status 2. --help prints the
// usage and exits with status 0. The command is a function (sim/tool/pendulix_sim.h) that
// gives the status and both outputs; main() (sim/tool/pendulix_sim_main.cpp) writes them,
// the browser page's WebAssembly build (wasm/sim_module.cpp) hands them to the page.
//
// It takes only machines a PC can be, within bounds that keep a five-second run to
// seconds of host time: the work grows with the timer's and the clock's rates, with the
// reads of the DOS time, and with the time between two BIOS ticks.

#include "sim/tool/pendulix_sim.h"

#include "sim/simulated_output.h"
#include "sim/simulated_program.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int bad_use_status = 2;

// Appends the printf-style text to `to`.
void say(std::string& to, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        std::string text(size_t(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        to += text;
    }
    va_end(again);
}

const char usage_text[] =
    "usage: pendulix-sim [options] [--] [duration] [Blanked]\n"
    "Runs Pendulix on a simulated PC and prints the final text screen.\n"
    "  --time HH:MM:SS.hh        start time of day (default 12:00:00.00)\n"
    "  --timer-hz F              8254 timer interrupts (08h) a second: 0 (off), or from\n"
    "                            1193182/65536 to 1193182 (default 1193182/65536)\n"
    "  --bios-every N            BIOS tick and 1Ch on every Nth timer interrupt: 1 to\n"
    "                            65536, and at least one BIOS tick a second (default 1)\n"
    "  --rtc-hz F                real-time clock periodic interrupts (70h) a second:\n"
    "                            0 (off, the default) to 8192\n"
    "  --rtc-lose N              every Nth periodic interrupt of the real-time clock\n"
    "                            is lost, as when its flag is not read in time: 2 to\n"
    "                            65536, or 0 for none (the default)\n"
    "  --alarm HH:MM:SS          the real-time clock's alarm (4Ah) goes off once then\n"
    "  --dos-clock ticks|exact   the DOS time from the BIOS ticks (default) or exact\n"
    "  --read-us F               simulated microseconds per Get Time: 1 to 1000000, or\n"
    "                            to 1000000000 with the timer and the clock off (default 20)\n"
    "  --set-back S=HH:MM:SS.hh  other software sets the DOS time after S seconds\n"
    "  --screen WxH              text screen of W columns and H rows: 40 to 132 by 12\n"
    "                            to 60 (default 80x25)\n"
    "  --redirect                standard output redirected: prints the bytes written\n"
    "  --help                    this text\n"
    "F is a decimal number or a fraction such as 1193182/65536.\n";

// The 8254 counts 1,193,182 Hz down by a divisor from 1 to 65536.
constexpr EventRate fastest_timer = {1193182, 1};
constexpr EventRate slowest_timer = {1193182, 65536};
// The real-time clock's fastest periodic rate.
constexpr EventRate fastest_rtc = {8192, 1};
constexpr int64_t most_timer_interrupts_per_tick = 65536;
// The rarest loss --rtc-lose takes: one periodic interrupt in 65536, the bound of --bios-every.
constexpr int64_t rarest_rtc_loss = 65536;
// Microseconds per Get Time.
constexpr int64_t shortest_read_us = 1;
constexpr int64_t longest_read_us = 1000000;
constexpr int64_t longest_read_us_without_interrupts = 1000000000;
// A DOS command tail holds at most 126 characters before its carriage return (the
// program segment prefix keeps 128 bytes from 80h: the length, the text, the return).
constexpr size_t longest_command_tail = 126;
// The text screens PC video adapters can show (see `parse_screen`).
constexpr int64_t fewest_columns = 40;
constexpr int64_t most_columns = 132;
constexpr int64_t fewest_rows = 12;
constexpr int64_t most_rows = 60;

struct BadOption {
    std::string option;
    std::string value;
    bool unknown = false;
    std::string reason = {}; // what the value must be, when not the option's requirement
};

struct HelpWanted {};

// Every option that takes a value, with what the value must be: the text a refusal of a
// bad value gives (the bounds that tie two options together have their own texts).
struct ValuedOption {
    const char* name;
    const char* requirement;
};

const ValuedOption valued_options[] = {
    {"--time", "HH:MM:SS.hh, from 00:00:00.00 to 23:59:59.99"},
    {"--timer-hz", "0, or 1193182/65536 to 1193182"},
    {"--bios-every", "1 to 65536"},
    {"--rtc-hz", "0 to 8192"},
    {"--rtc-lose", "0, or 2 to 65536"},
    {"--alarm", "HH:MM:SS, from 00:00:00 to 23:59:59"},
    {"--dos-clock", "ticks or exact"},
    {"--read-us", "1 to 1000000000"},
    {"--set-back", "S=HH:MM:SS.hh, S seconds from 0, the time from 00:00:00.00 to 23:59:59.99"},
    {"--screen", "WxH, 40 to 132 columns by 12 to 60 rows"},
};

// What the value of `option` must be; null for an option that takes none.
const char* requirement_of(const std::string& option) {
    for (const ValuedOption& known : valued_options) {
        if (option == known.name)
            return known.requirement;
    }
    return nullptr;
}

// a / b compared with c / d, for non-negative ratios: negative, zero or positive.
int compare_ratios(EventRate a, EventRate b) {
    const __int128 left = static_cast<__int128>(a.numerator) * b.denominator;
    const __int128 right = static_cast<__int128>(b.numerator) * a.denominator;
    return left < right ? -1 : left > right ? 1 : 0;
}

// A non-negative decimal number "123", "18.2", ".5", or a fraction "1193182/65536", as
// an exact ratio. At most 15 digits in all, so that the ratio fits 64 bits with room.
std::optional<EventRate> parse_ratio(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const std::optional<EventRate> top = parse_ratio(text.substr(0, slash));
        const std::optional<EventRate> bottom = parse_ratio(text.substr(slash + 1));
        if (!top || !bottom || bottom->numerator == 0 || top->denominator != 1 ||
            bottom->denominator != 1)
            return std::nullopt;
        return EventRate{top->numerator, bottom->numerator};
    }
    EventRate ratio = {0, 1};
    bool point = false;
    int digits = 0;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && digits < 15) {
            ratio.numerator = ratio.numerator * 10 + (c - '0');
            if (point)
                ratio.denominator *= 10;
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return ratio;
}

std::optional<int64_t> parse_whole(const std::string& text) {
    const std::optional<EventRate> ratio = parse_ratio(text);
    if (!ratio || ratio->denominator != 1 || text.find('/') != std::string::npos)
        return std::nullopt;
    return ratio->numerator;
}

// "HH:MM:SS" or, with hundredths allowed, "HH:MM:SS.hh": hundredths since midnight.
std::optional<int32_t> parse_time_of_day(const std::string& text, bool with_hundredths) {
    const size_t expected_length = with_hundredths ? 11 : 8;
    if (text.size() != expected_length || text[2] != ':' || text[5] != ':' ||
        (with_hundredths && text[8] != '.'))
        return std::nullopt;
    int fields[4] = {0, 0, 0, 0};
    for (int i = 0; i < (with_hundredths ? 4 : 3); ++i) {
        const char high = text[size_t(i) * 3];
        const char low = text[size_t(i) * 3 + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9')
            return std::nullopt;
        fields[i] = (high - '0') * 10 + (low - '0');
    }
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return std::nullopt;
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
}

// --set-back S=HH:MM:SS.hh: after S simulated seconds (a decimal), the time is set.
std::optional<ClockSetting> parse_set_back(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    const std::optional<EventRate> seconds = parse_ratio(text.substr(0, equals));
    const std::optional<int32_t> time = parse_time_of_day(text.substr(equals + 1), true);
    if (!seconds || !time)
        return std::nullopt;
    const __int128 at_ns =
        static_cast<__int128>(seconds->numerator) * nanoseconds_per_second / seconds->denominator;
    if (at_ns > INT64_MAX)
        return std::nullopt;
    return ClockSetting{static_cast<int64_t>(at_ns), *time};
}

// "WxH" within what PC text modes have: 40 to 132 columns (the CGA's 40 up to the VESA
// modes' 132), 12 to 60 rows (a 400-line mode with the 8 by 32 font up to a 480-line one
// with the 8 by 8 font). The console keeps 25, 43 and 50 rows and sets others back to 25.
bool parse_screen(const std::string& text, SimulatedScreenConfig& screen) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const std::optional<int64_t> columns = parse_whole(text.substr(0, x));
    const std::optional<int64_t> rows = parse_whole(text.substr(x + 1));
    if (!columns || !rows)
        return false;
    if (*columns < fewest_columns || *columns > most_columns || *rows < fewest_rows ||
        *rows > most_rows)
        throw BadOption{"--screen", text};
    screen.columns = static_cast<uint8_t>(*columns);
    screen.rows = static_cast<uint8_t>(*rows);
    return true;
}

// Applies one option with its value; false when the value is bad.
bool apply_option(const std::string& option, const std::string& value,
                  SimulatedProgramSetup& setup) {
    SimulatedPcConfig& pc = setup.pc;
    if (option == "--time") {
        const std::optional<int32_t> time = parse_time_of_day(value, true);
        pc.start_time_of_day = time.value_or(0);
        return time.has_value();
    }
    if (option == "--timer-hz") {
        const std::optional<EventRate> rate = parse_ratio(value);
        pc.timer_rate = rate.value_or(EventRate{0, 1});
        if (rate && rate->numerator != 0 &&
            (compare_ratios(*rate, slowest_timer) < 0 || compare_ratios(*rate, fastest_timer) > 0))
            throw BadOption{option, value};
        return rate.has_value();
    }
    if (option == "--rtc-hz") {
        const std::optional<EventRate> rate = parse_ratio(value);
        pc.rtc_rate = rate.value_or(EventRate{0, 1});
        if (rate && compare_ratios(*rate, fastest_rtc) > 0)
            throw BadOption{option, value};
        return rate.has_value();
    }
    if (option == "--rtc-lose") {
        const std::optional<int64_t> every = parse_whole(value);
        pc.rtc_lose_every = static_cast<uint32_t>(every.value_or(0));
        if (every && (*every == 1 || *every < 0 || *every > rarest_rtc_loss))
            throw BadOption{option, value};
        return every.has_value();
    }
    if (option == "--bios-every") {
        const std::optional<int64_t> every = parse_whole(value);
        pc.bios_every = static_cast<uint32_t>(every.value_or(1));
        if (every && (*every < 1 || *every > most_timer_interrupts_per_tick))
            throw BadOption{option, value};
        return every.has_value();
    }
    if (option == "--alarm") {
        const std::optional<int32_t> time = parse_time_of_day(value, false);
        pc.alarm_set = time.has_value();
        pc.alarm_second_of_day = time.value_or(0) / 100;
        return time.has_value();
    }
    if (option == "--dos-clock") {
        pc.dos_clock =
            value == "exact" ? DosClockSource::exact_hundredths : DosClockSource::bios_ticks;
        return value == "exact" || value == "ticks";
    }
    if (option == "--read-us") {
        const std::optional<EventRate> micros = parse_ratio(value);
        if (!micros)
            return false;
        if (compare_ratios(*micros, {shortest_read_us, 1}) < 0 ||
            compare_ratios(*micros, {longest_read_us_without_interrupts, 1}) > 0)
            throw BadOption{option, value};
        pc.read_dos_time_ns = static_cast<int64_t>(static_cast<__int128>(micros->numerator) * 1000 /
                                                   micros->denominator);
        return true;
    }
    if (option == "--set-back") {
        const std::optional<ClockSetting> setting = parse_set_back(value);
        if (setting)
            pc.clock_settings.push_back(*setting);
        return setting.has_value();
    }
    if (option == "--screen")
        return parse_screen(value, setup.screen);
    throw BadOption{option, "", true};
}

// The bounds that tie two options together, checked once all are read.
void check_machine(const SimulatedPcConfig& pc, const std::string& bios_every_text,
                   const std::string& read_us_text) {
    if (pc.timer_rate.numerator != 0 &&
        compare_ratios(pc.timer_rate, {int64_t(pc.bios_every), 1}) < 0)
        throw BadOption{"--bios-every", bios_every_text, false,
                        "1 to 65536, and at most the timer's interrupts a second"};
    const bool interrupts = pc.timer_rate.numerator != 0 || pc.rtc_rate.numerator != 0;
    if (interrupts && pc.read_dos_time_ns > longest_read_us * 1000)
        throw BadOption{"--read-us", read_us_text, false,
                        "1 to 1000000 while the timer or the clock runs"};
}

SimulatedProgramSetup parse_arguments(int argc, char** argv) {
    SimulatedProgramSetup setup;
    std::string bios_every_text = "1";
    std::string read_us_text = "20";
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option.rfind("--", 0) != 0)
            break;
        if (option == "--help")
            throw HelpWanted{};
        if (option == "--redirect") {
            setup.output_is_console = false;
            continue;
        }
        if (requirement_of(option) == nullptr)
            throw BadOption{option, "", true};
        if (i + 1 >= argc)
            throw BadOption{option, "(missing)"};
        const std::string value = argv[++i];
        if (!apply_option(option, value, setup))
            throw BadOption{option, value.empty() ? "(empty)" : value};
        if (option == "--bios-every")
            bios_every_text = value;
        if (option == "--read-us")
            read_us_text = value;
    }
    check_machine(setup.pc, bios_every_text, read_us_text);
    for (; i < argc; ++i)
        setup.command_tail += (setup.command_tail.empty() ? "" : " ") + std::string(argv[i]);
    if (setup.command_tail.size() > longest_command_tail)
        throw BadOption{"the command tail",
                        std::to_string(setup.command_tail.size()) + " characters", false,
                        "at most 126 characters"};
    return setup;
}

std::string time_text(int32_t time_of_day) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", time_of_day / 360000,
                  time_of_day / 6000 % 60, time_of_day / 100 % 60, time_of_day % 100);
    return text;
}

// The final screen as scripts/run prints a PC's: one line per row without its trailing
// blanks, and no line for the empty rows below the last row that holds text.
void print_screen(std::string& out) {
    const ScreenSize size = simulated_screen_size();
    std::vector<std::string> rows;
    for (int row = 1; row <= size.rows; ++row) {
        std::string text = simulated_screen_row(static_cast<uint8_t>(row));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        rows.push_back(text);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    for (const std::string& text : rows)
        out += text + "\n";
}

int run(const SimulatedProgramSetup& setup, std::string& out, std::string& err) {
    try {
        const SimulatedProgramEnd end = run_simulated_program(setup);
        if (setup.output_is_console)
            print_screen(out);
        else
            out.append(simulated_output_bytes().begin(), simulated_output_bytes().end());
        return end.exit_status;
    } catch (const ClockStall& stall) {
        say(err,
            "pendulix-sim: the DOS time stands still at %s and would never change; "
            "stopped after %lld simulated seconds (see --help)\n",
            time_text(stall.time_of_day).c_str(),
            static_cast<long long>(stall.at_ns / nanoseconds_per_second));
    } catch (const MachineFault& fault) {
        say(err, "pendulix-sim: an entry through vector %02Xh reached %04X:%04X\n", fault.vector,
            fault.address.segment, fault.address.offset);
    } catch (const ScreenMisuse& misuse) {
        say(err, "pendulix-sim: screen misuse: %s\n", misuse.what());
    }
    return bad_use_status;
}

} // namespace

SimCommandResult pendulix_sim_command(const std::vector<std::string>& arguments) {
    // parse_arguments reads them as main's argv, the program's name first.
    std::vector<char*> argv = {const_cast<char*>("pendulix-sim")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    const int argc = int(argv.size());
    SimCommandResult result{bad_use_status, "", ""};
    SimulatedProgramSetup setup;
    try {
        setup = parse_arguments(argc, argv.data());
    } catch (const HelpWanted&) {
        result.out = usage_text;
        result.status = 0;
        return result;
    } catch (const BadOption& bad) {
        if (bad.unknown) {
            say(result.err, "pendulix-sim: unknown option %s (see --help)\n", bad.option.c_str());
        } else {
            const char* requirement = requirement_of(bad.option);
            const std::string must = !bad.reason.empty()      ? bad.reason
                                     : requirement != nullptr ? requirement
                                                              : "";
            say(result.err, "pendulix-sim: bad value for %s: %s; it must be %s (see --help)\n",
                bad.option.c_str(), bad.value.c_str(), must.c_str());
        }
        return result;
    }
    result.status = run(setup, result.out, result.err);
    return result;
}
