// verdicts_test.cpp: the check of every verdict on single candidates and divided groups, with a
// reference path of the test's own (plain remainders up to the square root): what is listed, what is
// reported, and the end of the run when a composite's least prime factor is missing from the table.
// Primes and factors below are from coreutils factor.
#include "framework/verdicts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/variants.hpp"
#include "framework/settings.hpp"
#include "framework/worker_places.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

constexpr uint64_t kPrimeA = 4295229439ull;         // prime
constexpr uint64_t kPrimeB = 4295229431ull;         // prime
constexpr uint64_t kComposite = 4295229443ull;      // 65537 x 65539
constexpr uint64_t kComposite2 = 4295229441ull;     // 3 x 1431743147
constexpr uint64_t kTableComposite = 1000036000099ull;  // 1000003 x 1000033

// The first odd divisor up to the square root, by plain remainders.
uint32_t honest_reference(unsigned, uint64_t c) {
    for (uint64_t d = 3; d * d <= c; d += 2) {
        if (c % d == 0) return static_cast<uint32_t>(d);
    }
    return 0;
}

// A reference that names a divisor that divides nothing of interest here.
uint32_t lying_reference(unsigned, uint64_t) { return 7; }

bool holds_every_prime(unsigned, uint32_t) { return true; }
bool holds_no_prime(unsigned, uint32_t) { return false; }

enum class Source { none, holds, lacks };

void use_source(Source source) {
    switch (source) {
        case Source::none: divisor_source() = {}; break;
        case Source::holds: divisor_source() = {"prime32.dat", holds_every_prime}; break;
        case Source::lacks: divisor_source() = {"prime32.dat", holds_no_prime}; break;
    }
}

// Whether `text` holds `report` with its "(thread 1)" standing for the place of this unpinned test
// thread, worker 1 of no "cpus=" list: "(thread 1, seen on CPU <n>, core <m>, not pinned)".
bool holds_report(const std::string& text, const std::string& report) {
    const std::string marker = "(thread 1)";
    const size_t at = report.find(marker);
    const std::string before = report.substr(0, at) + "(thread 1, seen on CPU ";
    const std::string after = ", not pinned)" + report.substr(at + marker.size());
    for (size_t from = text.find(before); from != std::string::npos; from = text.find(before, from + 1)) {
        const size_t end = text.find(after, from + before.size());
        if (end != std::string::npos && text.find('\n', from) > end) return true;
    }
    return false;
}

class Verdicts : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        settings() = Settings{};
        settings().language = 2;
        divisor_source() = {};
        place_worker(0);  // no "cpus=": the thread stays where the system puts it
    }
    void TearDown() override {
        divisor_source() = {};
        TempFolder::TearDown();
    }
    std::string log() const { return read("Vorpane.log"); }
};

