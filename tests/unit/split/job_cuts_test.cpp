// job_cuts_test.cpp: the cuts of an interval into jobs cover it exactly, give every job a candidate,
// and put more numbers into the jobs where each candidate costs less.
#include "split/job_cuts.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorpane::split {
namespace {

constexpr uint64_t kTop = 18446744073709551615ull;

struct Case {
    const char* name;
    uint64_t low;
    uint64_t high;
    uint32_t jobs;
    unsigned log_power;
};

const Case kCases[] = {
    {"one_job", 100, 200, 1, 2},
    {"zero_to_ten", 0, 10, 5, 1},
    {"two_odd_candidates", 3, 5, 2, 2},
    {"even_bounds", 4, 1000, 17, 2},
    {"top_2_to_20", kTop - (1u << 20) + 1, kTop, 16, 2},
    {"top_small", kTop - 9, kTop, 5, 1},
    {"whole_range", 0, kTop, 1000, 2},
    {"from_one_to_1e12", 1, 1000000000000ull, 64, 1},
    {"many_jobs", 1000000, 1100000, 50000, 2},
};

class Cuts : public ::testing::TestWithParam<Case> {};

TEST_P(Cuts, CoverTheIntervalExactlyWithACandidateEach) {
    const Case& c = GetParam();
    const auto bounds = cut_interval(c.low, c.high, c.jobs, c.log_power);
    ASSERT_TRUE(bounds.has_value());
    ASSERT_EQ(bounds->size(), c.jobs);
    EXPECT_EQ(bounds->front().low, c.low);
    EXPECT_EQ(bounds->back().high, c.high);
    for (std::size_t j = 0; j < bounds->size(); ++j) {
        SCOPED_TRACE(j);
        const JobBounds& b = (*bounds)[j];
        EXPECT_LE(b.low, b.high);
        EXPECT_GE(odd_candidates(b.low, b.high), 1u);
        if (j + 1 < bounds->size()) {
            EXPECT_EQ((*bounds)[j + 1].low, b.high + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, Cuts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(Cuts, RefuseMoreJobsThanOddCandidates) {
    // 5, 7 and 9 are the odd numbers of [4, 10].
    EXPECT_TRUE(cut_interval(4, 10, 3, 2).has_value());
    EXPECT_FALSE(cut_interval(4, 10, 4, 2).has_value());
    EXPECT_FALSE(cut_interval(4, 10, 0, 2).has_value());
    // An interval without an odd number is still one job.
    EXPECT_TRUE(cut_interval(2, 2, 1, 1).has_value());
    EXPECT_FALSE(cut_interval(2, 2, 2, 1).has_value());
}

TEST(Cuts, JobsHigherUpAreNarrowerWhereCandidatesCostMore) {
    const auto bounds = cut_interval(1000000, 1000000000000ull, 32, 2);
    ASSERT_TRUE(bounds.has_value());
    for (std::size_t j = 1; j < bounds->size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_LT((*bounds)[j].high - (*bounds)[j].low, (*bounds)[j - 1].high - (*bounds)[j - 1].low);
    }
}

}  // namespace
}  // namespace vorpane::split
