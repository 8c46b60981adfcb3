// cut_tally.cpp: the summary table, printed when the test program ends.
#include "tests/e2e/powercut/cut_tally.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace vorpane::e2e {

// Prints nothing when no cut was counted. Rows come in map order, sorted by name and then by mode,
// and are followed by an "all" row summing every column.
void CutTally::print() const {
    if (counts_.empty()) return;
    CutCounts total;
    std::printf("\n%-32s %-9s %5s %5s %5s %9s %6s %8s\n", "program", "mode", "runs", "cuts", "lost", "repeated",
                "wrong", "refused");
    for (const auto& [key, c] : counts_) {
        std::printf("%-32s %-9s %5u %5u %5u %9u %6u %8u\n", key.first.c_str(), key.second.c_str(), c.runs, c.cuts,
                    c.lost, c.repeated, c.wrong, c.refused);
        total.runs += c.runs;
        total.cuts += c.cuts;
        total.lost += c.lost;
        total.repeated += c.repeated;
        total.wrong += c.wrong;
        total.refused += c.refused;
    }
    std::printf("%-32s %-9s %5u %5u %5u %9u %6u %8u\n", "all", "", total.runs, total.cuts, total.lost, total.repeated,
                total.wrong, total.refused);
    std::fflush(stdout);
}

namespace {
// Prints the table once every test of the program has run.
class PrintAtEnd : public ::testing::Environment {
public:
    void TearDown() override { cut_tally().print(); }
};
// Registered during static initialization, so gtest calls TearDown after the last test. gtest
// takes ownership of the environment.
const auto* const kPrinter = ::testing::AddGlobalTestEnvironment(new PrintAtEnd);
}  // namespace

// A function-local static is built on first use, whatever order the files' static initializers run
// in.
CutTally& cut_tally() {
    static CutTally tally;
    return tally;
}

}  // namespace vorpane::e2e
