#include "check/report_json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

void escape_code_unit(std::string& json, uint32_t unit) {
    char escaped[12];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
    json += escaped;
}

// A JSON string, plain ASCII: quotes, backslashes and control characters escaped. With
// `utf8` (a file name) a UTF-8 sequence becomes the escape of its code point (two for
// one past U+FFFF); any other byte from 80h up (a screen's code page 437) becomes the
// code point of the same number.
std::string json_text(const std::string& text, bool utf8 = false) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        size_t length = 0;
        const uint32_t point = utf8 && byte >= 0x80 ? utf8_code_point(text, i, length) : 0;
        if (length > 0) {
            if (point > 0xffff) {
                escape_code_unit(json, 0xd800 + ((point - 0x10000) >> 10));
                escape_code_unit(json, 0xdc00 + ((point - 0x10000) & 0x3ff));
            } else {
                escape_code_unit(json, point);
            }
            i += length - 1;
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            escape_code_unit(json, byte);
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string json_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

const char* live_display_name(LiveDisplay display) {
    switch (display) {
    case LiveDisplay::blanked:
        return "blanked";
    case LiveDisplay::last_line:
        return "last_line";
    case LiveDisplay::every_step:
        return "every_step";
    }
    return "";
}

// A figure as printed and, beside it under NAME_value, its value as a JSON number (null
// where the printed text is no number: a field of "%" signs, say).
std::string printed_json(const char* name, const std::string& text) {
    const double value = printed_value(text);
    return "\"" + std::string(name) + "\": " + json_text(text) + ", \"" + name +
           "_value\": " + (std::isfinite(value) ? json_number(value) : "null");
}

std::string count_json(const ReadCount& count) {
    return "{\"count\": " + std::to_string(count.count) + ", " + printed_json("rate", count.rate) +
           "}";
}

std::string live_step_json(const LiveStep& step) {
    return "{" + printed_json("latest", seconds_text(step.latest)) + ", " +
           printed_json("previous", seconds_text(step.previous)) + ", " +
           printed_json("step", step.text) + "}";
}

std::string optional_number(double value, bool given) {
    return given ? json_number(value) : "null";
}

std::string steps_json(const PendulixReport& report) {
    if (report.live_display != LiveDisplay::every_step)
        return "null";
    const StepFigures figures = step_figures(report.steps);
    std::string in_order;
    for (const LiveStep& step : report.steps)
        in_order += (in_order.empty() ? "" : ", ") + std::to_string(step.step);
    std::string histogram;
    for (const auto& [step, count] : figures.histogram)
        histogram += (histogram.empty() ? "" : ", ") + json_text(seconds_text(step)) + ": " +
                     std::to_string(count);
    std::string json =
        "{\n    \"count\": " + std::to_string(report.steps.size()) + ",\n    \"hundredths\": [" +
        in_order + "],\n    \"histogram\": {" + histogram + "},\n    \"longest_step\": {" +
        printed_json("step", seconds_text(figures.longest_step)) +
        ", \"at_step\": " + std::to_string(figures.longest_step_at) +
        "},\n    \"longest_run\": {\"length\": " + std::to_string(figures.longest_run) + ", " +
        printed_json("step", seconds_text(figures.longest_run_step)) + "},\n    \"runs_apart\": ";
    json += figures.runs_apart_least == 0
                ? std::string("null")
                : "{\"least\": " + std::to_string(figures.runs_apart_least) +
                      ", \"most\": " + std::to_string(figures.runs_apart_most) + "}";
    return json + "\n  }";
}

const char* verdict_name(int status) {
    return status == 0 ? "as_declared" : status == 1 ? "not_as_declared" : "unreadable";
}

} // namespace

uint32_t utf8_code_point(const std::string& text, size_t at, size_t& length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (lead >= 0xf8 || length == 0 || at + length > text.size()) {
        length = 0;
        return 0;
    }
    uint32_t point = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) {
            length = 0;
            return 0;
        }
        point = point << 6 | (next & 0x3f);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        length = 0;
        return 0;
    }
    return point;
}

int verdict_status(const ReportReading& reading, const std::vector<Finding>& findings) {
    if (!reading.report)
        return 2;
    for (const Finding& finding : findings)
        if (!finding.as_declared)
            return 1;
    return 0;
}

