#pragma once
// The JUnit XML of `pendulix-check --junit FILE`, as the test reports of a CI read it: a
// test suite for each file checked, a test case for each finding (a failure where it is
// not as declared, skipped where it was not judged) and, for a file that cannot be read
// as a report, one test case `report` in error. Written down in check/report_json.md.

#include "check/findings.h"

#include <string>
#include <vector>

// One file's result: its name as given, how it read and its findings.
struct FileResult {
    std::string file;
    ReportReading reading;
    std::vector<Finding> findings;
};

std::string report_junit(const std::vector<FileResult>& results);

// A text as XML 1.0 can hold it, in plain ASCII: markup characters as entities, line ends
// and tabs as character references, every other control (C0, DEL, C1), which XML 1.0
// cannot hold even as a reference, written out as \xHH. With `utf8` (a file name) a UTF-8
// sequence becomes the reference of its code point; any other byte from A0h up (a screen's
// code page) becomes the reference of its number.
std::string xml_text(const std::string& text, bool utf8 = false);
