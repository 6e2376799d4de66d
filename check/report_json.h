#pragma once
// The one JSON object of `pendulix-check --json`, its fields as check/report_json.md
// writes them down (a change of them raises `report_json_version`), and the short text
// table a person reads.

#include "check/findings.h"

#include <stdint.h>

#include <string>
#include <vector>

constexpr int report_json_version = 2;

// The code point of the UTF-8 sequence at `text[at]`, and its length in `length`; 0 for
// a length when the bytes there are not UTF-8 (a stray, overlong or cut sequence, a
// surrogate or a code point past U+10FFFF).
uint32_t utf8_code_point(const std::string& text, size_t at, size_t& length);

// The verdict as an exit status: 0 every finding as declared, 1 one or more not, 2 the
// text could not be read.
int verdict_status(const ReportReading& reading, const std::vector<Finding>& findings);

std::string report_json(const std::string& file, const Declaration& declaration,
                        const ReportReading& reading, const std::vector<Finding>& findings);

// The JSON of several files in one call: each file's object (report_json) under `files`,
// in the order named, and the verdict of the worst of them (`status`).
std::string several_reports_json(const std::vector<std::string>& objects, int status);

std::string report_table(const std::string& file, const ReportReading& reading,
                         const std::vector<Finding>& findings);