TEST_F(Verdicts, SingleCandidates) {
    struct Case {
        const char* name;
        uint64_t c;
        uint32_t divisor;  // what trial division said: 0 for prime
        Source source;
        bool listed;
        const char* report;  // the report it must leave in the log, or nullptr
    };
    const char* const missed = "Computation error at 4295229443 (thread 1): trial division says prime, the check says composite";
    const Case cases[] = {
        {"prime confirmed", kPrimeA, 0, Source::none, true, nullptr},
        {"divisor confirmed", kComposite2, 3, Source::none, false, nullptr},
        {"divisor above the small primes confirmed", kComposite, 65537, Source::lacks, false, nullptr},
        {"missed divisor, no table", kComposite, 0, Source::none, false, missed},
        {"missed divisor the table holds", kComposite, 0, Source::holds, false, missed},
        // Its least factor is a small prime, which no table file holds: the machine, not the file.
        {"missed small divisor, table lacking", kComposite2, 0, Source::lacks, false,
         "Computation error at 4295229441 (thread 1): trial division says prime, the check says composite"},
        {"invented divisor of a prime", kPrimeA, 3, Source::none, true,
         "Computation error at 4295229439 (thread 1): trial division named the divisor 3, which does not divide it"},
        // The verdict stands, but the kernel computed wrongly all the same.
        {"wrong divisor of a composite", kComposite, 5, Source::lacks, false,
         "Computation error at 4295229443 (thread 1): trial division named the divisor 5, which does not divide it"},
        {"1 named", kComposite, 1, Source::none, false,
         "Computation error at 4295229443 (thread 1): trial division named the divisor 1, which does not divide it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("Vorpane.log");
        use_source(c.source);
        const uint32_t errors = computation_errors();
        EXPECT_EQ(settle_single(0, c.c, c.divisor, honest_reference), c.listed);
        EXPECT_EQ(computation_errors(), errors + (c.report != nullptr ? 1 : 0));
        if (c.report != nullptr) {
            EXPECT_TRUE(holds_report(log(), c.report)) << log();
        } else {
            EXPECT_FALSE(std::filesystem::exists("Vorpane.log"));
        }
    }
}

constexpr const char* kDamagedTable =
    "Table file 'prime32.dat' is damaged: 1000036000099 = 1000003 × 1000033, but the table gave no divisor. "
    "Delete 'prime32.dat' and start again to rebuild it.";

TEST_F(Verdicts, CompositeWhoseFactorTheTableLacksEndsTheRunNamingTheFile) {
    use_source(Source::lacks);
    EXPECT_EXIT(settle_single(1, kTableComposite, 0, honest_reference), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log().find(kDamagedTable), std::string::npos) << log();
}

struct GroupCase {
    const char* name;
    std::vector<uint64_t> gathered;   // descending
    std::vector<uint64_t> survivors;  // what trial division left, in slot order
    std::vector<uint64_t> settled;    // decided prime at gathering
    std::vector<uint64_t> want;       // the list, in order
    uint32_t reports;
    ReferenceDivisor reference = honest_reference;
};

std::vector<uint64_t> settle(const GroupCase& c) {
    std::vector<uint64_t> slots(8), gathered(8), settled(8), scratch(8);
    std::vector<uint8_t> listed(8);
    const GroupSpace space{slots.data(), gathered.data(), settled.data(), scratch.data(), listed.data()};
    std::copy(c.gathered.begin(), c.gathered.end(), gathered.begin());
    std::copy(c.survivors.begin(), c.survivors.end(), slots.begin());
    std::copy(c.settled.begin(), c.settled.end(), settled.begin());
    const uint32_t count =
        settle_group(0, space, static_cast<uint32_t>(c.gathered.size()), static_cast<uint32_t>(c.survivors.size()),
                     static_cast<uint32_t>(c.settled.size()), c.reference);
    return {slots.begin(), slots.begin() + count};
}

TEST_F(Verdicts, GroupsListOnlyWhatBothTestsCallPrimeInSlotOrder) {
    const GroupCase cases[] = {
        {"honest", {kComposite, kPrimeA, kPrimeB}, {kPrimeB, kPrimeA}, {}, {kPrimeB, kPrimeA}, 0},
        {"composite kept", {kComposite, kPrimeA, kPrimeB}, {kPrimeB, kComposite, kPrimeA}, {}, {kPrimeB, kPrimeA}, 1},
        {"prime dropped", {kComposite, kPrimeA, kPrimeB}, {kPrimeB}, {}, {kPrimeB, kPrimeA}, 1},
        {"prime dropped, reference naming a divisor that does not divide", {kComposite, kPrimeA}, {}, {}, {kPrimeA},
         1, lying_reference},
        {"all dropped", {kComposite, kPrimeA, kPrimeB}, {}, {}, {kPrimeA, kPrimeB}, 2},
        {"stray value", {kComposite, kPrimeA}, {kPrimeA, 4295229487ull}, {}, {kPrimeA}, 1},
        {"same value twice", {kComposite, kPrimeA}, {kPrimeA, kPrimeA}, {}, {kPrimeA}, 1},
        {"decided at gathering, dropped again", {kComposite, kPrimeA, kPrimeB}, {kPrimeB}, {kPrimeA},
         {kPrimeB, kPrimeA}, 0},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t errors = computation_errors();
        EXPECT_EQ(settle(c), c.want);
        EXPECT_EQ(computation_errors(), errors + c.reports);
    }
}

TEST_F(Verdicts, GroupSurvivorWhoseFactorTheTableLacksEndsTheRunNamingTheFile) {
    use_source(Source::lacks);
    const GroupCase c{"", {kTableComposite, kPrimeA}, {kPrimeA, kTableComposite}, {}, {}, 0};
    EXPECT_EXIT(settle(c), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log().find(kDamagedTable), std::string::npos) << log();
}

// Kernels that answer outside their bounds on every call.
size_t index_past_the_end(uint64_t, const uint32_t*, size_t, size_t to) { return to + 1000; }
uint32_t count_too_large(uint64_t*, uint32_t count, const uint32_t*, size_t, size_t) { return count + 128; }
uint32_t divisor_out_of_range(uint64_t, uint32_t, uint32_t to) { return to + 2; }
uint32_t odd_count_too_large(uint64_t*, uint32_t count, uint32_t, uint32_t) { return count + 128; }
constexpr kernel::Kernels kOutOfBounds{"out of bounds", index_past_the_end, count_too_large, divisor_out_of_range,
                                       odd_count_too_large};

TEST_F(Verdicts, KernelAnswersOutsideTheirBoundsAreClampedAndReported) {
    kernel::use_variant(kOutOfBounds);
    const uint32_t table[] = {3, 5, 7, 11};
    uint64_t slots[4] = {kPrimeA, kPrimeB, 0, 0};
    const char* const report = "Computation error at 4295229439 (thread 1): a division kernel answered outside its bounds";
    struct Case {
        const char* name;
        bool (*call)(uint64_t* slots, const uint32_t* table);  // whether the answer stayed inside
    };
    const Case cases[] = {
        {"index", [](uint64_t*, const uint32_t* t) { return kernel::first_divisor(kPrimeA, t, 1, 3) == 3; }},
        {"group count", [](uint64_t* s, const uint32_t* t) { return kernel::divide_group(s, 2, t, 0, 4) == 2; }},
        {"odd divisor", [](uint64_t*, const uint32_t*) { return kernel::first_odd_divisor(kPrimeA, 3, 99) == 0; }},
        {"odd group count", [](uint64_t* s, const uint32_t*) { return kernel::divide_group_odd(s, 2, 3, 99) == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("Vorpane.log");
        const uint32_t errors = computation_errors();
        EXPECT_TRUE(c.call(slots, table));
        EXPECT_TRUE(settle_single(0, kPrimeA, 0, honest_reference));  // the verdict itself stands
        EXPECT_EQ(computation_errors(), errors + 1);
        EXPECT_TRUE(holds_report(log(), report)) << log();
        EXPECT_FALSE(kernel::take_out_of_bounds());  // taken once
    }
    kernel::use_variant(kernel::active_variant());
}

}  // namespace
}  // namespace vorpane
