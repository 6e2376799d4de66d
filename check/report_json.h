#pragma once
// The one JSON object of `pendulix-check --json`, its fields as check/report_json.md
// writes them down (a change of them raises `report_json_version`), and the short text
// table a person reads.

#include "check/findings.h"

#include <string>

constexpr int report_json_version = 2;

// The verdict as an exit status: 0 every finding as declared, 1 one or more not, 2 the
// text could not be read.
int verdict_status(const ReportReading& reading, const std::vector<Finding>& findings);

std::string report_json(const std::string& file, const Declaration& declaration,
                        const ReportReading& reading, const std::vector<Finding>& findings);

std::string report_table(const std::string& file, const ReportReading& reading,
                         const std::vector<Finding>& findings);
