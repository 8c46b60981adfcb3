// merge_proof_test.cpp: a split of three calvorl jobs, each run by run-job.sh, then damaged the ways a
// cluster run goes wrong (a line appended from another job, a composite, a file cut short, a job gone
// or changed, a job never started, a folder that is no split); the merge names the job and what is
// wrong, writes nothing and ends with status 1. Undamaged, the merge is exact by coreutils factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLow = 1000000000000ull;
constexpr uint64_t kHigh = kLow + 30000;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

uint64_t bound_of(const fs::path& job, const std::string& key) {
    const std::string config = read_file(job / "job.ini");
    return std::stoull(config.substr(config.find(key + "=") + key.size() + 1));
}

// The job's range as the merge's messages write it.
std::string range_of(const fs::path& job) {
    return std::to_string(bound_of(job, "minimal")) + " - " + std::to_string(bound_of(job, "maximum"));
}

void append(const fs::path& file, const std::string& text) {
    write_file(file, read_file(file) + text);
}

struct Damage {
    const char* name;
    // Damages the finished split and returns what the merge must say about it.
    std::function<std::string(const fs::path& split)> apply;
    const char* jobs_to_run;  // the list the merge must print, or nullptr for none
    bool start_anew;          // whether the merge must tell to start job-0003 anew
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// A real prime of job-0001, appended as a line to job-0003's result file.
std::string foreign_line(const fs::path& split) {
    return lines_of(read_file(split / "job-0001" / "calvor.txt")).back() + "\r\n";
}

// Cuts job-0003's result file in the middle of its last line; returns the whole text it had.
std::string cut_in_the_last_line(const fs::path& split) {
    const fs::path file = split / "job-0003" / "calvor.txt";
    const std::string text = read_file(file);
    write_file(file, text.substr(0, text.size() - 9));
    return text;
}

std::string changed_message() {
    return "Job 'job-0003': its result file changed after the job completed: its record counts ";
}

const Damage kDamages[] = {
    {"line_of_another_job",
     [](const fs::path& split) {
         append(split / "job-0003" / "calvor.txt", foreign_line(split));
         return changed_message();
     },
     "3", true},
    {"line_of_another_job_without_record",
     [](const fs::path& split) {
         const fs::path job = split / "job-0003";
         const std::string line = foreign_line(split);
         const auto number = lines_of(read_file(job / "calvor.txt")).size() + 1;
         append(job / "calvor.txt", line);
         fs::remove(job / "job.done");
         return "Job 'job-0003': line " + std::to_string(number) + " of its result file lists " +
                line.substr(0, line.find(' ')) + ", outside the job's range " + range_of(job);
     },
     "3", true},
    {"composite_without_record",
     [](const fs::path& split) {
         const fs::path job = split / "job-0003";
         const uint64_t composite = bound_of(job, "maximum") / 3 * 3;  // inside the range, divisible by 3
         const auto number = lines_of(read_file(job / "calvor.txt")).size() + 1;
         append(job / "calvor.txt", std::to_string(composite) + " ,  9 ms   ( thread 1 ,  +1 ms )\r\n");
         fs::remove(job / "job.done");
         return "Job 'job-0003': line " + std::to_string(number) + " of its result file lists " +
                std::to_string(composite) + ", which is not prime";
     },
     "3", true},
    {"prime_listed_twice_without_record",
     [](const fs::path& split) {
         const fs::path job = split / "job-0003";
         const std::vector<std::string> lines = lines_of(read_file(job / "calvor.txt"));
         append(job / "calvor.txt", lines.back() + "\r\n");
         fs::remove(job / "job.done");
         return "Job 'job-0003': line " + std::to_string(lines.size() + 1) + " of its result file lists " +
                lines.back().substr(0, lines.back().find(' ')) + " again";
     },
     "3", true},
    {"cut_in_a_line",
     [](const fs::path& split) {
         cut_in_the_last_line(split);
         return changed_message();
     },
     "3", true},
    {"cut_in_a_line_without_record",
     [](const fs::path& split) {
         const std::string text = cut_in_the_last_line(split);
         fs::remove(split / "job-0003" / "job.done");
         return "Job 'job-0003': its result file ends in the middle of line " + std::to_string(lines_of(text).size());
     },
     "3", true},
    {"lines_cut_off_whole",
     [](const fs::path& split) {
         const fs::path file = split / "job-0003" / "calvor.txt";
         const std::string text = read_file(file);
         std::size_t end = text.size() - 2;
         for (int i = 0; i < 20; ++i) end = text.rfind("\r\n", end - 1);
         write_file(file, text.substr(0, end + 2));
         return changed_message();
     },
     "3", true},
    {"job_folder_gone",
     [](const fs::path& split) {
         fs::remove_all(split / "job-0002");
         return std::string("Job 'job-0002' is missing: the split's folder does not hold it");
     },
     nullptr, false},
    {"job_config_gone",
     [](const fs::path& split) {
         fs::remove(split / "job-0002" / "job.ini");
         return std::string("Job 'job-0002': its 'job.ini' is missing or differs from the one the split wrote");
     },
     nullptr, false},
    {"job_config_changed",
     [](const fs::path& split) {
         const fs::path config = split / "job-0002" / "job.ini";
         std::string text = read_file(config);
         text.replace(text.find("threads=1"), 9, "threads=2");
         write_file(config, text);
         return std::string("Job 'job-0002': its 'job.ini' is missing or differs from the one the split wrote");
     },
     nullptr, false},
    {"record_of_another_job",
     [](const fs::path& split) {
         fs::copy_file(split / "job-0001" / "job.done", split / "job-0003" / "job.done",
                       fs::copy_options::overwrite_existing);
         return std::string("Job 'job-0003': its record 'job.done' is damaged or not its own");
     },
     "3", true},
    // job.ini's maximum lowered for a run of the calculator, then put back: the job's final message names
    // the shorter range, so the primes above it were never looked for.
    {"ran_over_part_of_its_range",
     [](const fs::path& split) {
         const fs::path job = split / "job-0003";
         for (const char* file : {"calvor.txt", "Vorpane.log", "job.done"}) fs::remove(job / file);
         const std::string config = read_file(job / "job.ini");
         const uint64_t low = bound_of(job, "minimal"), high = bound_of(job, "maximum");
         std::string shorter = config;
         const std::string key = "maximum=" + std::to_string(high);
         shorter.replace(shorter.find(key), key.size(), "maximum=" + std::to_string(high - 5000));
         write_file(job / "job.ini", shorter);
         EXPECT_EQ(run_program(job, {program_path("calvorl"), "-f", "job.ini"}).status, 0);
         write_file(job / "job.ini", config);
         return "Job 'job-0003' not completed: it ran over " + std::to_string(low) + " - " +
                std::to_string(high - 5000) + ", not over its range " + std::to_string(low) + " - " +
                std::to_string(high) + " in job.ini";
     },
     "3", false},
    {"job_never_started",
     [](const fs::path& split) {
         for (const char* file : {"calvor.txt", "Vorpane.log", "job.done", "job.lock"})
             fs::remove(split / "job-0002" / file);
         return std::string("Job 'job-0002' never started");
     },
     "2", false},
    {"manifest_line_gone",
     [](const fs::path& split) {
         const fs::path manifest = split / "manifest.txt";
         std::string text = read_file(manifest);
         const std::size_t line = text.find("job-0002 ");
         text.erase(line, text.find("\r\n", line) + 2 - line);
         write_file(manifest, text);
         return "Manifest '" + (split / "manifest.txt").string() + "' is damaged: line ";
     },
     nullptr, false},
};

class MergeProof : public SplitFolder, public ::testing::WithParamInterface<Damage> {
protected:
    void run_all_jobs() {
        split_into(3, "calvorl", kLow, kHigh);
        for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
            const RunResult run = run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(2));
            ASSERT_EQ(run.status, 0) << job << "\n" << run.output;
            ASSERT_NE(run.output.find(std::string("Job '") + job + "' checked: "), std::string::npos) << run.output;
        }
    }
};

