#include "measure/banner.h"

#include "console/integer_text.h"
#include "console/text_console.h"

namespace {

const char program_name[] = "Pendulix: Version ";
const char version_text[] = "2.58";
const char notice[] = " - how finely and how evenly the DOS time of day advances";
const char syntax_line[] = "          Syntax: Pendulix [duration] [Blanked]";
const char default_line[] =
    "                  Default 5 seconds; Best resolution might be when blanked.";
const char heading_start[] = "Pendulix: Difference of successive unique DOS clock reads (over";
const char heading_end[] = "seconds):";

static_assert(sizeof program_name - 1 + sizeof version_text - 1 + sizeof notice - 1 == 79,
              "the first row fits an 80-column screen with one column to spare");

template <uint16_t size> void write_item(const char (&text)[size]) {
    write_text(text, size - 1, true);
}

} // namespace

void show_banner(const RunSettings& settings) {
    clear_screen();
    write_item(program_name);
    write_item(version_text);
    write_item(notice);
    end_line();
    write_item(syntax_line);
    end_line();
    write_item(default_line);
    end_line();
    end_line();
    write_item(heading_start);
    const IntegerText duration = format_integer(settings.duration_seconds);
    write_text(duration.chars, duration.length, true);
    write_item(heading_end);
    end_line();
}
