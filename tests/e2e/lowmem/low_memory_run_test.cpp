// low_memory_run_test.cpp: calvor_f and calvorh_f end to end with the real table files: the 97 primes
// of the default interval, intervals at every magnitude against coreutils factor, threads and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

class DefaultInterval : public TableFolder, public ::testing::WithParamInterface<std::string> {};

// In groups the file is read once per group instead of once per candidate; the primes, their threads
// and the divisions are those of a single-mode run.
TEST_P(DefaultInterval, ListsTheSameNinetySevenPrimesAsCalvor) {
    const std::string program = GetParam();
    const Config config{kDefaultMinimal, kTop, 2, 256};
    configure(config);
    const RunResult result = run(program);
    ASSERT_EQ(result.status, 0) << result.output;
    const auto lines = prime_lines();
    ASSERT_EQ(lines.size(), 97u);
    expect_exact_run(config, lines, false);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const PrimeLine& l) { return l.thread == 1; }),
              47);
    EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
    EXPECT_NE(read_file(dir / "calvor.txt").find("\r\n" + program + ".exe (group=256, threads=2) >>> "),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, DefaultInterval, ::testing::Values("calvor_f", "calvorh_f"));

// A prime divides through the whole table file, so its pass shows its progress slice by slice (8388608
// entries each), as the table's percent scale gives them, whatever size the reads take. A console is shown
// at most about ten lines a second, so a quick pass shows fewer than one per slice: the last slice's
// always, and before it only slices' own values, in order.
constexpr uint64_t kLargestPrime64 = 18446744073709551557ull;

struct ProgressCase {
    const char* program;
    unsigned group;
    size_t slices;
    const char* last;
};

class SliceProgress : public TableFolder, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(SliceProgress, APrimeShowsItsPassSliceBySliceToTheLast) {
    const ProgressCase& c = GetParam();
    configure({kLargestPrime64, kLargestPrime64, 1, c.group});
    const RunResult result = run(c.program);
    ASSERT_EQ(result.status, 0) << result.output;
    ASSERT_EQ(prime_lines().size(), 1u);
    const std::regex line("\r *([0-9.]+) % ,  [0-9]+ ms   \\( thread 1 ,  \\+[0-9]+ ms \\)");
    std::vector<std::string> percents;
    for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), line);
         it != std::sregex_iterator(); ++it) {
        percents.push_back((*it)[1]);
    }
    ASSERT_FALSE(percents.empty()) << result.output;
    ASSERT_LE(percents.size(), c.slices) << result.output;
    EXPECT_EQ(percents.back(), c.last);
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_LT(std::stod(percents[i - 1]), std::stod(percents[i])) << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SliceProgress,
                         ::testing::Values(ProgressCase{"calvor_f", 1, 25, "99.04"},
                                           ProgressCase{"calvor_f", 4, 25, "99.04"},
                                           ProgressCase{"calvorh_f", 1, 52, "99.29"},
                                           ProgressCase{"calvorh_f", 4, 52, "99.29"}),
                         [](const auto& test) {
                             return std::string(test.param.program) + "_group" +
                                    std::to_string(test.param.group);
                         });

// In single mode a prime near 2^64 reads the whole table file, so those intervals stay narrow.
const IntervalCase kIntervals[] = {
    {"top_one_thread", {kTop - 199, kTop, 1, 1}},
    {"top_two_threads", {kTop - 199, kTop, 2, 1}},
    {"top_four_threads_group16", {kTop - 199, kTop, 4, 16}},
    {"square_of_largest_table_prime_group", {kLargestPrime32Square - 100, kLargestPrime32Square + 100, 2, 4}},
    {"small_numbers_with_2", {0, 5000, 4, 1}},
    {"small_numbers_with_2_group", {5000, 0, 2, 7}},
    {"table_range_top_group", {kLargestPrime32 - 2000, kLargestPrime32 + 2000, 4, 8}},
    {"magnitude_1e14_group", {100000000000000ull, 100000000003000ull, 2, 64}},
};

class Interval : public IntervalRun {};

TEST_P(Interval, ListsExactlyItsPrimes) {
    run_and_check();
}

INSTANTIATE_TEST_SUITE_P(Programs, Interval,
                         ::testing::Combine(::testing::Values("calvor_f", "calvorh_f"),
                                            ::testing::ValuesIn(kIntervals)),
                         interval_run_name);

}  // namespace
}  // namespace vorpane::e2e
