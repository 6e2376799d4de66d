#pragma once
// What a report shows about the PC, each a named finding with its evidence, held to what
// the PC is declared to be (a stock PC unless the options say otherwise). The texts say
// what the guide's "HOW TO READ THE COUNTS" and "WHEN THE FIGURES LOOK ODD" say
// (dist/PENDULIX.TXT), in the same words.

#include "check/report_reading.h"

#include <map>
#include <string>
#include <vector>

// How far the pace may lie from the declared one unless said: a harness's own delays in
// timing the run (starting the program, seeing it end, a busy host's stalls) stay within
// it for a run of 10 seconds or more, while an emulator that cannot keep up falls far
// outside (a third of real time, say).
constexpr double default_pace_tolerance_percent = 10.0;

// What the PC is declared to be.
struct Declaration {
    double timer_hz;          // 08h interrupts a (real) second
    int32_t bios_every;       // every Nth timer interrupt reaches the BIOS tick and 1Ch
    double rtc_hz;            // the RTC's periodic interrupts a second, 0 for off
    int32_t alarms;           // BIOS alarms (4Ah) during the run
    double tolerance_percent; // how far a rate may lie from the declared one
    // DOS seconds a real second over the run, 0 for none declared, and how far the
    // measured pace may lie from it.
    double pace = 0;
    double pace_tolerance_percent = default_pace_tolerance_percent;
    // The run's real duration as the harness measured it (the program's start to its
    // end), negative when none was given.
    double real_seconds = -1;
    std::string profile = {}; // the profile the declaration started from (--profile), or ""
};

// The stock PC: the 8254 at 1193182 / 65536 interrupts a second, each passed on to the
// BIOS, the periodic interrupt off, no alarm; no pace declared, and no real duration.
constexpr double stock_timer_hz = 1193182.0 / 65536.0;
Declaration stock_declaration();

// The steps of the DOS clock, when every one is in the file.
struct StepFigures {
    std::map<int32_t, int32_t> histogram; // step in hundredths: how many
    int32_t longest_step;                 // hundredths
    size_t longest_step_at;               // 1 for the first step
    int32_t longest_run;                  // most equal steps in a row
    int32_t longest_run_step;
    // How many steps lie between the starts of two runs of equal steps (the stock clock's
    // two 0.05s in a row): the least and the most, 0 when there are fewer than two runs.
    int32_t runs_apart_least;
    int32_t runs_apart_most;
    std::vector<size_t> steps_back; // 1-based places of steps back that are not midnight
    int32_t midnights;              // steps of a day back: midnight, the day not carried
};
StepFigures step_figures(const std::vector<LiveStep>& steps);

struct Finding {
    std::string name;
    // Nothing in the file against the declaration. A finding the file holds nothing to
    // judge by (the steps of a screen or a blanked run) is as declared but not judged.
    bool as_declared;
    std::string text;
    // Figures the text rests on, by name, as JSON values (numbers or quoted texts).
    std::vector<std::pair<std::string, std::string>> evidence;
    bool judged = true;
};

std::vector<Finding> find_findings(const PendulixReport& report, const Declaration& declaration);

// A hundredths count as the program shows seconds: "0.05", "-3600.02".
std::string seconds_text(int64_t hundredths);
