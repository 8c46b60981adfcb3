// full_memory_run_test.cpp: calvor and calvorh end to end with the real table files: the default
// run, intervals at every magnitude against coreutils factor, threads and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

class DefaultRun : public TableFolder, public ::testing::WithParamInterface<std::string> {};

// The 4096 numbers below 2^64 hold 97 primes, 2^64 - 59 the largest and 2^64 - 4095 the smallest.
TEST_P(DefaultRun, ListsTheNinetySevenPrimes) {
    const std::string program = GetParam();
    configure({});
    const RunResult result = run(program);
    ASSERT_EQ(result.status, 0) << result.output;
    const auto lines = prime_lines();
    ASSERT_EQ(lines.size(), 97u);
    expect_exact_run({}, lines, true);
    const auto [smallest, largest] = std::minmax_element(
        lines.begin(), lines.end(), [](const PrimeLine& a, const PrimeLine& b) { return a.prime < b.prime; });
    EXPECT_EQ(largest->prime, kTop - 58);
    EXPECT_EQ(smallest->prime, kTop - 4094);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const PrimeLine& l) { return l.thread == 1; }), 47);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const PrimeLine& l) { return l.thread == 2; }), 50);
    EXPECT_FALSE(std::filesystem::exists(dir / (program + ".chk")));
    EXPECT_NE(read_file(dir / "calvor.txt").find("\r\n" + program + ".exe (group=1, threads=2) >>> "), std::string::npos);
    EXPECT_NE(read_file(dir / "Vorpane.log")
                  .find(" == Calculating 64bit primes OK (range 18446744073709547520 -18446744073709551615), "
                        "finish writing file 'calvor.txt', total time usage "),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, DefaultRun, ::testing::Values("calvor", "calvorh"));

// Near 2^64 every prime costs the whole table, so those intervals stay narrow.
const IntervalCase kIntervals[] = {
    {"top_one_thread", {kTop - 199, kTop, 1, 1}},
    {"top_four_threads_group16", {kTop - 199, kTop, 4, 16}},
    {"top_two_threads_group5", {kTop - 199, kTop, 2, 5}},
    {"square_of_largest_table_prime", {kLargestPrime32Square - 100, kLargestPrime32Square + 100, 2, 1}},
    {"small_numbers_with_2", {0, 5000, 2, 1}},
    {"small_numbers_with_2_group", {5000, 0, 4, 7}},
    {"table_range_top", {kLargestPrime32 - 2000, kLargestPrime32 + 2000, 4, 8}},
    {"table_range_top_single", {kLargestPrime32 - 1000, kLargestPrime32 + 1001, 2, 0}},
    {"magnitude_1e14", {100000000000000ull, 100000000003000ull, 2, 3}},
};

class Interval : public IntervalRun {};

// calvor and calvorh list the same primes with the same thread numbers: both are held to the oracle
// and to the class of each prime.
TEST_P(Interval, ListsExactlyItsPrimes) { run_and_check(); }

INSTANTIATE_TEST_SUITE_P(Programs, Interval,
                         ::testing::Combine(::testing::Values("calvor", "calvorh"), ::testing::ValuesIn(kIntervals)),
                         interval_run_name);

}  // namespace
}  // namespace vorpane::e2e
