// table_run.hpp: what the end-to-end tests of the four table users share: a work folder that sees the
// real table files, a configuration, a run, and the checks of a finished run against coreutils factor.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

inline constexpr uint64_t kTop = 18446744073709551615ull;      // 2^64 - 1
inline constexpr uint64_t kDefaultMinimal = 18446744073709547520ull;  // 2^64 - 4096
inline constexpr uint64_t kLargestPrime32 = 4294967291ull;
inline constexpr uint64_t kLargestPrime32Square = 18446744030759878681ull;

struct Config {
    uint64_t minimal = kDefaultMinimal;
    uint64_t maximum = kTop;
    unsigned threads = 2;
    unsigned group = 1;
};

// The table file a calculator reads: "prime32.dat" or "prim32h.dat".
std::string table_file_of(const std::string& program);

// The break-point file a calculator keeps: its own for calvor and calvorh, the shared "calvorl.chk"
// for the streaming ones.
inline std::string break_point_of(const std::string& program) {
    return program == "calvor" || program == "calvorh" ? program + ".chk" : "calvorl.chk";
}

// A named interval for a table of cases.
struct IntervalCase {
    const char* name;
    Config config;
};

inline void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }

// A work folder in which the table files built once per test run (the table_files fixture) are
// linked, and the configuration file "c.ini" is written.
class TableFolder : public WorkFolder {
protected:
    void SetUp() override;
    void configure(const Config& config);
    RunResult run(const std::string& program);
    std::vector<PrimeLine> prime_lines() const;
};

// The primes of the interval by coreutils factor, each listed once, with the thread whose class holds
// it, and within each thread in descending order when `single` (one candidate at a time).
void expect_exact_run(const Config& config, const std::vector<PrimeLine>& lines, bool single);

// A table of intervals run by each of a few calculators, every one held to the oracle.
class IntervalRun : public TableFolder,
                    public ::testing::WithParamInterface<std::tuple<std::string, IntervalCase>> {
protected:
    void run_and_check();
};

// The parameter name of an IntervalRun case: program and interval.
std::string interval_run_name(const ::testing::TestParamInfo<std::tuple<std::string, IntervalCase>>& info);

}  // namespace vorpane::e2e
