#include "tools/harness/result_writer.h"

#include "tools/harness/dos_calls.h"

void flush_result(ResultWriter& writer) {
    write_handle(writer.handle, writer.buffer, writer.used);
    writer.used = 0;
}

void put_character(ResultWriter& writer, char character) {
    if (writer.used == sizeof writer.buffer) {
        flush_result(writer);
    }
    writer.buffer[writer.used++] = character;
}

void put_text(ResultWriter& writer, const char* text) {
    for (; *text != '\0'; ++text) {
        put_character(writer, *text);
    }
}

void put_decimal(ResultWriter& writer, uint32_t value) {
    char digits[10];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        put_character(writer, digits[--count]);
    }
}

void put_hex(ResultWriter& writer, uint32_t value, uint8_t digits) {
    while (digits > 0) {
        --digits;
        put_character(writer, "0123456789ABCDEF"[(value >> (digits * 4)) & 0xF]);
    }
}

void end_result_line(ResultWriter& writer) {
    put_text(writer, "\r\n");
}
