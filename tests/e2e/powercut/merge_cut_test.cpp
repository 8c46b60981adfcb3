// merge_cut_test.cpp: vorpane-merge run on powercut_fs over a split whose jobs completed, the power
// failing at every operation of the merge under both loss models. What the disk keeps must be the
// old calvor.txt or the whole merged one (every prime of the interval by coreutils factor, once),
// never an empty or partial file, and every job's files must be as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/support/powercut_mount.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLow = 1000000000000ull, kHigh = kLow + 3000;
const std::string kOldResult = "\r\nthe result of an earlier merge\r\n";

// Every regular file under `folder` by its path relative to it (links to the table are not followed).
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
        }
    }
    return files;
}

// The jobs' own files, in their folders (the merge writes only beside them).
std::map<std::string, std::string> job_files(const fs::path& split) {
    std::map<std::string, std::string> files = files_under(split);
    std::erase_if(files, [](const auto& file) { return file.first.rfind("job-", 0) != 0; });
    return files;
}

class MergePowerCut : public PowercutFolder {
protected:
    void SetUp() override {
        PowercutFolder::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        oracle_ = oracle_primes(kLow, kHigh);
        // The split and its jobs are made and run beside the mount; only the merge runs through it.
        const fs::path made = dir / "made";
        fs::create_directories(made);
        write_file(made / "c.ini", "threads=1\nlanguage=2\nshow=0\ncheckpoint=0\nminimal=" + std::to_string(kLow) +
                                       "\nmaximum=" + std::to_string(kHigh) + "\n");
        const RunResult split = run_program(
            made, {program_path("vorpane-split"), "-f", "c.ini", "-j", "3", "-o", "split", "-c", "calvorl"});
        ASSERT_EQ(split.status, 0) << split.output;
        for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
            const RunResult run = run_program(made, {"/bin/sh", (made / "split" / "run-job.sh").string(), job});
            ASSERT_EQ(run.status, 0) << run.output;
        }
        write_file(made / "split" / "calvor.txt", kOldResult);
        made_ = made / "split";
        jobs_before_ = job_files(made_);
    }

    // The disk as the merge finds it: the split's files with an earlier result, its completed jobs
    // linked.
    void fresh_disk() {
        for (const auto& entry : fs::directory_iterator(disk)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(made_)) {
            const fs::path name = entry.path().filename();
            if (entry.is_directory()) {
                fs::create_directory_symlink(entry.path(), disk / name);
            } else {
                fs::copy_file(entry.path(), disk / name);
            }
        }
    }

    RunResult merge() { return run_program(dir, {program_path("vorpane-merge"), mnt.string()}); }
    // A merge the cut kills in one of its operations.
    RunResult cut_merge() {
        return run_until_killed(dir, {program_path("vorpane-merge"), mnt.string()}, std::chrono::minutes(2));
    }

    // calvor.txt as the disk holds it is the earlier result or the whole merged one.
    void expect_old_or_whole_new(const std::string& what) {
        const std::string text = read_file(disk / "calvor.txt");
        if (text == kOldResult) return;
        ASSERT_EQ(text.rfind("\r\nvorpane-merge of 3 jobs of calvorl.exe", 0), 0u) << what << ": " << text.substr(0, 120);
        int malformed = 0;
        std::vector<uint64_t> listed;
        for (const PrimeLine& line : parse_prime_lines(text, &malformed)) listed.push_back(line.prime);
        EXPECT_EQ(malformed, 1) << what << ": nothing but the merge's header and prime lines";
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, oracle_) << what << ": the merged file is not whole";
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << what;
    }

    std::vector<uint64_t> oracle_;
    fs::path made_;
    std::map<std::string, std::string> jobs_before_;
};

TEST_F(MergePowerCut, ACutAtEveryOperationLeavesTheOldResultOrTheWholeNewOne) {
    fresh_disk();
    uint64_t ops = 0;
    {
        PowercutMount mount(disk, work, mnt, PowerCut{}, report_file);
        ASSERT_TRUE(mount.mounted()) << mount.error();
        const RunResult uncut = merge();
        ASSERT_EQ(uncut.status, 0) << uncut.output;
        ASSERT_TRUE(mount.unmount());
        ops = mount.ops_counted();
    }
    expect_old_or_whole_new("uncut");
    ASSERT_NE(read_file(disk / "calvor.txt"), kOldResult) << "an uncut merge writes its result";
    ASSERT_GT(ops, 0u);

    unsigned old_kept = 0, new_kept = 0;
    for (const PowerCut::Mode mode : {PowerCut::Mode::lose_all, PowerCut::Mode::lose_some}) {
        for (uint64_t op = 1; op <= ops; ++op) {
            const std::string what = std::string(mode == PowerCut::Mode::lose_all ? "lose_all" : "lose_some") +
                                     " cut at op " + std::to_string(op) + " of " + std::to_string(ops);
            SCOPED_TRACE(what);
            fresh_disk();
            {
                PowercutMount mount(disk, work, mnt, PowerCut{op, mode, op}, report_file);
                ASSERT_TRUE(mount.mounted()) << mount.error();
                const RunResult cut = cut_merge();
                EXPECT_TRUE(mount.wait_cut()) << cut.output;
            }
            expect_old_or_whole_new(what);
            EXPECT_EQ(job_files(made_), jobs_before_) << "a job's files changed";
            (read_file(disk / "calvor.txt") == kOldResult ? old_kept : new_kept) += 1;
        }
    }
    // Cuts before the rename keep the old file, cuts after the folder's sync the new one.
    EXPECT_GT(old_kept, 0u);
    EXPECT_GT(new_kept, 0u);
    std::printf("merge cuts: %llu ops, old result kept %u times, merged result %u times\n",
                static_cast<unsigned long long>(ops), old_kept, new_kept);
}

}  // namespace
}  // namespace vorpane::e2e
