// submit_script_test.cpp: submit.sh cuts the jobs of a split into Slurm arrays the cluster takes.
// Its own logic (the list it accepts, the chunks it makes of MaxArraySize, what it does when sbatch
// fails) runs against stand-in scontrol and sbatch scripts that print a fixed configuration and
// record their arguments. The proof is a real single-node cluster: 2048 jobs, three arrays, in a
// folder whose name holds a space, every job run once and the merge exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/split/slurm_cluster.hpp"
#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kJobs = 2048;
// 40 numbers a job near 10^15: 20 odd candidates each, a few milliseconds of calvorl.
constexpr uint64_t kArraysHigh = kSplitLow + kJobs * 40 - 1;

struct SubmitCase {
    const char* name;
    std::string config;  // what the stand-in `scontrol show config` prints
    std::vector<std::string> args;
    unsigned fail_at;  // the stand-in sbatch fails (status 3) on this call; 0: never
    int status;
    std::vector<std::pair<std::string, unsigned>> arrays;  // --array= and offset of each sbatch call
    std::string message;                                   // in the output; may be empty
};

std::string max_array(unsigned size) {
    return "Configuration data as of 2026-01-01T00:00:00\nMaxArraySize            = " + std::to_string(size) +
           "\nMaxJobCount             = 10000\n";
}

const std::string kBadList = "; list them as for sbatch, e.g. --array=5,8-9,1500";

const SubmitCase kCases[] = {
    {"every_job_in_three_arrays", max_array(1001), {}, 0, 0, {{"1-1000", 0}, {"1-1000", 1000}, {"1-48", 2000}}, ""},
    {"listed_jobs_by_their_chunks", max_array(1001), {"--array=5,8-9,1500"}, 0, 0, {{"5,8-9", 0}, {"500", 1000}}, ""},
    {"bare_list_overlapping_and_unordered",
     max_array(1001),
     {"2048,999-1002,1000"},
     0,
     0,
     {{"999-1000", 0}, {"1-2", 1000}, {"48", 2000}},
     ""},
    {"steps", max_array(1001), {"--array=1-2048:1000"}, 0, 0, {{"1", 0}, {"1", 1000}, {"1", 2000}}, ""},
    // Task ids 1 to 3 when the cluster takes ids below 4.
    {"small_arrays", max_array(4), {"--array=2-7,2048"}, 0, 0, {{"2-3", 0}, {"1-3", 3}, {"1", 6}, {"2", 2046}}, ""},
    {"no_max_array_size_said", "", {"--array=1000-1001"}, 0, 0, {{"1000", 0}, {"1", 1000}}, ""},
    {"no_arrays_on_the_cluster",
     max_array(1),
     {},
     0,
     1,
     {},
     "submit.sh: this cluster takes no job arrays (MaxArraySize 1)"},
    {"job_zero", max_array(1001), {"--array=0"}, 0, 2, {}, "invalid job list \"0\": the jobs are 1 to 2048" + kBadList},
    {"job_past_the_last",
     max_array(1001),
     {"--array=5,2049"},
     0,
     2,
     {},
     "invalid job list \"5,2049\" at \"2049\": the jobs are 1 to 2048" + kBadList},
    {"empty_item", max_array(1001), {"5,,6"}, 0, 2, {}, "invalid job list \"5,,6\" at \"\""},
    {"empty_list", max_array(1001), {"--array="}, 0, 2, {}, "invalid job list \"\""},
    {"range_backwards", max_array(1001), {"9-8"}, 0, 2, {}, "invalid job list \"9-8\""},
    {"step_zero", max_array(1001), {"1-9:0"}, 0, 2, {}, "invalid job list \"1-9:0\""},
    {"throttle", max_array(1001), {"1-9%2"}, 0, 2, {}, "invalid job list \"1-9%2\""},
    {"not_a_number", max_array(1001), {"--array=five"}, 0, 2, {}, "invalid job list \"five\""},
    {"two_arguments", max_array(1001), {"--array=1", "--array=2"}, 0, 2, {}, "one argument at most"},
    {"sbatch_fails_on_the_second_array",
     max_array(1001),
     {},
     2,
     3,
     {{"1-1000", 0}, {"1-1000", 1000}},
     "submit.sh: sbatch ended with status 3; chunks submitted: 1 of 3 (jobs 1-1000); not submitted: jobs "
     "1001-2000,2001-2048 (./submit.sh --array=1001-2000,2001-2048 submits them)"},
};

void PrintTo(const SubmitCase& c, std::ostream* out) {
    *out << c.name;
}

