/*
 * Builds the XML in one pass over the results, appending strings with no XML library. Each file's
 * test cases are gathered and counted before its suite's opening tag is written, and the suites
 * before the root's, because those tags carry the counts. Text taken from a result goes through
 * `xml_text` before it enters an attribute, while fixed names are written as they are.
 */
#include "check/report_junit.h"

#include "check/report_json.h"

#include <cstdio>

namespace {

// Even the largest 32-bit value takes 12 characters and the terminator, so `text` cannot overflow.
void reference(std::string& xml, uint32_t point) {
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", static_cast<unsigned>(point));
    xml += text;
}

// Callers pass a single byte, which makes four characters: 0x1B becomes \x1B.
void shown_as_hex(std::string& xml, uint32_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
    xml += text;
}

// The leading space lets the result follow an attribute directly.
std::string count_attributes(size_t tests, size_t failures, size_t errors, size_t skipped) {
    return " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
           "\"";
}

} // namespace

std::string xml_text(const std::string& text, bool utf8) {
    std::string xml;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        // `length` stays 0 for ASCII, without `utf8` and for malformed UTF-8, so the byte is then
        // handled alone by the branches below.
        const uint32_t point = utf8 && byte >= 0x80 ? utf8_code_point(text, i, length) : 0;
        if (length > 0) {
            if (point < 0xa0) {
                // A C1 control in UTF-8: both its bytes shown.
                shown_as_hex(xml, byte);
                // Code points 80h to 9Fh take exactly two bytes, so `i + 1` is in range: C2 85
                // gives \xC2\x85.
                shown_as_hex(xml, static_cast<unsigned char>(text[i + 1]));
            } else {
                reference(xml, point);
            }
            // The loop's own `++i` steps over the sequence's last byte.
            i += length - 1;
        } else if (byte == '&') {
            xml += "&amp;";
        } else if (byte == '<') {
            xml += "&lt;";
        } else if (byte == '>') {
            xml += "&gt;";
        } else if (byte == '"') {
            xml += "&quot;";
        } else if (byte == '\'') {
            xml += "&apos;";
        } else if (byte == '\n' || byte == '\t' || byte == '\r') {
            // Written literally in an attribute, these would reach the parser's caller as spaces.
            reference(xml, byte);
        } else if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0)) {
            shown_as_hex(xml, byte);
        } else if (byte >= 0xa0) {
            reference(xml, byte);
        } else {
            xml += char(byte);
        }
    }
    return xml;
}

std::string report_junit(const std::vector<FileResult>& results) {
    std::string suites;
    size_t all_tests = 0, all_failures = 0, all_errors = 0, all_skipped = 0;
    for (const FileResult& result : results) {
        const std::string file = xml_text(result.file, true);
        std::string cases;
        size_t failures = 0, errors = 0, skipped = 0;
        if (!result.reading.report) {
            const ReadFailure& failure = result.reading.failure;
            // A failure with no line number (0) gets no "line N: " prefix.
            const std::string message =
                (failure.line > 0 ? "line " + std::to_string(failure.line) + ": " : "") +
                failure.kind + ": expected " + failure.expected + "; found " + failure.found;
            cases += "    <testcase classname=\"" + file +
                     "\" name=\"report\">\n      <error type=\"" + xml_text(failure.kind) +
                     "\" message=\"" + xml_text(message) + "\"/>\n    </testcase>\n";
            errors = 1;
        }
        for (const Finding& finding : result.findings) {
            cases +=
                "    <testcase classname=\"" + file + "\" name=\"" + xml_text(finding.name) + "\"";
            // Tested before `as_declared`, so a finding that was not judged never counts as a
            // failure.
            if (!finding.judged) {
                cases += ">\n      <skipped message=\"" + xml_text(finding.text) +
                         "\"/>\n    </testcase>\n";
                ++skipped;
            } else if (!finding.as_declared) {
                cases += ">\n      <failure type=\"not_as_declared\" message=\"" +
                         xml_text(finding.text) + "\"/>\n    </testcase>\n";
                ++failures;
            } else {
                cases += "/>\n";
            }
        }
        // The `report` case adds one: an unreadable file without findings has tests 1 and errors
        // 1.
        const size_t tests = result.findings.size() + (result.reading.report ? 0 : 1);
        suites += "  <testsuite name=\"" + file + "\"" +
                  count_attributes(tests, failures, errors, skipped) + ">\n" + cases +
                  "  </testsuite>\n";
        all_tests += tests;
        all_failures += failures;
        all_errors += errors;
        all_skipped += skipped;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"pendulix-check\"" +
           count_attributes(all_tests, all_failures, all_errors, all_skipped) + ">\n" + suites +
           "</testsuites>\n";
}