TEST_P(MergeProof, TheJobIsNamedAndNothingIsWritten) {
    run_all_jobs();
    const std::string said = GetParam().apply(split);
    const RunResult merged = merge();
    EXPECT_EQ(merged.status, 1) << merged.output;
    EXPECT_NE(merged.output.find(said), std::string::npos) << said << "\n---\n" << merged.output;
    EXPECT_FALSE(fs::exists(split / "calvor.txt"));
    EXPECT_FALSE(fs::exists(split / "calvor.txt.part"));
    EXPECT_NE(read_file(split / "Vorpane.log").find(" == " + said), std::string::npos) << "logged in the split";
    const std::string rerun = "Jobs to run again: ";
    if (GetParam().jobs_to_run != nullptr) {
        EXPECT_NE(merged.output.find(rerun + GetParam().jobs_to_run +
                                     " (each with run-job.sh; GNU parallel: the "
                                     "same command with --resume-failed; Slurm: submit.sh --array=" +
                                     GetParam().jobs_to_run + ")"),
                  std::string::npos)
            << merged.output;
    } else {
        EXPECT_EQ(merged.output.find(rerun), std::string::npos) << merged.output;
    }
    EXPECT_EQ(merged.output.find("Job 'job-0003' must start anew: delete its calvor.txt, Vorpane.log, *.chk and "
                                 "job.done, then run it again") != std::string::npos,
              GetParam().start_anew)
        << merged.output;
}

INSTANTIATE_TEST_SUITE_P(Damages, MergeProof, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) { return param.param.name; });

