// job_cuts.cpp: the work of a candidate grows with its root, so jobs near the top of a wide interval
// are narrower. The work is integrated once over a fine grid and each cut is read off it, then moved to
// the nearest odd-candidate boundary.
#include "split/job_cuts.hpp"

#include <algorithm>
#include <cmath>

namespace vorpane::split {

namespace {
using Real = long double;  // a 64-bit mantissa holds every 64-bit bound exactly

// Below 16 the logarithm is too small to stand for anything; the work there is nil anyway.
Real work_density(Real c, unsigned log_power) {
    const Real t = std::max(c, Real{16});
    return std::sqrt(t) / std::pow(std::log(t), static_cast<Real>(log_power));
}

// Cumulative work at the panel edges of [low, high + 1], by Simpson's rule on each panel.
struct WorkCurve {
    Real low;
    Real width;                    // of one panel
    std::vector<Real> cumulative;  // panels + 1 values, cumulative[0] = 0

    WorkCurve(Real from, Real to, std::size_t panels, unsigned log_power)
        : low(from), width((to - from) / static_cast<Real>(panels)), cumulative(panels + 1, 0) {
        for (std::size_t i = 0; i < panels; ++i) {
            const Real a = low + width * static_cast<Real>(i);
            const Real b = a + width;
            const Real simpson = (work_density(a, log_power) + 4 * work_density((a + b) / 2, log_power) +
                                  work_density(b, log_power)) *
                                 width / 6;
            cumulative[i + 1] = cumulative[i] + simpson;
        }
    }

    // Where the cumulative work reaches `target`, interpolated inside its panel.
    Real position_of(Real target) const {
        const auto above = std::lower_bound(cumulative.begin() + 1, cumulative.end(), target);
        if (above == cumulative.end()) return low + width * static_cast<Real>(cumulative.size() - 1);
        const std::size_t i = static_cast<std::size_t>(above - cumulative.begin()) - 1;
        const Real share = (target - cumulative[i]) / (cumulative[i + 1] - cumulative[i]);
        return low + width * (static_cast<Real>(i) + share);
    }
};
}  // namespace

uint64_t odd_candidates(uint64_t low, uint64_t high) {
    if (low > high) return 0;
    const uint64_t first_odd = low | 1u;  // never wraps: an even low lies below 2^64 - 1
    return first_odd > high ? 0 : (high - first_odd) / 2 + 1;
}

std::optional<std::vector<JobBounds>> cut_interval(uint64_t low, uint64_t high, uint32_t jobs,
                                                   unsigned log_power) {
    const uint64_t odd = odd_candidates(low, high);
    if (jobs == 0 || (jobs > 1 && jobs > odd)) return std::nullopt;
    if (jobs == 1) return std::vector<JobBounds>{{low, high}};

    // Enough panels that each job spans several of them.
    const std::size_t panels = std::max<std::size_t>(4096, std::size_t{jobs} * 16);
    const WorkCurve curve(static_cast<Real>(low), static_cast<Real>(high) + 1, panels, log_power);
    const Real total = curve.cumulative.back();
    const uint64_t first_odd = low | 1u;

    // Job j starts at odd candidate index start[j]: strictly increasing, and leaving one candidate at
    // least for every later job.
    std::vector<uint64_t> start(jobs, 0);
    for (uint32_t j = 1; j < jobs; ++j) {
        const Real at = curve.position_of(total * static_cast<Real>(j) / static_cast<Real>(jobs));
        const Real index = std::ceil((at - static_cast<Real>(first_odd)) / 2);
        uint64_t s = index <= 0 ? 0 : static_cast<uint64_t>(std::min(index, static_cast<Real>(odd)));
        s = std::max(s, start[j - 1] + 1);
        s = std::min(s, odd - (jobs - j));
        start[j] = s;
    }

    std::vector<JobBounds> bounds(jobs);
    for (uint32_t j = 0; j < jobs; ++j) {
        // A job ends on the odd number just below the next job's first candidate; the even number
        // between them opens the next job.
        bounds[j].low = j == 0 ? low : first_odd + 2 * start[j] - 1;
        bounds[j].high = j + 1 == jobs ? high : first_odd + 2 * start[j + 1] - 2;
    }
    return bounds;
}

}  // namespace vorpane::split
