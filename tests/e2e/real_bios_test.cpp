// What only a real BIOS shows: its alarm (int 1Ah function 06h) reaching 4Ah through its
// own int 70h handler, also beside the 1024 Hz periodic interrupt, and a system timer that
// other software has sped up under a handler that passes every 55th interrupt on to the
// BIOS. FreeDOS and MS-DOS on QEMU and v86 run SeaBIOS and Bochs its own rombios, both of
// which have the alarm; the DOSBoxes' own BIOS has none, so there setting it fails and the 4Ah
// count stays 0.
//
// And the real-time clock at its fastest, which counts past the 16 bits of a word on 70h
// within one run.

#include "pc_cases.h"
#include "pc_run.h"
#include "report_text.h"
#include "screen_expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int seconds = 5;
const long ticks_in_five_seconds = bios_ticks_in(seconds);
constexpr long rtc_tolerance = 100;
constexpr long timer_interrupts_per_tick = 55; // the fast timer passes every 55th on

// Of the driver's settings these cases use `set_alarm` (the alarm goes off 3 seconds into
// the run), `enable_rtc` (the periodic interrupt at 1024 per second) and `fast_timer` (08h
// at about 1000 per second), on a screen filled with the driver's pattern.
struct BiosCase {
    const char* name;
    DriverSettings driver = {};
    NotOn not_on = {};
};

void PrintTo(const BiosCase& c, std::ostream* out) {
    *out << "driver options " << driver_option_letters(c.driver);
}

bool has_bios_alarm(Pc emulator) {
    return emulator == Pc::freedos || emulator == Pc::msdos || emulator == Pc::bochs ||
           emulator == Pc::v86;
}

// The count of one report line; its printed rate must be its count over the run's
// `duration` in the line's field, with the "%" of a rate too wide for it.
long count_of(const std::string& text, const CountLineKind& kind, int duration = seconds) {
    const auto line = find_count_line(text, kind);
    if (!line) {
        ADD_FAILURE() << "no line for \"" << kind.label << "\" in:\n" << text;
        return -1;
    }
    std::string expected = rate_text(line->count, duration, kind.rate_width);
    expected.erase(0, expected.find_first_not_of(' ')); // found rates come without blanks
    EXPECT_EQ(line->rate, expected) << kind.label;
    return line->count;
}

class RealBios : public PcCaseTest<BiosCase> {};

// v86 with the periodic interrupt on runs at the speed at which its RTC raises all it can,
// where the alarm gets through beside it (at the suite's 20 million a second it does not:
// see V86Rtc).
long v86_ips_for(const BiosCase& c) {
    return c.driver.enable_rtc ? v86_rtc_instructions_per_second : v86_instructions_per_second;
}

TEST_P(RealBios, CountsWhatTheBiosRaises) {
    const auto& [emulator, c] = GetParam();
    PcRequest request{.pc = emulator, .driver = c.driver, .time_limit_seconds = 40};
    if (emulator == Pc::v86) {
        request.v86_ips = v86_ips_for(c);
    }
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);

    const std::string text = screen_text(result);
    const long values = count_of(text, values_line(seconds));
    const long dos_ticks = count_of(text, dos_ticks_line);
    const long timer = count_of(text, timer_line);
    const long user_timer = count_of(text, user_timer_line);
    const long alarm = count_of(text, alarm_line);
    const long rtc = count_of(text, rtc_line);

    // The BIOS tick, 1Ch and the DOS time keep their 18.2 a second whatever 08h does.
    EXPECT_LE(std::labs(user_timer - ticks_in_five_seconds), 2) << user_timer;
    EXPECT_LE(std::labs(dos_ticks - user_timer), 1) << dos_ticks;
    EXPECT_LE(std::labs(values - dos_ticks), 1) << values;
    if (c.driver.fast_timer) {
        EXPECT_LE(std::labs(timer - timer_interrupts_per_tick * user_timer),
                  timer_interrupts_per_tick)
            << timer;
    } else {
        EXPECT_EQ(timer, user_timer);
    }

    const bool alarm_rings = c.driver.set_alarm && has_bios_alarm(emulator);
    EXPECT_EQ(result.alarm_set, alarm_rings);
    EXPECT_EQ(alarm, alarm_rings ? 1 : 0);
    // The alarm comes through 70h too, as one more clock interrupt.
    const long expected_rtc =
        (c.driver.enable_rtc
             ? std::lround(seconds * periodic_interrupts_a_second(emulator, 1024, v86_ips_for(c)))
             : 0) +
        (alarm_rings ? 1 : 0);
    if (c.driver.enable_rtc) {
        EXPECT_LE(std::labs(rtc - expected_rtc), rtc_tolerance) << rtc;
    } else {
        EXPECT_EQ(rtc, expected_rtc);
    }
}

