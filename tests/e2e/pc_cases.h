#pragma once
// Every end-to-end case runs once on each emulator, from the same table: the test's
// parameter is the emulator and one row of the table.

#include "pc_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

template <typename Case> using OnPc = std::tuple<Pc, Case>;

// All three emulators, for a test whose only parameter is the emulator.
inline auto each_pc() {
    return testing::ValuesIn(all_pcs);
}

inline std::string pc_test_name(const testing::TestParamInfo<Pc>& info) {
    return pc_name(info.param);
}

// The emulators crossed with every row of `cases`.
template <typename Case, size_t count> auto on_each_pc(const Case (&cases)[count]) {
    return testing::Combine(each_pc(), testing::ValuesIn(cases));
}

// A test name such as "DOSBoxX_Empty" from the emulator and the row's name.
template <typename Case> std::string pc_case_name(const testing::TestParamInfo<OnPc<Case>>& info) {
    return std::string(pc_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// The parameter of a test as "<emulator>, <row>", for failure messages.
template <typename Case> void PrintTo(const OnPc<Case>& param, std::ostream* out) {
    *out << pc_name(std::get<0>(param)) << ", ";
    PrintTo(std::get<1>(param), out);
}

// A case on an emulator that cannot run here (no FreeDOS floppy) says so in one line and
// is skipped; under CI (CI=true) it fails instead, so that no case passes there unrun.
inline void require_pc(Pc emulator) {
    const std::string missing = pc_missing(emulator);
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
class PcTest : public testing::TestWithParam<Pc> {
  protected:
    void SetUp() override { require_pc(GetParam()); }
};

template <typename Case> class PcCaseTest : public testing::TestWithParam<OnPc<Case>> {
  protected:
    void SetUp() override { require_pc(std::get<0>(this->GetParam())); }
};
