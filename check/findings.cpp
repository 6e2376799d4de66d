#include "check/findings.h"

#include "probes/clock_day.h"

#include <cmath>
#include <cstdio>

namespace {

// One tick of the stock timer moves the DOS clock 100 / 18.2065 = 5.49 hundredths, so
// a clock driven by it steps 0.05 or 0.06 seconds.
constexpr int32_t short_tick_step = 5;
constexpr int32_t long_tick_step = 6;
// Two 0.05s in a row come every 67 to 69 steps: 0.05 and 0.06 in turn average 5.5
// hundredths, 0.0075 above a tick, so a second 0.05 evens that out every 0.5 / 0.0075 =
// 67 steps or so.
constexpr int32_t runs_apart_least = 67;
constexpr int32_t runs_apart_most = 69;
// The run starts and ends on a change of the DOS clock, and the counters are read just
// after it: one tick of slack at each end.
constexpr int32_t end_slack = 1;
// A step of a day back, give or take a few seconds, is midnight with the day not carried.
constexpr int32_t midnight_margin = 10 * hundredths_per_second;

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string number(double value) {
    return format("%.6g", value);
}

// 2nd, 3rd, 55th.
std::string ordinal(long n) {
    const long tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : n % 10 == 1            ? "st"
                         : n % 10 == 2            ? "nd"
                         : n % 10 == 3            ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string times(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whether `count` lies within the tolerance of `expected`, with `slack` counts more.
bool near(double count, double expected, double tolerance_percent, double slack) {
    return std::fabs(count - expected) <= std::fabs(expected) * tolerance_percent / 100.0 + slack;
}

// The RTC's periodic rates: 2 to 8,192 a second in powers of two. The nearest on a
// logarithmic scale.
int32_t nearest_rtc_rate(double rate) {
    int32_t best = 2;
    for (int32_t candidate = 2; candidate <= 8192; candidate *= 2)
        if (std::fabs(std::log2(rate / candidate)) < std::fabs(std::log2(rate / best)))
            best = candidate;
    return best;
}

// A step back that is not midnight (a step of a day back, give or take the margin): the
// DOS clock set back.
bool is_step_back(int32_t step) {
    return step < 0 &&
           !(step + hundredths_per_day <= midnight_margin && step + hundredths_per_day >= 0);
}

// The BIOS tick count against the ticks that passed. The count's difference (DOS ticks)
// and the BIOS ticks counted on 1Ch agree on a PC whose clock nobody sets. When they do
// not, and the DOS clock changed once for every 1Ch tick (values and 1Ch agree), the count
// was set during the run: its difference is the set clock's, and 1Ch holds the ticks
// that passed. With every step in the file, a step back (or a step forward longer than
// the run) shows the same. Otherwise the counts cannot tell a set clock from a 1Ch that
// is taken or entered without a tick.
struct TickCount {
    int64_t passed; // BIOS ticks the run lasted
    int set;        // -1 the clock was set back, +1 forward, 0 neither as far as the counts show
    bool unclear;   // DOS ticks and 1Ch disagree and the counts cannot tell why
};

TickCount tick_count(const PendulixReport& report) {
    const int64_t values = report.values.count;
    const int64_t ticks = report.dos_ticks.count;
    const int64_t user = report.user_timer.count;
    if (std::llabs(user - ticks) <= end_slack)
        return {ticks, 0, false};
    // The values against 1Ch: a tick of slack below and two above, as the values against
    // the DOS ticks have a tick at each end beside the change that ends the run.
    bool set = values >= user - end_slack && values <= user + 2 * end_slack &&
               std::llabs(values - ticks) > 2 * end_slack;
    if (report.live_display == LiveDisplay::every_step && user > 0) {
        // A step forward longer than all the ticks that passed cannot be time that passed.
        const double run_hundredths = double(user) * hundredths_per_second / stock_timer_hz;
        for (const LiveStep& step : report.steps)
            set = set || (user > ticks && is_step_back(step.step)) ||
                  (user < ticks && step.step > run_hundredths + long_tick_step);
    }
    if (set)
        return {user, user > ticks ? -1 : 1, false};
    // More BIOS ticks on 1Ch than the count moved on: the run lasted the ticks 1Ch saw,
    // whether the count was set back or fell behind.
    return {std::max(user, ticks), 0, true};
}

// How long the run lasted in DOS seconds: its BIOS ticks, or the banner's seconds when
// there were none to count.
double run_seconds(const PendulixReport& report, const TickCount& count) {
    return count.passed > 0 ? double(count.passed) / stock_timer_hz
                            : double(report.duration_seconds);
}

std::string clock_set_text(const TickCount& count, const PendulixReport& report) {
    return std::string("The clock was set ") + (count.set < 0 ? "back" : "forward") +
           " during the run: 1Ch counted " + std::to_string(report.user_timer.count) +
           " BIOS ticks as they passed, but the tick count's difference (the DOS ticks) is " +
           std::to_string(report.dos_ticks.count) + ", the set clock's.";
}

Finding changes_seen(const PendulixReport& report, const TickCount& count) {
    const int64_t values = report.values.count;
    const int64_t ticks = report.dos_ticks.count;
    const std::vector<std::pair<std::string, std::string>> evidence = {
        {"values", std::to_string(values)}, {"dos_ticks", std::to_string(ticks)}};
    if (count.set != 0)
        return {"changes_seen", true,
                "Every change of the DOS clock was seen: " + std::to_string(values) +
                    " values for " + std::to_string(count.passed) +
                    " BIOS ticks that passed (1Ch); the clock was set during the run (see "
                    "timer).",
                evidence};
    const int64_t user = report.user_timer.count;
    if (count.unclear && user > ticks && values < user - end_slack)
        return {"changes_seen", true,
                "Not judged: " + std::to_string(values) + " values for " + std::to_string(ticks) +
                    " DOS ticks and " + std::to_string(user) +
                    " BIOS ticks on 1Ch; with the tick count and 1Ch apart the counts cannot "
                    "tell whether changes were missed (see timer).",
                evidence, false};
    const std::string counted =
        std::to_string(values) + " values for " + std::to_string(ticks) + " DOS ticks.";
    if (values < ticks - end_slack) {
        std::string text = std::to_string(ticks - values) +
                           " changes of the DOS clock were missed: " + counted +
                           " The loop read the clock too seldom (try Blanked), or the tick "
                           "count jumped";
        if (report.live_display == LiveDisplay::every_step)
            text += " (see the longest step)";
        else if (count.unclear)
            text += " (see timer)";
        return {"changes_seen", false, text + ".", evidence};
    }
    if (values > ticks + end_slack)
        return {"changes_seen", true, "No change of the DOS clock was missed: " + counted,
                evidence};
    return {"changes_seen", true, "Every change of the DOS clock was seen: " + counted, evidence};
}

Finding clock_source(const PendulixReport& report, const TickCount& count) {
    const int64_t values = report.values.count;
    const int64_t ticks = report.dos_ticks.count;
    const std::vector<std::pair<std::string, std::string>> evidence = {
        {"values", std::to_string(values)}, {"dos_ticks", std::to_string(ticks)}};
    const std::string counts =
        " (" + std::to_string(values) + " for " + std::to_string(ticks) + ")";
    // With every step in the file, a finer source shows as steps shorter than a tick; a
    // clock set back shows more values than ticks too, but in ticks' steps.
    if (report.live_display == LiveDisplay::every_step) {
        bool finer = false;
        for (const LiveStep& step : report.steps)
            finer = finer || (step.step > 0 && step.step < short_tick_step);
        if (finer)
            return {"clock_source", false,
                    "The DOS clock has a finer source than the timer tick: steps shorter than "
                    "a tick.",
                    evidence};
        return {"clock_source", true, "The DOS clock is driven by the timer tick.", evidence};
    }
    if (count.set != 0)
        return {"clock_source", true,
                "The DOS clock is driven by the timer tick: a value for each BIOS tick that "
                "passed; more or fewer values than DOS ticks" +
                    counts + " because the clock was set during the run (see timer).",
                evidence};
    if (values > ticks + end_slack) {
        if (count.unclear && report.user_timer.count > ticks)
            return {"clock_source", false,
                    "More values than DOS ticks" + counts +
                        ": the DOS clock has a finer source than the timer tick, or the clock "
                        "was set back during the run (see timer); the counts alone cannot tell "
                        "which.",
                    evidence};
        return {"clock_source", false,
                "The DOS clock has a finer source than the timer tick: more values than DOS "
                "ticks" +
                    counts + ".",
                evidence};
    }
    return {"clock_source", true, "The DOS clock is driven by the timer tick.", evidence};
}

Finding timer(const PendulixReport& report, const Declaration& declared, const TickCount& count) {
    const int64_t ticks = report.dos_ticks.count;
    const int64_t interrupts = report.timer.count;
    const int64_t user = report.user_timer.count;
    // The BIOS ticks the timer interrupts are held to: 1Ch when the clock was set.
    const int64_t passed = count.passed;
    const bool on_1ch = passed != ticks;
    const char* base = on_1ch ? "1Ch" : "DOS ticks";
    const double ratio = passed > 0 ? double(interrupts) / double(passed) : 0.0;
    const std::vector<std::pair<std::string, std::string>> evidence = {
        {"timer_08h", std::to_string(interrupts)},
        {"dos_ticks", std::to_string(ticks)},
        {"user_timer_1ch", std::to_string(user)},
        {"timer_per_dos_tick", number(ratio)},
        {"expected_timer_per_dos_tick", std::to_string(declared.bios_every)}};

    std::string text;
    bool as_declared = true;
    if (count.set != 0) {
        as_declared = false;
        text = clock_set_text(count, report) + " ";
    }
    if (passed > 0 && std::llabs(interrupts - passed) <= end_slack) {
        if (on_1ch || count.unclear)
            text += std::string("Every timer interrupt reached the BIOS: 08h = ") + base + ".";
        else
            text += "Stock timer: 08h = DOS ticks = 1Ch, " + report.timer.rate +
                    " per DOS second (a timer sped up with every interrupt passed to the BIOS "
                    "shows the same; only 70h or the steps reveal it).";
    } else if (passed > 0 && interrupts > passed) {
        text += "Timer sped up, only every " + ordinal(std::lround(ratio)) +
                " interrupt passed to the BIOS: 08h / " + base + " = " +
                (std::fabs(ratio - std::round(ratio)) < 0.05 ? std::to_string(std::lround(ratio))
                                                             : format("%.1f", ratio));
        text += on_1ch ? "."
                       : " (08h at " + report.timer.rate + ", DOS ticks at " +
                             report.dos_ticks.rate + " per DOS second).";
    } else {
        text += std::string("08h below the ") + base +
                ": the BIOS tick count moved on without the timer interrupts that Pendulix "
                "counts (08h at " +
                report.timer.rate + ", " + base + " at " +
                (on_1ch ? report.user_timer.rate : report.dos_ticks.rate) + " per DOS second).";
    }
    if (count.unclear) {
        as_declared = false;
        // Each change of a clock set forward needs a tick or the setting: values well
        // above 1Ch leave only 1Ch taken.
        const bool more_values_than_1ch = report.values.count > user + 2 * end_slack;
        text += " DOS ticks not equal to 1Ch (" + std::to_string(ticks) + " and " +
                std::to_string(user) + "): " +
                (user > ticks ? "the clock was set back during the run, or the tick count did "
                                "not move on with every BIOS tick; the counts alone cannot "
                                "tell which."
                 : more_values_than_1ch
                     ? "something takes 1Ch without passing it on (the DOS clock changed more "
                       "often than 1Ch came)."
                     : "the clock was set forward during the run, or something takes 1Ch "
                       "without passing it on; the counts alone cannot tell which.");
    }
    const int64_t every = declared.bios_every;
    if (!near(double(interrupts), double(every * passed), declared.tolerance_percent,
              2.0 * every * end_slack) ||
        (passed > 0 && std::lround(ratio) != every)) {
        as_declared = false;
        text += std::string(" Declared: 08h / ") + base + " = " + std::to_string(every) +
                ", 08h at " + format("%.3f", stock_timer_hz * every) + " per DOS second.";
    }
    // What the DOS clock moved over the run against the tick count's difference.
    const double moved = double(report.difference_sum_least + report.difference_sum_most) / 2.0;
    if (!near(double(ticks), moved * stock_timer_hz / hundredths_per_second,
              declared.tolerance_percent, 2.0 * end_slack)) {
        as_declared = false;
        text += " DOS ticks " + std::to_string(ticks) + " while the DOS clock moved " +
                seconds_text(std::llround(moved)) +
                " s, not 18.2 a second: the DOS clock does not keep pace with the BIOS tick "
                "count.";
    }
    return {"timer", as_declared, text, evidence};
}

// The run's DOS seconds against the real duration given, within the pace's tolerance and
// a tick of slack at each end of the run.
bool pace_as_declared(double seconds, const Declaration& declared) {
    return near(seconds, declared.pace * declared.real_seconds, declared.pace_tolerance_percent,
                2.0 * end_slack / stock_timer_hz);
}

// Whether the pace was judged and the DOS clock kept real time.
bool kept_real_time(const PendulixReport& report, const Declaration& declared,
                    const TickCount& count) {
    return declared.real_seconds > 0 && declared.pace == 1.0 &&
           pace_as_declared(run_seconds(report, count), declared);
}

Finding rtc(const PendulixReport& report, const Declaration& declared, const TickCount& count) {
    const double seconds = run_seconds(report, count);
    const int64_t periodic = int64_t(report.rtc.count) - std::max(report.alarm.count, 0);
    // The DOS clock's pace against real time on the declared PC: its ticks come
    // timer_hz / bios_every times a second, each 1 / 18.2065 of a DOS second.
    const double dos_pace = declared.timer_hz / declared.bios_every / stock_timer_hz;
    const double expected = declared.rtc_hz / dos_pace * seconds;
    std::vector<std::pair<std::string, std::string>> evidence = {
        {"rtc_70h", std::to_string(report.rtc.count)},
        {"periodic", std::to_string(periodic)},
        {"expected_periodic", number(expected)},
        {"run_ticks", std::to_string(count.passed)}};
    if (periodic <= 0) {
        std::string text = "RTC periodic interrupt off: nothing enabled it (" +
                           std::to_string(report.rtc.count) + " through 70h" +
                           (report.rtc.count > 0 ? ", the alarms" : "") + ").";
        const bool as_declared = declared.rtc_hz == 0 || periodic == std::lround(expected);
        if (!as_declared)
            text += " Declared: on at " + number(declared.rtc_hz) + " per second.";
        return {"rtc", as_declared, text, evidence};
    }
    const double rate = double(periodic) / seconds;
    // The rate is told as an RTC setting only where it is one, within the tolerance (and
    // a count of slack at each end); any other is told as measured.
    const int32_t nearest = nearest_rtc_rate(rate);
    const bool a_setting =
        near(rate, nearest, declared.tolerance_percent, 2.0 * end_slack / seconds);
    const double ppm = (rate / nearest - 1.0) * 1e6;
    evidence.push_back({"per_dos_second", number(rate)});
    evidence.push_back({"nearest_rtc_rate", a_setting ? std::to_string(nearest) : "null"});
    evidence.push_back({"ppm_against_dos_clock", a_setting ? format("%.0f", ppm) : "null"});
    std::string text = "70h at " + format("%.3f", rate) + " per DOS second over the run (" +
                       std::to_string(periodic) + " periodic interrupts in " +
                       std::to_string(count.passed) +
                       " BIOS ticks): the RTC periodic interrupt is on";
    if (declared.rtc_hz == 0)
        return {"rtc", false,
                text +
                    (a_setting ? ", at " + std::to_string(nearest) +
                                     " per second if the DOS clock keeps real time (" +
                                     format("%+.0f", ppm) + " ppm from it)"
                               : ", at no rate the RTC is set to (2 to 8,192 a second in "
                                 "powers of two): periodic interrupts lost, the DOS clock "
                                 "running fast (a timer sped up with every interrupt passed "
                                 "to the BIOS), or the RTC and the DOS clock not keeping the "
                                 "same time") +
                    ". Declared: off.",
                evidence};
    const double declared_rate = declared.rtc_hz / dos_pace;
    if (near(double(periodic), expected, declared.tolerance_percent, 2.0 * end_slack))
        return {"rtc", true,
                text + ", as declared: " + number(declared.rtc_hz) + " per second, " +
                    format("%+.0f", (rate / declared_rate - 1.0) * 1e6) +
                    " ppm against the DOS clock.",
                evidence};
    // With the stock timer declared and the counts showing it (every 08h a BIOS tick, the
    // clock not set), fewer 70h than the declared rate gives are interrupts lost. A timer
    // sped up with every interrupt passed to the BIOS gives the same counts; only the DOS
    // clock against real time tells them apart, so it is named unless the pace was judged
    // and kept.
    const bool stock_timer = declared.bios_every == 1 &&
                             std::fabs(declared.timer_hz / stock_timer_hz - 1.0) < 1e-9 &&
                             count.set == 0 && !count.unclear && count.passed > 0 &&
                             std::llabs(int64_t(report.timer.count) - count.passed) <= end_slack;
    if (stock_timer && rate < declared_rate) {
        const int64_t lost = std::llround(expected) - periodic;
        evidence.push_back({"lost_periodic", std::to_string(lost)});
        evidence.push_back({"lost_per_dos_second", number(double(lost) / seconds)});
        text += ", below the declared " + number(declared.rtc_hz) +
                " per second with the timer's counts stock: interrupts lost, " +
                std::to_string(lost) + " in all (" + format("%.1f", double(lost) / seconds) +
                " per DOS second), as when the RTC's flag is not read before its next period "
                "or an emulator drops periods";
        if (a_setting)
            text += "; or the RTC set to " + std::to_string(nearest) + " per second, which " +
                    "the rate also is";
        if (!kept_real_time(report, declared, count))
            text += ". Or the timer sped up with every interrupt passed to the BIOS, the DOS "
                    "clock running " +
                    format("%.3g", declared_rate / rate) +
                    " times as fast as declared: the counts alone cannot tell it from a stock "
                    "timer (--real-seconds with --pace 1 can)";
        return {"rtc", false, text + ".", evidence};
    }
    const double pace = declared_rate / rate;
    text += ". Declared: " + number(declared.rtc_hz) + " per second, " +
            format("%.3f", declared_rate) + " per DOS second on the declared timer: against it " +
            "the DOS clock runs " + format("%.3g", pace) + " times as fast as declared. " +
            "The counts alone cannot tell why: the DOS clock runs " +
            (pace > 1 ? "fast (a timer sped up with every interrupt passed to the BIOS)"
                      : "slow (fewer timer interrupts reach the BIOS than declared)") +
            ", the RTC runs at another rate than declared" +
            (pace > 1 ? ", interrupts are lost" : "") +
            ", or the RTC and the timer do not keep the same time (an emulator's clocks).";
    return {"rtc", false, text, evidence};
}

Finding alarm(const PendulixReport& report, const Declaration& declared) {
    const int32_t alarms = report.alarm.count;
    const std::vector<std::pair<std::string, std::string>> evidence = {
        {"alarm_4ah", std::to_string(alarms)},
        {"rtc_70h", std::to_string(report.rtc.count)},
        {"expected_alarms", std::to_string(declared.alarms)}};
    std::string text;
    bool as_declared = alarms == declared.alarms;
    if (alarms == 0) {
        text = "No BIOS alarm: 4Ah 0.";
    } else if (report.rtc.count < alarms) {
        as_declared = false;
        text = "The BIOS alarm went off " + times(alarms, "time", "times") + ": 4Ah " +
               std::to_string(alarms) + ", but 70h only " + std::to_string(report.rtc.count) +
               ": the alarm did not come through the RTC interrupt.";
    } else {
        text = "The BIOS alarm went off " + times(alarms, "time", "times") + ": 4Ah " +
               std::to_string(alarms) + ", each counted once on 70h as well.";
    }
    if (alarms != declared.alarms)
        text += " Declared: " + times(declared.alarms, "alarm", "alarms") +
                (alarms == 0 ? " (DOSBox and DOSBox-X never raise 4Ah)." : ".");
    return {"alarm", as_declared, text, evidence};
}

// The DOS clock against real time: the DOS seconds the run lasted (its BIOS ticks) for
// each real second the harness measured from the program's start to its end.
Finding pace(const PendulixReport& report, const Declaration& declared, const TickCount& count) {
    const double seconds = run_seconds(report, count);
    std::vector<std::pair<std::string, std::string>> evidence = {
        {"dos_seconds", number(seconds)},
        {"real_seconds", declared.real_seconds < 0 ? "null" : number(declared.real_seconds)},
        {"pace", "null"},
        {"declared_pace", declared.pace > 0 ? number(declared.pace) : "null"}};
    if (declared.real_seconds <= 0)
        return {"pace", true,
                "Not judged: no real duration given (--real-seconds: the time from the "
                "program's start to its end), so the DOS clock cannot be held to real time.",
                evidence, false};
    const double measured = seconds / declared.real_seconds;
    evidence[2].second = number(measured);
    const std::string text = "The DOS clock moved " + format("%.2f", seconds) + " s in " +
                             format("%.2f", declared.real_seconds) +
                             " real seconds: " + format("%.3f", measured) +
                             " DOS seconds a real second";
    if (declared.pace <= 0)
        return {"pace", true,
                "Not judged: no pace declared (--pace 1 for real time). " + text + ".", evidence,
                false};
    if (pace_as_declared(seconds, declared))
        return {"pace", true, text + ", as declared (" + number(declared.pace) + ").", evidence};
    return {"pace", false,
            text + ". Declared: " + number(declared.pace) +
                (measured < declared.pace
                     ? ": the DOS clock fell behind real time (an emulator that cannot keep up "
                       "with its settings, or timer interrupts lost)."
                     : ": the DOS clock ran ahead of real time (a timer sped up with every "
                       "interrupt passed to the BIOS, or an emulator running faster than real "
                       "time)."),
            evidence};
}

std::string histogram_json(const StepFigures& figures) {
    std::string json = "{";
    for (const auto& [step, count] : figures.histogram) {
        if (json.size() > 1)
            json += ", ";
        json += quoted(seconds_text(step)) + ": " + std::to_string(count);
    }
    return json + "}";
}

std::string not_in_file(const PendulixReport& report) {
    return report.live_display == LiveDisplay::blanked
               ? "Not judged: no steps in the file, the live display was blanked."
               : "Not judged: only the last live line is on the screen, the steps are not in "
                 "the file.";
}

void step_findings(const PendulixReport& report, const TickCount& count,
                   std::vector<Finding>& findings) {
    if (report.live_display != LiveDisplay::every_step) {
        for (const char* name : {"steps", "longest_step", "step_back", "midnight"})
            findings.push_back({name, true, not_in_file(report), {}, false});
        return;
    }
    const StepFigures figures = step_figures(report.steps);
    std::vector<std::string> differences;
    std::map<int32_t, int32_t> odd;
    for (const auto& [step, count] : figures.histogram)
        if (step != short_tick_step && step != long_tick_step)
            odd[step] = count;
    for (const auto& [step, count] : odd)
        differences.push_back("steps of " + seconds_text(step) + " (" +
                              times(count, "time", "times") + ")");
    // At midnight the BIOS tick count starts again from 0, and with it the pattern: a
    // reading of exactly 0.00 in its minute may be that, so the pattern is judged in the
    // stretches between such readings.
    bool long_pair = false;
    bool three_short = false;
    int32_t least_apart = 0;
    int32_t most_apart = 0;
    int32_t run = 0;
    size_t last_run = 0;
    bool any_run = false;
    for (size_t i = 0; i < report.steps.size(); ++i) {
        const int32_t step = report.steps[i].step;
        if (report.steps[i].latest == 0) {
            any_run = false;
            run = 0;
            continue;
        }
        run = run > 0 && report.steps[i - 1].step == step ? run + 1 : 1;
        long_pair = long_pair || (step == long_tick_step && run >= 2);
        three_short = three_short || (step == short_tick_step && run >= 3);
        if (run == 2) {
            if (any_run) {
                const int32_t apart = int32_t(i - last_run);
                least_apart = least_apart == 0 ? apart : std::min(least_apart, apart);
                most_apart = std::max(most_apart, apart);
            }
            any_run = true;
            last_run = i;
        }
    }
    if (long_pair)
        differences.push_back("two 0.06s in a row");
    if (three_short)
        differences.push_back("three 0.05s in a row");
    if (least_apart > 0 && (least_apart < runs_apart_least || most_apart > runs_apart_most))
        differences.push_back(
            "two equal steps in a row every " + std::to_string(least_apart) +
            (most_apart == least_apart ? "" : " to " + std::to_string(most_apart)) + " steps");
    std::vector<std::pair<std::string, std::string>> evidence = {
        {"histogram", histogram_json(figures)},
        {"runs_apart_least", std::to_string(figures.runs_apart_least)},
        {"runs_apart_most", std::to_string(figures.runs_apart_most)}};
    if (differences.empty()) {
        findings.push_back({"steps", true,
                            "The stock pattern: steps of 0.05 and 0.06 in turn, two 0.05s in a "
                            "row every 67 to 69 steps.",
                            evidence});
    } else {
        std::string text = "Not the stock pattern of 0.05 and 0.06 in turn:";
        for (size_t i = 0; i < differences.size(); ++i)
            text += (i == 0 ? " " : "; ") + differences[i];
        findings.push_back({"steps", false, text + ".", evidence});
    }

    const std::string longest = seconds_text(figures.longest_step);
    const std::string place = std::to_string(figures.longest_step_at);
    const std::vector<std::pair<std::string, std::string>> longest_evidence = {
        {"longest_step", quoted(longest)}, {"at_step", place}};
    // The BIOS ticks that passed bound how long the clock can have stood still or the
    // loop have missed it; a longer step forward is the clock set forward.
    const double run_hundredths =
        double(report.user_timer.count) * hundredths_per_second / stock_timer_hz;
    if (figures.longest_step > long_tick_step && report.user_timer.count > 0 &&
        figures.longest_step > run_hundredths + long_tick_step)
        findings.push_back({"longest_step", false,
                            "The longest step was " + longest + " s (step " + place +
                                "), longer than the whole run (" +
                                std::to_string(report.user_timer.count) +
                                " BIOS ticks on 1Ch): the clock was set forward during the run.",
                            longest_evidence});
    else if (figures.longest_step > long_tick_step && count.set > 0)
        findings.push_back({"longest_step", false,
                            "The longest step was " + longest + " s (step " + place +
                                "): the clock was set forward during the run (see timer).",
                            longest_evidence});
    else if (figures.longest_step > long_tick_step)
        findings.push_back({"longest_step", false,
                            "The longest step was " + longest + " s (step " + place +
                                "): the DOS clock stood still that long, the loop missed it, "
                                "or the clock was set forward.",
                            longest_evidence});
    else
        findings.push_back(
            {"longest_step", true,
             "The longest step was " + longest + " s (step " + place + "), no longer than a tick.",
             longest_evidence});

    if (figures.steps_back.empty()) {
        findings.push_back({"step_back", true, "The DOS clock never went back.", {}});
    } else {
        const size_t at = figures.steps_back.front();
        findings.push_back(
            {"step_back",
             false,
             "The DOS clock went back: a step of " + seconds_text(report.steps[at - 1].step) +
                 " s at step " + std::to_string(at) + " (not midnight)" +
                 (figures.steps_back.size() > 1
                      ? ", " + times(int64_t(figures.steps_back.size()), "step", "steps") +
                            " back in all."
                      : "."),
             {{"steps_back", std::to_string(figures.steps_back.size())},
              {"first_at_step", std::to_string(at)}}});
    }
    findings.push_back(
        {"midnight",
         true,
         figures.midnights == 0
             ? "No step across midnight shown as a step back."
             : times(figures.midnights, "step", "steps") +
                   " of about a day back: midnight, the DOS clock starting its day again; "
                   "not a step back.",
         {{"midnights", std::to_string(figures.midnights)}}});
}

} // namespace

Declaration stock_declaration() {
    return Declaration{stock_timer_hz, 1, 0.0, 0, 2.0, 0.0, default_pace_tolerance_percent,
                       -1.0,           ""};
}

std::string seconds_text(int64_t hundredths) {
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
    return text;
}

StepFigures step_figures(const std::vector<LiveStep>& steps) {
    StepFigures figures{};
    int32_t run = 0;
    size_t last_run_start = 0;
    bool any_run = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int32_t step = steps[i].step;
        ++figures.histogram[step];
        if (i == 0 || step > figures.longest_step) {
            figures.longest_step = step;
            figures.longest_step_at = i + 1;
        }
        run = i > 0 && steps[i - 1].step == step ? run + 1 : 1;
        if (run > figures.longest_run) {
            figures.longest_run = run;
            figures.longest_run_step = step;
        }
        if (run == 2) {
            if (any_run) {
                const int32_t apart = int32_t(i - last_run_start);
                if (figures.runs_apart_least == 0 || apart < figures.runs_apart_least)
                    figures.runs_apart_least = apart;
                figures.runs_apart_most = std::max(figures.runs_apart_most, apart);
            }
            any_run = true;
            last_run_start = i;
        }
        if (is_step_back(step))
            figures.steps_back.push_back(i + 1);
        else if (step < 0)
            ++figures.midnights;
    }
    return figures;
}

std::vector<Finding> find_findings(const PendulixReport& report, const Declaration& declaration) {
    const TickCount count = tick_count(report);
    std::vector<Finding> findings = {
        changes_seen(report, count),       clock_source(report, count),
        timer(report, declaration, count), rtc(report, declaration, count),
        alarm(report, declaration),        pace(report, declaration, count)};
    step_findings(report, count, findings);
    return findings;
}
