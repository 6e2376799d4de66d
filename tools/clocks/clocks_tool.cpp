// CLOCKS.COM: runs a DOS command with the PC's clocks switched on as asked, and gives
// them back after, however the command ends.
//
//   CLOCKS [/RTC rate] [/ALARM seconds] [/TIMER factor [/BIOS n]] command
//
// The command goes to the shell (COMSPEC, with /C), which finds it along PATH as typed at
// the prompt. Each option matches one declaration of pendulix-check (the guide says
// which). Messages go to standard error, so that a report redirected to a file holds only
// the command's own output; the help (/?) goes to standard output.

#include "dos/code_segment.h"
#include "dos/far_memory.h"
#include "number_text/plain_digits.h"
#include "platform/far_address.h"
#include "probes/clock_readers.h"
#include "tools/harness/clock_hardware.h"
#include "tools/harness/dos_calls.h"

#include <stdint.h>

// The start-up code's (dos/start.S): the user's extended break checking, which start-up
// turned off, and the return code `program_exit` ends with.
extern "C" uint8_t saved_break_setting;
extern "C" uint8_t program_return_code;

// What the start-up code (dos/start.S) says on a processor older than the 80386, before
// it ends: this tool's name in place of the program's.
extern "C" const char needs_386_text[] = "CLOCKS needs an 80386 or later processor.\r\n$";

