// merge_errors_test.cpp: a split whose middle job ran on a machine that computes wrongly (the fault
// tree's calvorl, missing every divisor of one composite): the job completes with a computation error,
// the merge writes the exact result, names the job and its count, and ends with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

class MergeErrors : public SplitFolder {};

TEST_F(MergeErrors, AJobWithComputationErrorsIsNamedAndTheMergeFailsTheMachine) {
    constexpr uint64_t kLow = 1000000000000ull;
    constexpr uint64_t kHigh = kLow + 30000;
    split_into(3, "calvorl", kLow, kHigh);
    // The first odd composite of job-0002, by factor: the faulty kernels miss all its divisors.
    const std::string config = read_file(split / "job-0002" / "job.ini");
    const uint64_t low = std::stoull(config.substr(config.find("minimal=") + 8));
    const auto primes = oracle_primes(low, low + 200);
    uint64_t composite = low | 1;
    while (std::binary_search(primes.begin(), primes.end(), composite)) composite += 2;

    for (const char* job : {"job-0001", "job-0003"}) {
        const RunResult run =
            run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(2));
        ASSERT_EQ(run.status, 0) << job << "\n" << run.output;
    }
    const RunResult faulty = run_program(split / "job-0002",
                                         {"/usr/bin/env", "VORPANE_FAULT=miss:" + std::to_string(composite),
                                          std::string(VORPANE_FAULT_HOME_BIN) + "/calvorl", "-f", "job.ini"},
                                         std::chrono::minutes(2));
    ASSERT_EQ(faulty.status, 1) << faulty.output;
    ASSERT_NE(faulty.output.find("Computation error at " + std::to_string(composite)), std::string::npos)
        << faulty.output;
    // Run outside run-job.sh, the job has no record yet; run-job.sh checks and records it, and the
    // composite the faulty run caught is nowhere in its lines.
    const RunResult recorded =
        run_program(dir, {(split / "run-job.sh").string(), "job-0002"}, std::chrono::minutes(2));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_NE(recorded.output.find("completed before"), std::string::npos) << recorded.output;

    const RunResult merged = merge();
    EXPECT_EQ(merged.status, 1) << merged.output;
    EXPECT_NE(merged.output.find("Job 'job-0002' finished with 1 computation errors"), std::string::npos)
        << merged.output;
    EXPECT_NE(merged.output.find("1 jobs met 1 computation errors, this machine failed the test"),
              std::string::npos)
        << merged.output;
    EXPECT_EQ(merged.output.find("Job 'job-0001'"), std::string::npos) << merged.output;
    EXPECT_NE(read_file(split / "Vorpane.log").find(" == Job 'job-0002' finished with 1 computation errors"),
              std::string::npos);
    expect_merged_exact(kLow, kHigh);
}

}  // namespace
}  // namespace vorpane::e2e