// On MS-DOS the BIOS is FreeDOS's PC's: the row with everything on shows that MS-DOS's
// clock driver keeps its count through it all.
const BiosCase bios_cases[] = {
    {.name = "Alarm",
     .driver = {.fill_screen = true, .set_alarm = true},
     .not_on = {{Pc::msdos, same_pc_as_freedos}}},
    {.name = "AlarmWithPeriodic",
     .driver = {.fill_screen = true, .enable_rtc = true, .set_alarm = true},
     .not_on = {{Pc::msdos, same_pc_as_freedos}}},
    {.name = "FastTimer",
     .driver = {.fill_screen = true, .fast_timer = true},
     .not_on = {{Pc::msdos, same_pc_as_freedos}, {Pc::v86, v86_fast_timer_in_the_bios_row}}},
    {.name = "FastTimerWithAlarmAndPeriodic",
     .driver = {.fill_screen = true, .enable_rtc = true, .set_alarm = true, .fast_timer = true}},
};

INSTANTIATE_TEST_SUITE_P(Bios, RealBios, on_each_pc(bios_cases), pc_case_name<BiosCase>);

class SlowMachine : public PcTest {};

// The clock interrupts of `ticks` BIOS ticks at 1024 a second: the 8254's 1193182 Hz over
// 65536 a tick.
long rtc_in_ticks(long ticks) {
    return std::lround(1024.0 * ticks * 65536 / 1193182);
}
// How far the 70h count may lie from that: the run starts just after one tick and ends
// just after another, a read of the clock (under a millisecond here) and the last line's
// writes (a few milliseconds on Bochs's video BIOS) later, each a few interrupts at most.
constexpr long rtc_edge_tolerance = 8;

// About a million instructions a second (icount shift 10 on QEMU, ips=1000000 in Bochs)
// with the live line shown: SeaBIOS's video BIOS and Bochs's own keep interrupts off while
// they write, and no write of the line may last a period of the 1024 Hz clock interrupt,
// or the BIOS loses requests and the program would report fewer than the clock raised:
// the count is the interrupts of the run's BIOS ticks, to within the run's edges.
TEST_P(SlowMachine, TheLiveLineHidesNoClockInterrupt) {
    PcRequest request{.pc = GetParam(),
                      .driver = {.fill_screen = true, .enable_rtc = true},
                      .time_limit_seconds = 60};
    request.freedos_shift = GetParam() == Pc::freedos ? 10 : request.freedos_shift;
    request.bochs_ips = GetParam() == Pc::bochs ? 1000000 : request.bochs_ips;
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    const std::string text = screen_text(result);
    const long user_timer = count_of(text, user_timer_line);
    EXPECT_EQ(user_timer, count_of(text, timer_line));
    const long dos_ticks = count_of(text, dos_ticks_line);
    EXPECT_LE(std::labs(dos_ticks - user_timer), 1) << dos_ticks;
    const long rtc = count_of(text, rtc_line);
    EXPECT_LE(std::labs(rtc - rtc_in_ticks(dos_ticks)), rtc_edge_tolerance)
        << rtc << " clock interrupts in " << dos_ticks << " ticks";
}

// The two video BIOSes there are: SeaBIOS's (QEMU) and Bochs's own.
INSTANTIATE_TEST_SUITE_P(Slow, SlowMachine, testing::Values(Pc::freedos, Pc::bochs), pc_test_name);

constexpr int long_run_seconds = 10;
// The periodic interrupts in one BIOS tick at 8192 a second: 8192 over the BIOS's
// 1193182 / 65536 ticks a second, about 450.
constexpr double fastest_rtc_per_tick = 8192.0 * 65536 / 1193182;
// MS-DOS at icount shift 8, as FreeDOS: at its usual shift 10, about 122 instructions a
// period, its PC lost about one interrupt in twenty at this rate.
constexpr int msdos_shift_for_the_fastest_rtc = 8;

class LongCount : public PcTest {};

// More than 65,535 entries through one vector: the periodic interrupt at its fastest,
// 8192 a second, for 10 seconds, about 82,000 through 70h, all of which the count holds,
// the upper word too: within one tick's worth of what the clock raised over the run's own
// 08h ticks. Blanked, so that no video BIOS keeps interrupts off across a period of 122
// microseconds. On the PCs whose clock the driver can set that fast: QEMU's, with FreeDOS
// and with MS-DOS, and Bochs's.
TEST_P(LongCount, HoldsMoreThanSixteenBits) {
    // Appended, not " " + ...: GCC 12 at -O2 and above warns (-Wrestrict) on a literal
    // put before a temporary string, a false positive.
    std::string tail = " ";
    tail += std::to_string(long_run_seconds) + " Blanked";
    PcRequest request{.pc = GetParam(),
                      .driver = {.fastest_rtc = true},
                      .child_tail = tail,
                      .time_limit_seconds = 90};
    request.msdos_shift =
        GetParam() == Pc::msdos ? msdos_shift_for_the_fastest_rtc : request.msdos_shift;
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    const std::string text = screen_text(result);
    const long timer = count_of(text, timer_line, long_run_seconds);
    EXPECT_EQ(count_of(text, user_timer_line, long_run_seconds), timer);
    EXPECT_LE(std::labs(timer - bios_ticks_in(long_run_seconds)), 2) << timer;
    const long rtc = count_of(text, rtc_line, long_run_seconds);
    EXPECT_GT(rtc, 0xFFFF);
    EXPECT_LE(std::fabs(rtc - timer * fastest_rtc_per_tick), fastest_rtc_per_tick)
        << rtc << " through 70h in " << timer << " ticks of 08h";
}

