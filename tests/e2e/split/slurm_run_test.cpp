// slurm_run_test.cpp: a split submitted as one Slurm job array to a single-node cluster on this
// machine; one running task is requeued (cancelled and put back), resumes from its break point, and
// the merge of all tasks is exact. Skipped, with the daemons' own words, where they cannot run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/split/slurm_cluster.hpp"
#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

class SlurmRun : public SlurmFolder {};

TEST_F(SlurmRun, ARequeuedTaskResumesAndTheMergeIsExact) {
    const std::string trouble = cluster.start(dir / "cluster");
    if (!trouble.empty()) GTEST_SKIP() << "no Slurm cluster here: " << trouble;
    split_into(4, "calvorl");

    const RunResult submitted =
        cluster.command(dir, {"/usr/bin/sbatch", "--parsable", (split / "slurm.sh").string()});
    ASSERT_EQ(submitted.status, 0) << submitted.output;
    const std::string job = submitted.output.substr(0, submitted.output.find_first_of(";\n"));

    // Task 2 is cut as soon as it lists a prime.
    const fs::path task = split / "job-0002";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (parse_prime_lines(read_file(task / "calvor.txt")).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const RunResult requeued = cluster.command(dir, {"/usr/bin/scontrol", "requeue", job + "_2"});
    ASSERT_EQ(requeued.status, 0) << requeued.output;
    // Slurm holds a requeued task back for a while once it is pending again; that hold is lifted.
    const auto pending = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (cluster.command(dir, {"/usr/bin/squeue", "-h", "-j", job + "_2", "-o", "%r"})
                   .output.find("BeginTime") == std::string::npos &&
           std::chrono::steady_clock::now() < pending) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const RunResult released =
        cluster.command(dir, {"/usr/bin/scontrol", "update", "JobId=" + job + "_2", "StartTime=now"});
    EXPECT_EQ(released.status, 0) << released.output;

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool finished = false;
    while (!finished && std::chrono::steady_clock::now() < end) {
        const RunResult queue = cluster.command(dir, {"/usr/bin/squeue", "-h", "-j", job});
        finished = queue.status == 0 && queue.output.find_first_not_of(" \n") == std::string::npos;
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(finished) << cluster.command(dir, {"/usr/bin/squeue", "-j", job}).output;
    // The requeued task ran twice and the second run resumed: a header per run, no prime lost.
    EXPECT_EQ(parse_run_headers(read_file(task / "calvor.txt")).size(), 2u);
    EXPECT_NE(read_file(task / "Vorpane.log").find("Last break point: write to file 'calvor.txt', prime "),
              std::string::npos);

    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact();
}

}  // namespace
}  // namespace vorpane::e2e