class MergeOfSplit : public MergeProof {};

// run-job.sh does not run a job whose result file fails its check again: a new run would only add to
// the damage. Once the job is cleared as the merge says, it runs anew and the merge is exact.
TEST_F(MergeOfSplit, ADamagedJobIsRefusedByRunJobUntilClearedThenRunsAnew) {
    run_all_jobs();
    const fs::path job = split / "job-0003";
    append(job / "calvor.txt", foreign_line(split));
    fs::remove(job / "job.done");
    const std::string damaged = read_file(job / "calvor.txt");
    const RunResult refused = run_program(dir, {(split / "run-job.sh").string(), "job-0003"}, std::chrono::minutes(2));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("outside the job's range " + range_of(job)), std::string::npos) << refused.output;
    EXPECT_EQ(read_file(job / "calvor.txt"), damaged) << "nothing computed";

    for (const char* file : {"calvor.txt", "Vorpane.log"}) fs::remove(job / file);
    const RunResult anew = run_program(dir, {(split / "run-job.sh").string(), "job-0003"}, std::chrono::minutes(2));
    ASSERT_EQ(anew.status, 0) << anew.output;
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

// A job run by its calculator alone completes without a record; run-job.sh then checks and records it
// without computing it again, and a copy of a job folder is not taken for a job.
TEST_F(MergeOfSplit, AJobRunWithoutRunJobIsRecordedWithoutRunningAgain) {
    split_into(3, "calvorl", kLow, kHigh);
    for (const char* job : {"job-0001", "job-0003"}) {
        ASSERT_EQ(run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(2)).status, 0);
    }
    const fs::path job = split / "job-0002";
    ASSERT_EQ(run_program(job, {program_path("calvorl"), "-f", "job.ini"}, std::chrono::minutes(2)).status, 0);
    fs::copy(split / "job-0001", split / "job-0001.bak", fs::copy_options::recursive);

    const RunResult refused = merge();
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("Job 'job-0002' completed but has no record 'job.done' of its check: run it with "
                                  "run-job.sh (nothing is computed again)"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("Jobs to run again: 2 ("), std::string::npos) << refused.output;

    const std::string results = read_file(job / "calvor.txt");
    const RunResult recorded = run_program(dir, {(split / "run-job.sh").string(), "job-0002"}, std::chrono::minutes(2));
    EXPECT_EQ(recorded.status, 0) << recorded.output;
    EXPECT_NE(recorded.output.find("run-job.sh: job 'job-0002' completed before"), std::string::npos)
        << recorded.output;
    EXPECT_EQ(read_file(job / "calvor.txt"), results) << "the job was computed again";

    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find("Merging OK: 3 jobs, "), std::string::npos) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

// In group mode a thread lists a group's primes in the order its kernel finds them, and two threads
// interleave their lines: the check takes any order, and the merge is exact.
TEST_F(MergeOfSplit, GroupModeJobsOfTwoThreadsAreCheckedAndMergeExactly) {
    split = dir / "split";
    write_file(dir / "g.ini", "threads=2\ngroup=64\nlanguage=2\nshow=0\ncheckpoint=0\nminimal=" + std::to_string(kLow) +
                                  "\nmaximum=" + std::to_string(kHigh) + "\n");
    const RunResult made =
        run_program(dir, {program_path("vorpane-split"), "-f", "g.ini", "-j", "2", "-o", "split", "-c", "calvorl"},
                    std::chrono::minutes(1));
    ASSERT_EQ(made.status, 0) << made.output;
    for (const char* job : {"job-0001", "job-0002"}) {
        const RunResult run = run_program(dir, {(split / "run-job.sh").string(), job}, std::chrono::minutes(2));
        ASSERT_EQ(run.status, 0) << job << "\n" << run.output;
    }
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : parse_prime_lines(read_file(split / "job-0001" / "calvor.txt")))
        listed.push_back(line.prime);
    ASSERT_FALSE(std::is_sorted(listed.rbegin(), listed.rend())) << "the lines came in order: no group mode here";
    const RunResult merged = merge();
    ASSERT_EQ(merged.status, 0) << merged.output;
    expect_merged_exact(kLow, kHigh);
}

// A folder that is no split gets nothing written into it, not even a log.
TEST_F(MergeOfSplit, AFolderThatIsNoSplitGetsNothingWritten) {
    run_all_jobs();
    fs::remove(split / "manifest.txt");
    fs::remove(split / "Vorpane.log");
    const RunResult refused = merge();
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("Folder '" + split.string() +
                                  "' holds no split of vorpane-split: it has no "
                                  "'manifest.txt'"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(split / "Vorpane.log"));
    EXPECT_FALSE(fs::exists(split / "calvor.txt"));
}

}  // namespace
}  // namespace vorpane::e2e
