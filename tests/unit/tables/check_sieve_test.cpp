// check_sieve_test.cpp: the table job's check sieve against plain remainders, on both lists, at the ends
// of the candidate range, around the squares where the prime list takes in one more prime, on seeded
// random stretches; its list comparison against lists that are off by one entry; and each build of
// its pattern loops that this CPU runs against a plain OR.
#include "tables/check_sieve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/small_primes.hpp"
#include "tables/check_sieve_layers.hpp"
#include "tests/unit/tables/slow_lists.hpp"

namespace vorpane::tables {
namespace {

// One stretch of `count` odd candidates from `first`, so the last one is first + 2 * (count - 1);
// for example, 1000003 with 65 candidates ends at 1000131.
struct Case {
    const char* name;
    uint32_t first;
    uint32_t count;
};

// Reads survivors until next() returns 0, which marks the end of the list; the candidates here are
// odd and at least 65537, so a 0 never stands for a survivor.
std::vector<uint32_t> read_all(const CheckSieve& sieve) {
    std::vector<uint32_t> out;
    CheckSieve::Reader reader(sieve);
    for (uint32_t n = reader.next(); n != 0; n = reader.next()) out.push_back(n);
    return out;
}

// Checks three views of one run against the remainder list over first to first + 2 * (count - 1)
// inclusive: the survivor count, the list read back, and holds_exactly on that same list. Expects
// a count of at least 1.
void expect_like_remainders(CheckSieve& sieve, CheckList list, uint32_t first, uint32_t count) {
    const std::vector<uint32_t> want = slow_list(list, first, first + 2 * (count - 1));
    sieve.sieve(list, first, count);
    EXPECT_EQ(sieve.survivors(), want.size());
    EXPECT_EQ(read_all(sieve), want);
    EXPECT_TRUE(sieve.holds_exactly(want.data(), static_cast<uint32_t>(want.size())));
}

TEST(CheckSieve, ListsWhatRemaindersList) {
    const uint32_t p257 = 257;
    const uint32_t p65521 = kLargestSmallPrime;
    // The 63 and 65 candidates fall just short of and just past one 64-bit word. The 257 cases put
    // 66049 as the first candidate and then as the 40th and last one (66049 - 78 + 78). The 65521
    // case puts its square at index 300 of 601.
    const Case cases[] = {
        {"first candidates", 65537, 5000},
        {"one candidate", 65539, 1},
        {"no whole word", 1000003, 63},
        {"one word and one", 1000003, 65},
        {"square of 257 first", p257 * p257, 40},  // 66049: the first square the patterns leave
        {"square of 257 last", p257 * p257 - 2 * 39, 40},
        {"square of 65521 inside", p65521 * p65521 - 2 * 300, 601},
        {"largest table entry last", kLargestPrime32 - 2 * 2999, 3000},
        {"up to 2^32 - 1", UINT32_MAX - 2 * 1999, 2000},
        {"past a pattern block", 3000000001u, 140000},  // more than 16 KiB of bits
    };
    // One sieve is reused for every case and both lists, so each sieve() call must fully replace
    // what the previous run left.
    CheckSieve sieve;
    for (const Case& c : cases) {
        for (const CheckList list : {CheckList::primes, CheckList::no_factor_to_251}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (list == CheckList::primes ? ", primes" : ", factor list"));
            expect_like_remainders(sieve, list, c.first, c.count);
        }
    }
}

TEST(CheckSieve, ListsWhatRemaindersListOnRandomStretches) {
    // The seed goes into the trace, so a failing round can be repeated by fixing it.
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    CheckSieve sieve;
    for (int round = 0; round < 30; ++round) {
        const uint32_t count = 1 + random() % 5000;
        // The first candidate is 65537 plus an even offset, so it is odd. The offset bound keeps
        // the last candidate at or below kLargestPrime32 - 4.
        const uint32_t first =
            65537 + 2 * static_cast<uint32_t>(random() % ((kLargestPrime32 - 65537) / 2 - count));
        expect_like_remainders(sieve, round % 2 == 0 ? CheckList::primes : CheckList::no_factor_to_251, first,
                               count);
    }
}

// A whole segment of the table job, the most the sieve takes, at the top of the range.
TEST(CheckSieve, TakesAWholeSegment) {
    // The first candidate is placed so that the last candidate is exactly kLargestPrime32, which
    // must then be the final survivor.
    const uint32_t count = CheckSieve::kMaxCandidates;
    const uint32_t first = kLargestPrime32 - 2 * (count - 1);
    CheckSieve sieve;
    sieve.sieve(CheckList::primes, first, count);
    const std::vector<uint32_t> got = read_all(sieve);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), kLargestPrime32);
    // A seeded sample of candidates: listed exactly when prime by remainders.
    std::mt19937 random(7);
    // binary_search relies on the reader giving survivors in ascending order.
    for (int i = 0; i < 20000; ++i) {
        const uint32_t n = first + 2 * static_cast<uint32_t>(random() % count);
        EXPECT_EQ(std::binary_search(got.begin(), got.end(), n), slow_in_list(CheckList::primes, n)) << n;
    }
}

