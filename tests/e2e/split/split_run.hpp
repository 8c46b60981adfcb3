// split_run.hpp: what the batch-engine tests share: a configuration, a split of it, the calculator
// process of one job (to cut it off), and the merged result held to coreutils factor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

// Near 10^15 calvorl spends about a second on 12000 numbers, so a job runs long enough to be cut after
// its first prime and the whole split stays well under a minute on two cores.
inline constexpr uint64_t kSplitLow = 1000000000000000ull;
inline constexpr uint64_t kSplitHigh = kSplitLow + 192000;

class SplitFolder : public WorkFolder {
  protected:
    // Writes "c.ini" (one thread, no progress lines) and splits it into `jobs` jobs in `split`, the
    // folder `name` in `dir`.
    void split_into(unsigned jobs, const std::string& calculator, uint64_t low = kSplitLow,
                    uint64_t high = kSplitHigh, const std::string& name = "split");
    // Waits until the job's calculator runs and has written a prime line, then kills it with SIGKILL;
    // false when the job ended before it could be cut.
    bool kill_after_first_prime(const std::string& job, std::chrono::milliseconds limit);
    RunResult merge();
    // The merged result: one header, then the primes of [low, high] by factor, highest first, each once.
    void expect_merged_exact(uint64_t low = kSplitLow, uint64_t high = kSplitHigh);

    std::filesystem::path split;
};

// The process whose working folder is `folder` and whose program is `program`, or -1.
pid_t process_in(const std::filesystem::path& folder, const std::string& program);

}  // namespace vorpane::e2e
