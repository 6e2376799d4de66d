#pragma once
// Every end-to-end case runs once on each emulator, from the same table: the test's
// parameter is the emulator and one row of the table.

#include "dosbox_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

template <typename Case> using OnEmulator = std::tuple<Emulator, Case>;

// All three emulators, for a test whose only parameter is the emulator.
inline auto each_emulator() {
    return testing::Values(Emulator::dosbox, Emulator::dosbox_x, Emulator::freedos);
}

inline std::string emulator_test_name(const testing::TestParamInfo<Emulator>& info) {
    return emulator_name(info.param);
}

// The emulators crossed with every row of `cases`.
template <typename Case, size_t count> auto on_each_emulator(const Case (&cases)[count]) {
    return testing::Combine(each_emulator(), testing::ValuesIn(cases));
}

// A test name such as "DOSBoxX_Empty" from the emulator and the row's name.
template <typename Case>
std::string emulator_case_name(const testing::TestParamInfo<OnEmulator<Case>>& info) {
    return std::string(emulator_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// The parameter of a test as "<emulator>, <row>", for failure messages.
template <typename Case> void PrintTo(const OnEmulator<Case>& param, std::ostream* out) {
    *out << emulator_name(std::get<0>(param)) << ", ";
    PrintTo(std::get<1>(param), out);
}

// A case on an emulator that cannot run here (no FreeDOS floppy) says so in one line and
// is skipped; under CI (CI=true) it fails instead, so that no case passes there unrun.
inline void require_emulator(Emulator emulator) {
    const std::string missing = emulator_missing(emulator);
    if (missing.empty()) {
        return;
    }
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::strcmp(ci, "true") == 0) {
        FAIL() << missing;
    }
    GTEST_SKIP() << missing;
}

// The fixtures of the end-to-end tests: the emulator alone, or the emulator and a row.
class EmulatorTest : public testing::TestWithParam<Emulator> {
  protected:
    void SetUp() override { require_emulator(GetParam()); }
};

template <typename Case> class EmulatorCaseTest : public testing::TestWithParam<OnEmulator<Case>> {
  protected:
    void SetUp() override { require_emulator(std::get<0>(this->GetParam())); }
};