std::string report_json(const std::string& file, const Declaration& declaration,
                        const ReportReading& reading, const std::vector<Finding>& findings) {
    const int status = verdict_status(reading, findings);
    const char* verdict = verdict_name(status);
    std::string json =
        "{\n  \"format\": \"pendulix-check\",\n  \"version\": " +
        std::to_string(report_json_version) + ",\n  \"file\": " + json_text(file, true) +
        ",\n  \"verdict\": \"" + verdict + "\",\n  \"exit_status\": " + std::to_string(status) +
        ",\n  \"declaration\": {\"timer_hz\": " + json_number(declaration.timer_hz) +
        ", \"bios_every\": " + std::to_string(declaration.bios_every) +
        ", \"rtc_hz\": " + json_number(declaration.rtc_hz) +
        ", \"alarms\": " + std::to_string(declaration.alarms) +
        ", \"tolerance_percent\": " + json_number(declaration.tolerance_percent) +
        ", \"pace\": " + optional_number(declaration.pace, declaration.pace > 0) +
        ", \"pace_tolerance_percent\": " + json_number(declaration.pace_tolerance_percent) +
        ", \"real_seconds\": " +
        optional_number(declaration.real_seconds, declaration.real_seconds >= 0) +
        ", \"profile\": " +
        (declaration.profile.empty() ? std::string("null") : json_text(declaration.profile)) +
        "},\n";
    if (!reading.report) {
        const ReadFailure& failure = reading.failure;
        return json + "  \"failure\": {\"kind\": " + json_text(failure.kind) +
               ", \"line\": " + std::to_string(failure.line) +
               ", \"expected\": " + json_text(failure.expected) +
               ", \"found\": " + json_text(failure.found) + "}\n}\n";
    }
    const PendulixReport& report = *reading.report;
    json += "  \"duration_seconds\": " + std::to_string(report.duration_seconds) +
            ",\n  \"live_display\": \"" + live_display_name(report.live_display) +
            "\",\n  \"counts\": {\n    \"values\": " + count_json(report.values) +
            ",\n    \"dos_ticks\": " + count_json(report.dos_ticks) +
            ",\n    \"timer_08h\": " + count_json(report.timer) +
            ",\n    \"user_timer_1ch\": " + count_json(report.user_timer) +
            ",\n    \"alarm_4ah\": " + count_json(report.alarm) +
            ",\n    \"rtc_70h\": " + count_json(report.rtc) + "\n  },\n  " +
            printed_json("average_increment", report.average_increment) +
            ",\n  \"difference_sum\": {\"least\": " + std::to_string(report.difference_sum_least) +
            ", \"most\": " + std::to_string(report.difference_sum_most) +
            "},\n  \"last_live_line\": " +
            (report.last_live_line ? live_step_json(*report.last_live_line) : "null") +
            ",\n  \"steps\": " + steps_json(report) + ",\n  \"findings\": {";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        json += std::string(i == 0 ? "\n" : ",\n") + "    " + json_text(finding.name) +
                ": {\"as_declared\": " +
                (!finding.judged       ? "null"
                 : finding.as_declared ? "true"
                                       : "false") +
                ", \"text\": " + json_text(finding.text) + ", \"evidence\": {";
        for (size_t e = 0; e < finding.evidence.size(); ++e)
            json += (e == 0 ? "" : ", ") + json_text(finding.evidence[e].first) + ": " +
                    finding.evidence[e].second;
        json += "}}";
    }
    return json + "\n  }\n}\n";
}

std::string several_reports_json(const std::vector<std::string>& objects, int status) {
    std::string json = "{\n  \"format\": \"pendulix-check\",\n  \"version\": " +
                       std::to_string(report_json_version) + ",\n  \"verdict\": \"" +
                       verdict_name(status) + "\",\n  \"exit_status\": " + std::to_string(status) +
                       ",\n  \"files\": [";
    for (size_t i = 0; i < objects.size(); ++i) {
        std::string object = objects[i];
        while (!object.empty() && object.back() == '\n')
            object.pop_back();
        json += i == 0 ? "\n    " : ",\n    ";
        for (const char c : object)
            json += c == '\n' ? std::string("\n    ") : std::string(1, c);
    }
    return json + "\n  ]\n}\n";
}

std::string report_table(const std::string& file, const ReportReading& reading,
                         const std::vector<Finding>& findings) {
    if (!reading.report)
        return "";
    const PendulixReport& report = *reading.report;
    char line[200];
    const char* display = report.live_display == LiveDisplay::blanked ? "the live display blanked"
                          : report.live_display == LiveDisplay::last_line
                              ? "a screen with only the last live line"
                              : "every step in the file";
    std::string table = (file == "-" ? std::string("standard input") : file) + ": a " +
                        std::to_string(report.duration_seconds) + "-second run, " + display + "\n";
    const std::pair<const char*, const ReadCount*> rows[] = {
        {"values", &report.values},  {"DOS ticks", &report.dos_ticks}, {"08h", &report.timer},
        {"1Ch", &report.user_timer}, {"4Ah", &report.alarm},           {"70h", &report.rtc}};
    for (const auto& [name, count] : rows) {
        std::snprintf(line, sizeof line, "  %-10s %11d %12s per second\n", name, count->count,
                      count->rate.c_str());
        table += line;
    }
    table += "  average increment " + report.average_increment + " second\n";
    if (report.live_display == LiveDisplay::every_step) {
        const StepFigures figures = step_figures(report.steps);
        table += "  steps     ";
        for (const auto& [step, count] : figures.histogram)
            table += " " + seconds_text(step) + " x" + std::to_string(count);
        table += "\n";
    }
    for (const Finding& finding : findings) {
        // "n/a": not judged, the file holds nothing to judge it by.
        std::snprintf(line, sizeof line, "  %-4s %-13s ",
                      !finding.judged       ? "n/a"
                      : finding.as_declared ? "ok"
                                            : "NOT",
                      finding.name.c_str());
        table += line + finding.text + "\n";
    }
    return table;
}