INSTANTIATE_TEST_SUITE_P(Fastest, LongCount, testing::Values(Pc::freedos, Pc::msdos, Pc::bochs),
                         pc_test_name);

// What v86's RTC raises (see `v86_rtc_instructions_per_second`): at most one periodic
// interrupt a slice of about 100,003 instructions and at most 1,000 a second, whatever
// the rate it is set to. The report must count what the clock raised, and v86 raises fewer
// than asked: at the runner's 110 million instructions a second, 1,000 of the 8,192 a
// second asked for (measured 4,998 in 5 seconds); at 20 million, about 200 of 1,024 (999).
// And its RTC raises the alarm only at a look that finds no periodic interrupt due: at 20
// million a second every look finds one, so the alarm the BIOS set never comes.
struct V86RtcCase {
    const char* name;
    DriverSettings driver;
    long instructions_per_second;
};

void PrintTo(const V86RtcCase& c, std::ostream* out) {
    *out << "driver options " << driver_option_letters(c.driver) << " at "
         << c.instructions_per_second << " instructions a second";
}

class V86Rtc : public testing::TestWithParam<V86RtcCase> {};

TEST_P(V86Rtc, CountsTheInterruptsItsClockRaises) {
    const V86RtcCase& c = GetParam();
    if (const PcMissing missing = pc_missing(Pc::v86); !missing.what.empty()) {
        GTEST_SKIP() << missing.what;
    }
    PcRequest request{
        .pc = Pc::v86, .driver = c.driver, .child_tail = " 5 Blanked", .time_limit_seconds = 60};
    request.v86_ips = c.instructions_per_second;
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    const std::string text = screen_text(result);
    const long timer = count_of(text, timer_line);
    EXPECT_LE(std::labs(timer - ticks_in_five_seconds), 2) << timer;
    const double asked = c.driver.fastest_rtc ? 8192 : 1024;
    const double raised = periodic_interrupts_a_second(Pc::v86, asked, c.instructions_per_second);
    const long rtc = count_of(text, rtc_line);
    EXPECT_LE(std::fabs(rtc - raised * seconds), raised * seconds / 100)
        << rtc << " through 70h, " << raised << " a second expected of the " << asked
        << " asked for";
    EXPECT_LT(rtc, asked * seconds * 0.98) << "v86 raises fewer than asked for";
    EXPECT_EQ(result.alarm_set, c.driver.set_alarm);
    EXPECT_EQ(count_of(text, alarm_line), 0) << "the alarm does not come beside the periodic";
}

const V86RtcCase v86_rtc_cases[] = {
    {.name = "FastestAtItsDefaultSpeed",
     .driver = {.fastest_rtc = true},
     .instructions_per_second = v86_rtc_instructions_per_second},
    {.name = "StockRateAtTheSuitesSpeed",
     .driver = {.enable_rtc = true},
     .instructions_per_second = v86_instructions_per_second},
    {.name = "AlarmBesideThePeriodic",
     .driver = {.enable_rtc = true, .set_alarm = true},
     .instructions_per_second = v86_instructions_per_second},
};

// In real time the slices follow the host's speed and load, and the count with them; what
// holds whatever the load is the RTC's clock of whole milliseconds: at most 1,000 a second
// of the 8,192 asked for, over the run's BIOS ticks.
TEST(V86RtcInRealTime, RaisesAtMostAThousandASecond) {
    if (const PcMissing missing = pc_missing(Pc::v86); !missing.what.empty()) {
        GTEST_SKIP() << missing.what;
    }
    PcRequest request{.pc = Pc::v86,
                      .driver = {.fastest_rtc = true},
                      .child_tail = " 5 Blanked",
                      .time_limit_seconds = 60};
    request.v86_real_time = true;
    const PcOutcome outcome = run_on_pc(request);
    ASSERT_TRUE(outcome.finished_in_time && outcome.result) << describe(outcome);
    const DriverResult& result = *outcome.result;
    expect_machine_given_back(result);
    const std::string text = screen_text(result);
    const long dos_ticks = count_of(text, dos_ticks_line);
    const long rtc = count_of(text, rtc_line);
    const double run_seconds = (dos_ticks + 1) * 65536.0 / 1193182;
    EXPECT_GT(rtc, 0);
    EXPECT_LE(rtc, v86_rtc_most_per_second * run_seconds)
        << rtc << " through 70h in " << dos_ticks << " DOS ticks";
}

INSTANTIATE_TEST_SUITE_P(Lost, V86Rtc, testing::ValuesIn(v86_rtc_cases),
                         [](const testing::TestParamInfo<V86RtcCase>& info) {
                             return std::string("V86_") + info.param.name;
                         });

} // namespace