TEST(CheckSieve, HoldsExactlyOnlyTheSameList) {
    const uint32_t first = 4000000001u;
    const uint32_t count = 20000;
    const std::vector<uint32_t> want = slow_list(CheckList::primes, first, first + 2 * (count - 1));
    ASSERT_GT(want.size(), 100u);
    // If want[50] and want[50] + 2 are both prime, one of want[50], +2 and +4 is divisible by 3,
    // so +4 is the composite. Otherwise want[50] + 2 lies below want[51] and is missing from a
    // full prime list.
    const uint32_t composite = want[50] + 2 == want[51] ? want[50] + 4 : want[50] + 2;  // between two primes
    struct Change {
        const char* name;
        std::vector<uint32_t> list;
    };
    // Copies the right list and applies a single edit, so each change differs from it in only one
    // way.
    auto with = [&](auto edit) {
        std::vector<uint32_t> list = want;
        edit(list);
        return list;
    };
    const Change changes[] = {
        {"first dropped", with([](auto& l) { l.erase(l.begin()); })},
        {"last dropped", with([](auto& l) { l.pop_back(); })},
        {"one invented", with([&](auto& l) { l.insert(l.begin() + 51, composite); })},
        {"one replaced", with([&](auto& l) { l[50] = composite; })},
        {"two swapped", with([](auto& l) { std::swap(l[10], l[11]); })},
        {"one twice, one dropped", with([](auto& l) { l[20] = l[19]; })},
        {"one past the last", with([&](auto& l) { l.back() = first + 2 * count + 10; })},
        {"one even", with([](auto& l) { l[30] += 1; })},
        {"empty", {}},
    };
    CheckSieve sieve;
    // One sieve run serves every comparison, so holds_exactly must leave the sieve as it found it.
    // The right list passes first.
    sieve.sieve(CheckList::primes, first, count);
    EXPECT_TRUE(sieve.holds_exactly(want.data(), static_cast<uint32_t>(want.size())));
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(sieve.holds_exactly(c.list.data(), static_cast<uint32_t>(c.list.size())));
    }
}

TEST(CheckSieve, EveryBuildOfThePatternLoopsOrsLikeAPlainLoop) {
    struct Build {
        const char* name;
        SieveLayers layers;
    };
    // The baseline build is always tested. The others are added only when compiled in and
    // supported by this CPU.
    std::vector<Build> builds{{"x86-64", these_layers()}};
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("x86-64-v3")) builds.push_back({"x86-64-v3", sieve_layers_v3()});
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("x86-64-v4")) builds.push_back({"x86-64-v4", sieve_layers_v4()});
#endif
    // Printed to standard output so the seed shows even when the test passes.
    const uint64_t seed = std::random_device{}();
    std::cout << "layer seed " << seed << "\n";
    std::mt19937_64 random(seed);
    // Lengths around the vector widths and the sieve's block of 4096 bytes.
    for (const uint32_t n : {0u, 1u, 15u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 1000u, 4095u, 4096u}) {
        std::vector<uint8_t> in[4];
        for (auto& v : in) {
            v.resize(n);
            for (uint8_t& b : v) b = static_cast<uint8_t>(random());
        }
        // A random starting output tells the two modes apart: with add false, the starting bytes
        // must vanish from the result.
        std::vector<uint8_t> start(n);
        for (uint8_t& b : start) b = static_cast<uint8_t>(random());
        for (const Build& build : builds) {
            SCOPED_TRACE(std::string(build.name) + ", " + std::to_string(n) + " bytes");
            for (const bool add : {false, true}) {
                std::vector<uint8_t> out = start;
                std::vector<uint8_t> want(n);
                for (uint32_t i = 0; i < n; ++i) {
                    want[i] = static_cast<uint8_t>((add ? start[i] : 0) | in[0][i] | in[1][i] | in[2][i] | in[3][i]);
                }
                build.layers.lay_four(out.data(), in[0].data(), in[1].data(), in[2].data(), in[3].data(), n, add);
                EXPECT_EQ(out, want) << "lay_four, add " << add;
            }
            std::vector<uint8_t> out = start;
            // lay_one always ORs into the existing output; there is no mode that overwrites it.
            build.layers.lay_one(out.data(), in[0].data(), n);
            for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(out[i], start[i] | in[0][i]) << "lay_one at " << i;
        }
    }
}

}  // namespace
}  // namespace vorpane::tables
