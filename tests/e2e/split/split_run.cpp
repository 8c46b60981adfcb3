// split_run.cpp: the shared steps of the batch-engine tests.
#include "tests/e2e/split/split_run.hpp"

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace vorpane::e2e {

namespace fs = std::filesystem;

// A failing ASSERT_EQ here returns only from this helper, so the calling test goes on unless it
// checks for a fatal failure itself.
void SplitFolder::split_into(unsigned jobs, const std::string& calculator, uint64_t low, uint64_t high,
                             const std::string& name) {
    // Set before the split runs; kill_after_first_prime, merge and expect_merged_exact all work
    // under this folder.
    split = dir / name;
    write_file(dir / "c.ini", "threads=1\nlanguage=2\nshow=0\ncheckpoint=0\nminimal=" + std::to_string(low) +
                                  "\nmaximum=" + std::to_string(high) + "\n");
    const RunResult result = run_program(
        dir, {program_path("vorpane-split"), "-f", "c.ini", "-j", std::to_string(jobs), "-o", name, "-c", calculator},
        std::chrono::minutes(1));
    ASSERT_EQ(result.status, 0) << result.output;
}

pid_t process_in(const fs::path& folder, const std::string& program) {
    return process_in_folder(folder, [&](const fs::path& proc) {
        std::error_code gone;
        // The error_code form makes a vanished or unreadable exe link count as no match instead of
        // throwing.
        const fs::path exe = fs::read_symlink(proc / "exe", gone);
        return !gone && exe.filename() == program;
    });
}

bool SplitFolder::kill_after_first_prime(const std::string& job, std::chrono::milliseconds limit) {
    const fs::path folder = split / job;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t pid = process_in(folder, "calvorl");
        // The calculator is cut only after a prime line exists, and the cut counts only if kill
        // succeeds and calvorl.chk is there for a resumed run.
        if (pid > 0 && !parse_prime_lines(read_file(folder / "calvor.txt")).empty()) {
            return kill(pid, SIGKILL) == 0 && fs::exists(folder / "calvorl.chk");
        }
        // No calculator, output written and no record means the job already ended, so waiting on
        // to the deadline is pointless.
        if (pid < 0 && fs::exists(folder / "calvor.txt") && !fs::exists(folder / "calvorl.chk")) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

RunResult SplitFolder::merge() {
    return run_program(dir, {program_path("vorpane-merge"), split.string()}, std::chrono::minutes(1));
}

void SplitFolder::expect_merged_exact(uint64_t low, uint64_t high) {
    const std::string text = read_file(split / "calvor.txt");
    // rfind at position 0 tests a prefix: the text must open with the merge header.
    EXPECT_EQ(text.rfind("\r\nvorpane-merge of ", 0), 0u) << text.substr(0, 200);
    const std::vector<PrimeLine> lines = parse_prime_lines(text);
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : lines) listed.push_back(line.prime);
    // Checked in reverse, so the file lists primes from highest down; equal neighbours are caught
    // next.
    EXPECT_TRUE(std::is_sorted(listed.rbegin(), listed.rend()));
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a prime listed twice";
    // Ascending order, to match oracle_primes.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(low, high));
}

}  // namespace vorpane::e2e