class SubmitScript : public SplitFolder, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(SubmitScript, SubmitsTheListedJobsInArraysTheClusterTakes) {
    const SubmitCase& c = GetParam();
    split_into(kJobs, "calvorl", kSplitLow, kArraysHigh);
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    write_file(dir / "config.txt", c.config);
    write_file(bin / "scontrol", "#!/bin/sh\ncat '" + (dir / "config.txt").string() + "'\n");
    write_file(bin / "sbatch", "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$3\" >> '" +
                                   (dir / "calls").string() + "'\ncall=$(wc -l < '" + (dir / "calls").string() +
                                   "')\nif [ \"$call\" -eq " + std::to_string(c.fail_at) +
                                   " ]; then echo 'sbatch: error: refused' >&2; exit 3; fi\n"
                                   "echo \"Submitted batch job $((100 + call))\"\n");
    for (const char* name : {"scontrol", "sbatch"}) {
        fs::permissions(bin / name, fs::perms::owner_all, fs::perm_options::add);
    }

    std::vector<std::string> argv{"/usr/bin/env", "PATH=" + bin.string() + ":/usr/bin:/bin",
                                  (split / "submit.sh").string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult result = run_program(dir, argv, std::chrono::minutes(1));
    EXPECT_EQ(result.status, c.status) << result.output;
    if (!c.message.empty()) {
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }

    const std::string script = (split / "slurm.sh").string();
    std::string expected;
    std::string printed;
    for (const auto& [tasks, offset] : c.arrays) {
        expected += "3|--array=" + tasks + "|" + script + "|" + std::to_string(offset) + "\n";
        printed += "sbatch --array=" + tasks + " '" + script + "' " + std::to_string(offset) + "\n";
    }
    EXPECT_EQ(fs::exists(dir / "calls") ? read_file(dir / "calls") : "", expected);
    std::string commands;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sbatch --", 0) == 0) commands += line + "\n";
    }
    EXPECT_EQ(commands, printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmitScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SubmitCase>& param) { return param.param.name; });

class SlurmArrays : public SlurmFolder {};

// 2048 jobs exceed Slurm's default MaxArraySize (1001): submit.sh sends them as three arrays of
// slurm.sh, and the tasks run in a folder whose name holds a space.
TEST_F(SlurmArrays, ThousandsOfJobsRunInThreeArraysAndTheMergeIsExact) {
    const std::string trouble = cluster.start(dir / "cluster");
    if (!trouble.empty()) GTEST_SKIP() << "no Slurm cluster here: " << trouble;
    split_into(kJobs, "calvorl", kSplitLow, kArraysHigh, "run one");
    EXPECT_EQ(read_file(split / "slurm.sh").find("#SBATCH --array"), std::string::npos);

    const auto start = std::chrono::steady_clock::now();
    // The cluster's default MaxArraySize; the partition comes through sbatch's own variable.
    const RunResult submitted =
        cluster.command(dir, {"/usr/bin/env", std::string("SBATCH_PARTITION=") + SlurmCluster::kManyTasksPartition,
                              (split / "submit.sh").string()});
    ASSERT_EQ(submitted.status, 0) << submitted.output;
    const auto submitted_at = std::chrono::steady_clock::now();
    std::vector<std::string> commands;
    std::vector<std::string> arrays;
    std::istringstream lines(submitted.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sbatch ", 0) == 0) commands.push_back(line);
        if (line.rfind("Submitted batch job ", 0) == 0) arrays.push_back(line.substr(20));
    }
    const std::string script = "'" + (split / "slurm.sh").string() + "'";
    EXPECT_EQ(commands, (std::vector<std::string>{"sbatch --array=1-1000 " + script + " 0",
                                                  "sbatch --array=1-1000 " + script + " 1000",
                                                  "sbatch --array=1-48 " + script + " 2000"}));
    ASSERT_EQ(arrays.size(), 3u) << submitted.output;

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(6);
    bool finished = false;
    while (!finished && std::chrono::steady_clock::now() < end) {
        const RunResult queue = cluster.command(dir, {"/usr/bin/squeue", "-h"});
        finished = queue.status == 0 && queue.output.find_first_not_of(" \n") == std::string::npos;
        if (!finished) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ASSERT_TRUE(finished) << cluster.command(dir, {"/usr/bin/squeue"}).output;
    const auto seconds = [](auto span) { return std::chrono::duration<double>(span).count(); };
    std::cout << "submitted in " << seconds(submitted_at - start) << " s, all tasks ended after "
              << seconds(std::chrono::steady_clock::now() - start) << " s\n";

    // Every task wrote its output where slurm.sh names it, beside the jobs.
    const unsigned tasks[] = {1000, 1000, 48};
    for (std::size_t a = 0; a < 3; ++a) {
        for (unsigned task = 1; task <= tasks[a]; ++task) {
            const fs::path output = split / ("slurm-" + arrays[a] + "_" + std::to_string(task) + ".out");
            ASSERT_TRUE(fs::exists(output)) << output;
        }
    }
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find("Merging OK: 2048 jobs, "), std::string::npos) << merged.output;
    expect_merged_exact(kSplitLow, kArraysHigh);
}

}  // namespace
}  // namespace vorpane::e2e
