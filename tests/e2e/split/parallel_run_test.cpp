// parallel_run_test.cpp: a split run by GNU parallel on this machine, one job cut off with SIGKILL and
// finished by parallel's resume; the merge refuses the unfinished split and merges the finished one.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;
constexpr const char* kParallel = "/usr/bin/parallel";

class ParallelRun : public SplitFolder {};

TEST_F(ParallelRun, AJobCutOffIsNamedThenResumedAndTheMergeIsExact) {
    if (!fs::exists(kParallel))
        GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh installs it)";
    split_into(16, "calvorl");
    const std::string run = std::string(kParallel) + " --jobs 2 --joblog joblog";
    Background first =
        start_program(dir, {"/bin/sh", "-c", run + " < split/jobs.txt"}, dir / "parallel1.out");
    const bool cut = kill_after_first_prime("job-0005", std::chrono::minutes(1));
    const RunResult first_result = wait_program(first, std::chrono::minutes(2));
    ASSERT_TRUE(cut) << "job-0005 ended before it could be cut off\n" << first_result.output;
    EXPECT_NE(first_result.status, 0) << "parallel reports the killed job";

    const RunResult refused = merge();
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("Job 'job-0005' not completed"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("Job 'job-0004'"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(split / "calvor.txt"));

    Background again = start_program(dir, {"/bin/sh", "-c", run + " --resume-failed < split/jobs.txt"},
                                     dir / "parallel2.out");
    const RunResult second = wait_program(again, std::chrono::minutes(2));
    ASSERT_EQ(second.status, 0) << second.output;
    // The cut job resumed from its break point: its result file holds the header of each run.
    EXPECT_EQ(parse_run_headers(read_file(split / "job-0005" / "calvor.txt")).size(), 2u);

    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find("Merging OK: 16 jobs, "), std::string::npos) << merged.output;
    expect_merged_exact();
}

}  // namespace
}  // namespace vorpane::e2e
