// job_cuts.hpp: cuts an interval into consecutive jobs of about equal work, so that a batch engine
// running them side by side finishes them at about the same time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vorpane::split {

struct JobBounds {
    uint64_t low;
    uint64_t high;  // inclusive
};

// The most jobs one split holds: far more than any cluster runs at once, and the job folders and
// Slurm arrays stay of a size the file systems and the scheduler handle.
inline constexpr uint32_t kMaxJobs = 100000;

// The odd numbers of [low, high]: the candidates the calculators step through (2 is listed besides).
uint64_t odd_candidates(uint64_t low, uint64_t high);

// `jobs` ascending sub-intervals of [low, high] (low <= high) that cover it exactly, each holding at
// least one odd candidate, cut where the estimated work (sqrt(c) / ln(c)^log_power per candidate c)
// reaches each jobs-th part. Nothing when there are more jobs than odd candidates (one job always fits).
std::optional<std::vector<JobBounds>> cut_interval(uint64_t low, uint64_t high, uint32_t jobs,
                                                   unsigned log_power);

}  // namespace vorpane::split
