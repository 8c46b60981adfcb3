// core_groups_test.cpp: CPUs grouped into cores from a table of places as sysfs shows them on an SMT
// machine with two packages (the siblings numbered after all first threads, as Linux does), and the
// turns planned from them.
#include "cores/core_groups.hpp"

#include <gtest/gtest.h>

namespace vorpane::cores {
namespace {

// 2 packages x 2 cores x 2 threads: CPUs 0-3 the first threads, 4-7 their siblings; core ids as
// Intel numbers them (not consecutive), repeated in each package.
const std::vector<CpuAt> kTwoPackages{
    {0, {0, 0}}, {1, {4, 0}}, {2, {0, 1}}, {3, {4, 1}}, {4, {0, 0}}, {5, {4, 0}}, {6, {0, 1}}, {7, {4, 1}},
};

TEST(CoreGroups, SiblingsShareTheirCoreAndPackage) {
    const std::vector<Core> want{{0, 0, {0, 4}}, {0, 4, {1, 5}}, {1, 0, {2, 6}}, {1, 4, {3, 7}}};
    EXPECT_EQ(group_cores(kTwoPackages), want);
    // The table's order does not matter.
    std::vector<CpuAt> reversed(kTwoPackages.rbegin(), kTwoPackages.rend());
    EXPECT_EQ(group_cores(reversed), want);
    EXPECT_TRUE(several_packages(want));
    EXPECT_EQ(core_name(want[3], true), "1:4");
}

TEST(CoreGroups, OnlyTheChosenCpusAndUnknownPlacesAlone) {
    // CPUs 1 and 5 chosen from the machine above, and two CPUs whose core the system does not name.
    const std::vector<CpuAt> cpus{{5, {4, 0}}, {1, {4, 0}}, {9, {-1, -1}}, {10, {-1, -1}}};
    const std::vector<Core> cores = group_cores(cpus);
    const std::vector<Core> want{{0, 4, {1, 5}}, {-1, -1, {9}}, {-1, -1, {10}}};
    EXPECT_EQ(cores, want);
    EXPECT_FALSE(several_packages({want[0]}));
    EXPECT_EQ(core_name(want[0], false), "4");
    EXPECT_EQ(core_name(want[1], false), "cpu9");
}

TEST(Turns, PerCoreFirstCpuOrSiblingsOrAllAtOnce) {
    const std::vector<Core> cores = group_cores(kTwoPackages);
    struct Case {
        bool smt;
        bool all;
        std::vector<std::vector<uint32_t>> cpus;  // per turn
        std::vector<std::vector<std::size_t>> of;
    };
    const Case cases[] = {
        {false, false, {{0}, {1}, {2}, {3}}, {{0}, {1}, {2}, {3}}},
        {true, false, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, {{0}, {1}, {2}, {3}}},
        {false, true, {{0, 1, 2, 3}}, {{0, 1, 2, 3}}},
        {true, true, {{0, 1, 2, 3, 4, 5, 6, 7}}, {{0, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "smt " << c.smt << ", all at once " << c.all);
        const std::vector<Turn> turns = plan_turns(cores, c.smt, c.all);
        ASSERT_EQ(turns.size(), c.cpus.size());
        for (std::size_t i = 0; i < turns.size(); ++i) {
            EXPECT_EQ(turns[i].cpus, c.cpus[i]);
            EXPECT_EQ(turns[i].cores, c.of[i]);
        }
    }
}

}  // namespace
}  // namespace vorpane::cores
