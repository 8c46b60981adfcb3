// table_step_test.cpp: a split of calvor: every job links the one table file in table/, the first job
// runs the table step (here it finds the file complete), and the merge of the jobs is exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/split/split_run.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

class TableStep : public SplitFolder {};

TEST_F(TableStep, JobsShareOneTableAndMergeExactly) {
    constexpr uint64_t kLow = 1000000000000ull;
    constexpr uint64_t kHigh = kLow + 30000;
    split_into(3, "calvor", kLow, kHigh);
    // The table built once per build tree stands in for the one the table step would build.
    fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", split / "table" / "prime32.dat");
    for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
        EXPECT_EQ(fs::read_symlink(split / job / "prime32.dat"), fs::path("../table/prime32.dat"));
        const RunResult run =
            run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(5));
        ASSERT_EQ(run.status, 0) << job << "\n" << run.output;
    }
    EXPECT_TRUE(fs::exists(split / "table" / "table.done"));
    // The table step listed nothing: its interval holds no candidate.
    EXPECT_TRUE(parse_prime_lines(read_file(split / "table" / "calvor.txt")).empty());
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

}  // namespace
}  // namespace vorpane::e2e
