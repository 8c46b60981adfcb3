// parallel_run_test.cpp: a split run by GNU parallel on this machine, one job cut off with SIGKILL and
// finished by parallel's resume; the merge refuses the unfinished split and merges the finished one.
// Parallel itself killed leaves its jobs running on: a rerun refuses the jobs they hold and does
// not compute again the jobs they completed.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <thread>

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

// Whether a process of the job (its runner's shell, its calculator, its check) is still at work.
bool job_at_work(const fs::path& job) {
    for (const char* program : {"calvorl", "dash", "sh", "vorpane-merge", "flock"}) {
        if (process_in(job, program) > 0) return true;
    }
    return false;
}

TEST_F(ParallelRun, ARerunAfterParallelIsKilledDoesOnlyWhatIsLeft) {
    if (!fs::exists(kParallel))
        GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh installs it)";
    split_into(16, "calvorl");
    const std::string run = std::string("exec ") + kParallel + " --jobs 2 --joblog joblog";
    Background first = start_program(dir, {"/bin/sh", "-c", run + " < split/jobs.txt"}, dir / "parallel1.out");
    const fs::path job = split / "job-0001";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((process_in(job, "calvorl") < 0 || parse_prime_lines(read_file(job / "calvor.txt")).empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(kill(first.pid, SIGKILL), 0);
    std::ignore = wait_program(first, std::chrono::minutes(1));

    // The orphaned calculator still runs job-0001 and holds it.
    const RunResult held = run_program(dir, {(split / "run-job.sh").string(), "job-0001"}, std::chrono::minutes(1));
    EXPECT_EQ(held.status, 75) << held.output;
    EXPECT_NE(held.output.find("run-job.sh: job 'job-0001' is being run by another process; run it again once "
                               "that ends"),
              std::string::npos)
        << held.output;

    // Until no job is at work twice in a row: a runner parallel started last may not be in its job's
    // folder yet.
    const auto orphans_end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int idle = 0; idle < 2 && std::chrono::steady_clock::now() < orphans_end;) {
        bool busy = false;
        for (const char* name : {"job-0001", "job-0002", "job-0003", "job-0004"})
            busy = busy || job_at_work(split / name);
        idle = busy ? 0 : idle + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(job / "job.done")) << "the orphan completed and recorded its job";

    Background again =
        start_program(dir, {"/bin/sh", "-c", run + " --resume-failed < split/jobs.txt"}, dir / "parallel2.out");
    const RunResult second = wait_program(again, std::chrono::minutes(2));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("run-job.sh: job 'job-0001' completed before"), std::string::npos)
        << second.output;
    // Every job ran once, none was cut: one run header each.
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "job-%04d", i);
        EXPECT_EQ(parse_run_headers(read_file(split / name / "calvor.txt")).size(), 1u) << name;
    }
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact();
}

}  // namespace
}  // namespace vorpane::e2e