namespace {

constexpr uint16_t standard_output = 1;
constexpr uint16_t standard_error = 2;
// The whole 64 KB segment stays the tool's: start-up put the stack at its top.
constexpr uint16_t kept_paragraphs = 0x1000;

// The ranges of the options. The RTC's are the rates status register A has
// (cmos_rate_of_hertz); the timer's factor divides the BIOS's divisor 65536, and at 256
// (4,661 interrupts a second) every PC here still keeps up; the alarm is set in whole
// seconds of the clock's time of day.
constexpr uint16_t rtc_lowest = 2;
constexpr uint16_t rtc_highest = 8192;
constexpr uint16_t alarm_lowest = 1;
constexpr uint16_t alarm_highest = 255;
constexpr uint16_t factor_lowest = 2;
constexpr uint16_t factor_highest = 256;

// The return codes of the tool's own refusals, beside the command's own.
constexpr uint8_t refused_return_code = 255;

struct ClockOptions {
    uint16_t rtc_hertz;     // 0: the periodic interrupt as it is
    uint16_t alarm_seconds; // 0: no alarm
    uint16_t timer_factor;  // 0: the timer as it is
    uint16_t bios_every;    // 0: every `timer_factor`-th
    const char* command;
    uint8_t command_length;
};

void put(uint16_t handle, const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0')
        ++length;
    write_handle(handle, text, length);
}

void put_number(uint16_t handle, uint32_t value) {
    char digits[decimal_text_capacity];
    write_handle(handle, digits, decimal_text(value, digits));
}

const char help_text[] =
    "Runs a command with the PC's clocks switched on, and gives them back after.\r\n"
    "\r\n"
    "CLOCKS [/RTC rate] [/ALARM seconds] [/TIMER factor [/BIOS n]] command\r\n"
    "\r\n"
    "  /RTC rate       the real-time clock's periodic interrupt (70h) on at rate\r\n"
    "                  a second: 2, 4, 8, ... 1024, ... 8192\r\n"
    "  /ALARM seconds  the BIOS alarm (4Ah) set 1 to 255 seconds ahead\r\n"
    "  /TIMER factor   the system timer (08h) sped up 2 to 256 times\r\n"
    "  /BIOS n         with /TIMER: every nth timer interrupt passed to the BIOS,\r\n"
    "                  1 to the factor (default: the factor, 18.2 ticks a second)\r\n"
    "\r\n"
    "The command runs through the shell (COMSPEC) and may be ended by Ctrl-C; the\r\n"
    "clocks go back however it ends. Declare to pendulix-check: /RTC F as\r\n"
    "--rtc-hz F; /ALARM S as --alarms 1 (0 where the BIOS has no alarm); /TIMER k\r\n"
    "/BIOS n as --timer-hz 1193182/D --bios-every n, D the divisor 65536/k rounded.\r\n"
    "Example: CLOCKS /RTC 1024 PENDULIX 10 > RUN.TXT\r\n";

// "CLOCKS: " and the words in one line, on standard error; the tool then ends with
// `refused_return_code`.
void refuse(const char* first, const char* second = "", const char* third = "") {
    put(standard_error, "CLOCKS: ");
    put(standard_error, first);
    put(standard_error, second);
    put(standard_error, third);
    put(standard_error, "\r\n");
    program_return_code = refused_return_code;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the word of `length` characters at `word` is `name`, in either case.
bool word_is(const char* word, uint8_t length, const char* name) {
    uint8_t i = 0;
    for (; i < length && name[i] != '\0'; ++i) {
        if (upper(word[i]) != name[i])
            return false;
    }
    return i == length && name[i] == '\0';
}

// A decimal number of the word at `word`, or -1 when it is not one (or is over 65535).
int32_t word_number(const char* word, uint8_t length) {
    if (length == 0)
        return -1;
    int32_t number = 0;
    for (uint8_t i = 0; i < length; ++i) {
        if (word[i] < '0' || word[i] > '9')
            return -1;
        number = number * 10 + (word[i] - '0');
        if (number > 0xFFFF)
            return -1;
    }
    return number;
}

// An option and its value's range. The refusal says "NAME takes WHAT, LOWEST to HIGHEST",
// or for /BIOS, whose highest is the /TIMER factor, "NAME takes WHAT".
struct OptionRange {
    const char* name;
    uint16_t ClockOptions::*field;
    uint16_t lowest, highest;
    const char* what;
    bool range_in_words;
};

const OptionRange option_ranges[] = {
    {"/RTC", &ClockOptions::rtc_hertz, rtc_lowest, rtc_highest,
     "a rate a second that is a power of two", false},
    {"/ALARM", &ClockOptions::alarm_seconds, alarm_lowest, alarm_highest, "a number of seconds",
     false},
    {"/TIMER", &ClockOptions::timer_factor, factor_lowest, factor_highest, "a factor", false},
    {"/BIOS", &ClockOptions::bios_every, 1, factor_highest, "a number from 1 to the /TIMER factor",
     true},
};
const OptionRange& range_of(uint16_t ClockOptions::*field) {
    for (const OptionRange& range : option_ranges) {
        if (range.field == field)
            return range;
    }
    return option_ranges[0];
}

void refuse_value(const OptionRange& range) {
    put(standard_error, "CLOCKS: ");
    put(standard_error, range.name);
    put(standard_error, " takes ");
    put(standard_error, range.what);
    if (!range.range_in_words) {
        put(standard_error, ", ");
        put_number(standard_error, range.lowest);
        put(standard_error, " to ");
        put_number(standard_error, range.highest);
    }
    put(standard_error, "\r\n");
    program_return_code = refused_return_code;
}

// Reads the options from the tool's command tail; false after a refusal, or after the
// help when `help` is set.
bool read_options(const char* tail, uint8_t length, ClockOptions& options, bool& help) {
    options = {};
    help = false;
    uint8_t i = 0;
    for (;;) {
        while (i < length && is_blank(tail[i]))
            ++i;
        if (i == length || tail[i] != '/')
            break;
        const uint8_t start = i;
        while (i < length && !is_blank(tail[i]))
            ++i;
        const char* word = tail + start;
        const uint8_t word_length = static_cast<uint8_t>(i - start);
        if (word_is(word, word_length, "/?")) {
            help = true;
            return false;
        }
        const OptionRange* range = nullptr;
        for (const OptionRange& candidate : option_ranges) {
            if (word_is(word, word_length, candidate.name))
                range = &candidate;
        }
        if (range == nullptr) {
            static char unknown[128];
            for (uint8_t k = 0; k < word_length; ++k)
                unknown[k] = word[k];
            unknown[word_length] = '\0';
            refuse("unknown option ", unknown, " (see CLOCKS /?)");
            return false;
        }
        while (i < length && is_blank(tail[i]))
            ++i;
        const uint8_t value_start = i;
        while (i < length && !is_blank(tail[i]))
            ++i;
        const int32_t value =
            word_number(tail + value_start, static_cast<uint8_t>(i - value_start));
        const bool rtc = range->field == &ClockOptions::rtc_hertz;
        if (value < range->lowest || value > range->highest ||
            (rtc && cmos_rate_of_hertz(static_cast<uint16_t>(value)) == 0)) {
            refuse_value(*range);
            return false;
        }
        options.*(range->field) = static_cast<uint16_t>(value);
    }
    if (options.bios_every != 0 && options.timer_factor == 0) {
        refuse("/BIOS goes with /TIMER");
        return false;
    }
    if (options.bios_every > options.timer_factor) {
        refuse_value(range_of(&ClockOptions::bios_every));
        return false;
    }
    if (i == length) {
        refuse("no command to run (see CLOCKS /?)");
        return false;
    }
    options.command = tail + i;
    options.command_length = static_cast<uint8_t>(length - i);
    return true;
}

// The shell's file name, from COMSPEC in the environment (its segment at offset 2Ch of
// the program segment prefix: NAME=value strings, each ended by a NUL, the last by two).
constexpr uint16_t psp_environment = 0x2C;
constexpr uint8_t shell_name_capacity = 80;

bool find_shell(char (&name)[shell_name_capacity]) {
    const uint16_t environment = peek_word(code_segment(), psp_environment);
    if (environment == 0)
        return false;
    static const char key[] = "COMSPEC=";
    uint16_t at = 0;
    constexpr uint16_t environment_most = 0x8000; // DOS keeps an environment under 32 KB
    while (peek_byte(environment, at) != 0 && at < environment_most) {
        uint8_t matched = 0;
        while (key[matched] != '\0' &&
               peek_byte(environment, static_cast<uint16_t>(at + matched)) ==
                   static_cast<uint8_t>(key[matched]))
            ++matched;
        if (key[matched] == '\0') {
            at = static_cast<uint16_t>(at + matched);
            uint8_t n = 0;
            while (peek_byte(environment, at) != 0) {
                if (n + 1 == shell_name_capacity)
                    return false;
                name[n++] = static_cast<char>(peek_byte(environment, at++));
            }
            name[n] = '\0';
            return n != 0;
        }
        while (peek_byte(environment, at) != 0)
            ++at;
        ++at;
    }
    return false;
}

// DOS's words for the errors of function 4Bh.
const char* exec_error_text(uint16_t error) {
    switch (error) {
    case 2:
        return "File not found";
    case 3:
        return "Path not found";
    case 5:
        return "Access denied";
    case 8:
        return "Insufficient memory";
    case 10:
        return "Invalid environment";
    case 11:
        return "Invalid format";
    default:
        return "General failure";
    }
}

// What is switched on, for `give_clocks_back`, which puts back each once: after the
// command, or from clocks_end.S when DOS ends the tool. The periodic interrupt and the
// alarm both change what `rtc_saved` holds (a BIOS may unmask IRQ 8 to set its alarm and
// leave it unmasked when the alarm is cleared: Bochs's does), which goes back as it was
// before either.
struct ClocksOn {
    bool rtc;
    bool alarm;
    bool timer;
    RtcSettings rtc_saved;
};
ClocksOn clocks_on;

// DOS gives a child the break and critical-error handlers that vectors 23h and 24h hold
// when it starts, and puts them back from the child's prefix when it ends. The command
// gets the ones the tool's parent gave (the prefix's offsets 0Eh and 12h), so that
// Ctrl-C and a critical error's Abort end it as at the prompt; the tool keeps its own.
constexpr uint16_t psp_break_address = 0x0E;
constexpr uint16_t psp_critical_error_address = 0x12;
constexpr uint8_t break_vector = 0x23;
constexpr uint8_t critical_error_vector = 0x24;

FarAddress prefix_address(uint16_t offset) {
    return FarAddress{peek_word(code_segment(), offset),
                      peek_word(code_segment(), static_cast<uint16_t>(offset + 2))};
}

void set_extended_break_checking(uint8_t on) {
    uint16_t function = 0x3301;
    asm volatile("int $0x21" : "+a"(function) : "d"(uint16_t(on)));
}

} // namespace

extern "C" void give_clocks_back() {
    // The reverse of the order they went on: the alarm's clear changes status register B,
    // which the periodic interrupt's restore then puts back as it was before both.
    if (clocks_on.timer) {
        clocks_on.timer = false;
        stop_fast_timer();
    }
    if (clocks_on.alarm)
        clear_bios_alarm();
    if (clocks_on.rtc || clocks_on.alarm) {
        clocks_on.rtc = false;
        clocks_on.alarm = false;
        restore_rtc(clocks_on.rtc_saved);
    }
}

extern "C" void dos_program_main() {
    char tail[127];
    const uint8_t tail_length =
        peek_byte(code_segment(), 0x80) < 127 ? peek_byte(code_segment(), 0x80) : 126;
    for (uint8_t i = 0; i < tail_length; ++i)
        tail[i] = static_cast<char>(peek_byte(code_segment(), static_cast<uint16_t>(0x81 + i)));

    ClockOptions options;
    bool help;
    if (!read_options(tail, tail_length, options, help)) {
        if (help)
            put(standard_output, help_text);
        return;
    }
    static char shell[shell_name_capacity];
    if (!find_shell(shell)) {
        refuse("COMSPEC is not set: no shell to run the command");
        return;
    }
    // " /C " and the command, as the shell's tail.
    static const char shell_switch[] = " /C ";
    constexpr uint8_t switch_length = sizeof shell_switch - 1;
    constexpr uint8_t longest_tail = 126;
    if (options.command_length > longest_tail - switch_length) {
        refuse("the command is too long");
        return;
    }
    static char shell_tail[longest_tail];
    for (uint8_t i = 0; i < switch_length; ++i)
        shell_tail[i] = shell_switch[i];
    for (uint8_t i = 0; i < options.command_length; ++i)
        shell_tail[switch_length + i] = options.command[i];
    if (!shrink_own_memory(kept_paragraphs)) {
        refuse("Memory allocation error");
        return;
    }

    clocks_on.rtc_saved = read_rtc_settings();
    if (options.rtc_hertz != 0) {
        enable_rtc_periodic_interrupt(cmos_rate_of_hertz(options.rtc_hertz));
        clocks_on.rtc = true;
    }
    if (options.alarm_seconds != 0) {
        clocks_on.alarm = set_bios_alarm(static_cast<uint8_t>(options.alarm_seconds));
    }
    // Said once the command has ended, where a command that fills the screen leaves it.
    const bool alarm_refused = options.alarm_seconds != 0 && !clocks_on.alarm;
    if (options.timer_factor != 0) {
        // 65536 / factor to the nearest whole divisor.
        const uint16_t divisor =
            static_cast<uint16_t>((0x10000u + options.timer_factor / 2) / options.timer_factor);
        start_fast_timer(divisor,
                         options.bios_every != 0 ? options.bios_every : options.timer_factor);
        clocks_on.timer = true;
    }

    interrupts_off();
    set_vector_table_entry(break_vector, prefix_address(psp_break_address));
    set_vector_table_entry(critical_error_vector, prefix_address(psp_critical_error_address));
    interrupts_on();
    set_extended_break_checking(saved_break_setting);
    const uint16_t error =
        run_child(shell, shell_tail, static_cast<uint8_t>(switch_length + options.command_length));
    give_clocks_back();
    if (alarm_refused)
        put(standard_error, "CLOCKS: the BIOS set no alarm (int 1Ah function 06h failed)\r\n");

    if (error != 0) {
        refuse(exec_error_text(error), ": ", shell);
        return;
    }
    program_return_code = static_cast<uint8_t>(child_return_code());
}
