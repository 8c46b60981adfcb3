// verdicts_test.cpp: the majority of three on single candidates and on divided groups, with a
// reference path of the test's own (plain remainders up to the square root), and the end of the run
// when the reference agrees with neither. Primes and factors below are from coreutils factor.
#include "framework/verdicts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/settings.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

constexpr uint64_t kPrimeA = 4295229439ull;      // prime
constexpr uint64_t kPrimeB = 4295229431ull;      // prime
constexpr uint64_t kComposite = 4295229443ull;   // 65537 x 65539
constexpr uint64_t kComposite2 = 4295229441ull;  // 3 x 1431743147

// The first odd divisor up to the square root, by plain remainders.
uint32_t honest_reference(unsigned, uint64_t c) {
    for (uint64_t d = 3; d * d <= c; d += 2) {
        if (c % d == 0) return static_cast<uint32_t>(d);
    }
    return 0;
}

// A reference that names a divisor that divides nothing of interest here.
uint32_t lying_reference(unsigned, uint64_t) { return 7; }

class Verdicts : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        settings() = Settings{};
        settings().language = 2;
    }
    std::string log() const { return read("Vorpane.log"); }
};

TEST_F(Verdicts, SingleCandidatesListedAsTwoOfThreeSay) {
    struct Case {
        const char* name;
        uint64_t c;
        uint32_t divisor;  // what trial division said: 0 for prime
        bool listed;
        const char* report;  // the report it must leave in the log, or nullptr
    };
    const Case cases[] = {
        {"prime confirmed", kPrimeA, 0, true, nullptr},
        {"divisor confirmed", kComposite2, 3, false, nullptr},
        {"divisor above the small primes confirmed", kComposite, 65537, false, nullptr},
        {"missed divisor", kComposite, 0, false, "Computation error at 4295229443 (thread 1): trial division says prime, the check says composite"},
        {"invented divisor", kPrimeA, 3, true, "Computation error at 4295229439 (thread 1): trial division says composite, the check says prime"},
        // A wrong divisor of a composite: the verdict stands, the test confirms it.
        {"wrong divisor of a composite", kComposite, 5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("Vorpane.log");
        const uint32_t errors = computation_errors();
        EXPECT_EQ(settle_single(0, c.c, c.divisor, honest_reference), c.listed);
        EXPECT_EQ(computation_errors(), errors + (c.report != nullptr ? 1 : 0));
        if (c.report != nullptr) {
            EXPECT_NE(log().find(c.report), std::string::npos) << log();
        } else {
            EXPECT_FALSE(std::filesystem::exists("Vorpane.log"));
        }
    }
}

TEST_F(Verdicts, ReferenceAgreeingWithNeitherEndsTheRun) {
    EXPECT_EXIT(settle_single(1, kPrimeA, 3, lying_reference), ::testing::ExitedWithCode(1),
                "");
    EXPECT_NE(log().find("Computation error at 4295229439 (thread 2): trial division says composite, the check "
                         "says prime"),
              std::string::npos)
        << log();
}

struct GroupCase {
    const char* name;
    std::vector<uint64_t> gathered;  // descending
    std::vector<uint64_t> survivors;  // what trial division left, in slot order
    std::vector<uint64_t> settled;    // decided prime at gathering
    std::vector<uint64_t> want;       // the list, in order
    uint32_t reports;
};

TEST_F(Verdicts, GroupsListedAsTwoOfThreeSayInSlotOrder) {
    const GroupCase cases[] = {
        {"honest", {kComposite, kPrimeA, kPrimeB}, {kPrimeB, kPrimeA}, {}, {kPrimeB, kPrimeA}, 0},
        {"composite kept", {kComposite, kPrimeA, kPrimeB}, {kPrimeB, kComposite, kPrimeA}, {}, {kPrimeB, kPrimeA}, 1},
        {"prime dropped", {kComposite, kPrimeA, kPrimeB}, {kPrimeB}, {}, {kPrimeB, kPrimeA}, 1},
        {"all dropped", {kComposite, kPrimeA, kPrimeB}, {}, {}, {kPrimeA, kPrimeB}, 2},
        {"stray value", {kComposite, kPrimeA}, {kPrimeA, 4295229487ull}, {}, {kPrimeA}, 1},
        {"same value twice", {kComposite, kPrimeA}, {kPrimeA, kPrimeA}, {}, {kPrimeA}, 1},
        {"decided at gathering, dropped again", {kComposite, kPrimeA, kPrimeB}, {kPrimeB}, {kPrimeA},
         {kPrimeB, kPrimeA}, 0},
    };
    std::vector<uint64_t> slots(8), gathered(8), settled(8), scratch(8);
    std::vector<uint8_t> listed(8);
    const GroupSpace space{slots.data(), gathered.data(), settled.data(), scratch.data(), listed.data()};
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.gathered.begin(), c.gathered.end(), gathered.begin());
        std::copy(c.survivors.begin(), c.survivors.end(), slots.begin());
        std::copy(c.settled.begin(), c.settled.end(), settled.begin());
        const uint32_t errors = computation_errors();
        const uint32_t count =
            settle_group(0, space, static_cast<uint32_t>(c.gathered.size()), static_cast<uint32_t>(c.survivors.size()),
                         static_cast<uint32_t>(c.settled.size()), honest_reference);
        EXPECT_EQ(std::vector<uint64_t>(slots.begin(), slots.begin() + count), c.want);
        EXPECT_EQ(computation_errors(), errors + c.reports);
    }
}

}  // namespace
}  // namespace vorpane
