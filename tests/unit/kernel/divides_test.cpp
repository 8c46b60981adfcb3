// divides_test.cpp: every kernel variant this CPU runs, called directly, against the portable `%`
// reference over table divisors: first divisors at every lane and block position, and group
// compaction whose slot order must match exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/variants.hpp"
#include "tests/unit/kernel/test_tables.hpp"

namespace vorpane::kernel::test {
namespace {

class Variant : public ::testing::TestWithParam<Kernels> {};

std::string variant_test_name(const ::testing::TestParamInfo<Kernels>& info) { return info.param.name; }

// The table's largest primes, each close to 2^32.
std::vector<uint32_t> top_primes(size_t n) {
    const auto& t = sample_table();
    return {t.end() - static_cast<std::ptrdiff_t>(n), t.end()};
}

void expect_first_divisor(const Kernels& k, uint64_t c, const std::vector<uint32_t>& table, size_t from,
                          size_t to) {
    ASSERT_EQ(k.first_divisor(c, table.data(), from, to), portable::first_divisor(c, table.data(), from, to))
        << k.name << ": c=" << c << " [" << from << ", " << to << ")";
}

TEST_P(Variant, FirstDivisorNamedCandidates) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    struct Case {
        uint64_t c;
        const char* why;
    };
    const Case cases[] = {
        {UINT64_MAX, "3 * 5 * 17 * 257 * 641 * 65537 * 6700417"},
        {18446744073709551557ull, "2^64 - 59, the largest 64-bit prime: no divisor"},
        {4294967291ull * 4294967291ull, "square of the largest 32-bit prime, the table's last entry"},
        {4294967291ull * 4294967279ull, "product of the two largest 32-bit primes"},
        {65521ull * 4294967291ull, "largest small prime times the largest table prime"},
        {0xFFFFFFFF00000001ull, "c_lo = 1 under c_hi = 2^32 - 1"},
        {0x100000000ull, "2^32: even, no odd divisor"},
        {4294967291ull, "a table prime itself: not a proper divisor of itself"},
        {65521, "a small prime itself"},
        {4294967291ull * 3, "3 divides first"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.why);
        expect_first_divisor(k, cs.c, table, 0, table.size());
        expect_first_divisor(k, cs.c, table, 6541, table.size());
    }
}

// c = p * q with p one of the table's top primes and many q: every block and lane position of p.
TEST_P(Variant, FirstDivisorProductsOfTopPrimes) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    const auto top = top_primes(200);
    for (size_t i = 0; i < top.size(); ++i) {
        for (uint32_t q : {top[i], top[(i * 7 + 3) % top.size()], 4294967291u}) {
            expect_first_divisor(k, uint64_t{top[i]} * q, table, 6541, table.size());
        }
    }
}

// A factor placed just before, at and just after every block boundary of ranges that start anywhere.
TEST_P(Variant, FirstDivisorAroundBlockBoundaries) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    const size_t base = table.size() - 300;
    for (size_t from = base; from < base + 40; ++from) {
        for (size_t at = from; at < from + 140 && at < table.size(); ++at) {
            const uint64_t c = uint64_t{table[at]} * table[table.size() - 1 - (at % 7)];
            expect_first_divisor(k, c, table, from, from + 130);
            expect_first_divisor(k, c, table, from, at + 1);  // the factor is the last divisor
            expect_first_divisor(k, c, table, at, from + 140);  // the factor is the first divisor
        }
    }
}

TEST_P(Variant, FirstDivisorRandomCandidates) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    auto rng = seeded_rng((std::string(k.name) + ": FirstDivisorRandomCandidates").c_str());
    for (int i = 0; i < 300; ++i) {
        uint64_t c = rng();
        if (i % 3 == 0) c = uint64_t{table[rng() % table.size()]} * (rng() >> 32 | 1);
        const size_t from = 6541 + rng() % 64;
        expect_first_divisor(k, c, table, from, table.size() - rng() % 64);
    }
}

// Primes in bands across the 32-bit range: the vector variants build each inverse in 16-bit lanes and
// lift it to 32 bits, so the high half of a divisor must count for nothing until the lift.
std::vector<uint32_t> banded_table() {
    std::vector<uint32_t> t;
    for (uint64_t lo : {3ull, 0xFF00ull, 0x1FF00ull, 0x123457ull, 0x1000000ull, 0x7FFFFF00ull, 0x80000000ull,
                        0xABCDEF01ull, 0xFFFFF000ull}) {
        for (uint32_t p : primes_between(lo, lo + 700)) t.push_back(p);
    }
    return t;
}

// Each prime of every band as the first divisor, times cofactors of every size.
TEST_P(Variant, FirstDivisorAcrossTheDivisorRange) {
    const Kernels& k = GetParam();
    const auto table = banded_table();
    for (size_t i = 0; i < table.size(); ++i) {
        for (uint64_t q : {uint64_t{4294967291u}, uint64_t{table[table.size() - 1 - i]}, uint64_t{65521}}) {
            const uint64_t c = table[i] * q;
            expect_first_divisor(k, c, table, 0, table.size());
            expect_first_divisor(k, c, table, i / 2, table.size());
        }
    }
}

// Divisors outside what the tables hold (even, 1) are still answered as `%` answers them.
TEST_P(Variant, FirstDivisorOddTableValues) {
    const Kernels& k = GetParam();
    std::vector<uint32_t> table = top_primes(64);
    table[20] = 1;
    table[40] = 2;
    table[50] = 4294967294u;
    for (uint64_t c : std::initializer_list<uint64_t>{UINT64_MAX - 1, UINT64_MAX, 18446744073709551557ull}) {
        expect_first_divisor(k, c, table, 0, table.size());
        expect_first_divisor(k, c, table, 21, table.size());
    }
}

// A 1 or a single even value alone among odd primes, at every position of a 64-entry step: single
// mode checks the two apart (the divide-free test misses 1 for c above 2^64 - 2^32, where t = 2^32).
TEST_P(Variant, FirstDivisorLoneOneOrEvenValue) {
    const Kernels& k = GetParam();
    for (uint32_t odd_one_out : {1u, 2u, 4294967294u}) {
        for (size_t at = 0; at < 64; ++at) {
            std::vector<uint32_t> table = top_primes(128);
            table[32 + at] = odd_one_out;
            for (uint64_t c : std::initializer_list<uint64_t>{UINT64_MAX - 1, UINT64_MAX, 18446744073709551557ull}) {
                expect_first_divisor(k, c, table, 32, 96);
                expect_first_divisor(k, c, table, 0, table.size());
            }
        }
    }
}

void expect_group(const Kernels& k, const std::vector<uint64_t>& group, const std::vector<uint32_t>& table,
                  size_t from, size_t to) {
    std::vector<uint64_t> want = group;
    std::vector<uint64_t> got = group;
    const uint32_t n = static_cast<uint32_t>(group.size());
    const uint32_t want_count = portable::divide_group(want.data(), n, table.data(), from, to);
    const uint32_t got_count = k.divide_group(got.data(), n, table.data(), from, to);
    ASSERT_EQ(got_count, want_count) << k.name << ": group of " << n << " [" << from << ", " << to << ")";
    want.resize(want_count);
    got.resize(got_count);
    ASSERT_EQ(got, want) << k.name << ": slot order after compaction";
}

// Groups of prime-like candidates with products of table primes mixed in at chosen slots: several
// slots falling to one divisor, a moved candidate falling to the same divisor again, the whole group
// dropped, and groups larger than any run uses.
TEST_P(Variant, DivideGroupMatchesReference) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    const auto top = top_primes(300);
    auto rng = seeded_rng((std::string(k.name) + ": DivideGroupMatchesReference").c_str());
    for (uint32_t size : {1u, 2u, 3u, 17u, 64u, 256u, 1500u}) {
        for (int round = 0; round < 4; ++round) {
            std::vector<uint64_t> group;
            for (uint32_t s = 0; s < size; ++s) {
                const uint64_t r = rng();
                if (round == 3 || r % 4 == 0) {
                    // a product of two top primes; round 3 makes every slot composite
                    group.push_back(uint64_t{top[rng() % top.size()]} * top[rng() % 8]);
                } else {
                    group.push_back(r | 0x8000000000000001ull);
                }
            }
            SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
            expect_group(k, group, table, table.size() - 310, table.size());
            expect_group(k, group, table, table.size() - 301, table.size() - 3);
        }
    }
    // Equal candidates in a row: each compaction moves one that the same divisor divides again.
    std::vector<uint64_t> same(40, uint64_t{top[5]} * top[6]);
    same.push_back(18446744073709551557ull);
    expect_group(k, same, table, table.size() - 300, table.size());
}

// Groups whose members fall to primes of every band, the group dropped whole at the end.
TEST_P(Variant, DivideGroupAcrossTheDivisorRange) {
    const Kernels& k = GetParam();
    const auto table = banded_table();
    auto rng = seeded_rng((std::string(k.name) + ": DivideGroupAcrossTheDivisorRange").c_str());
    for (uint32_t size : {5u, 64u, 256u}) {
        std::vector<uint64_t> group;
        for (uint32_t s = 0; s < size; ++s) {
            group.push_back(uint64_t{table[rng() % table.size()]} * ((rng() >> 32) | 0x80000001u));
        }
        SCOPED_TRACE("size " + std::to_string(size));
        expect_group(k, group, table, 0, table.size());
        expect_group(k, group, table, table.size() / 3, table.size());
    }
}

// Groups of close candidates, as runs gather them, which the vector variants step by offsets from
// the least one: a table prime dividing the least, the next, or the last candidate, so the remainder
// of the least is 0, small, or large; windows narrower and wider than the smallest divisors above
// 65536 (a wider one mixes both kinds of step in one walk), one spread over nearly 2^32, a group too
// small for offsets; and candidates up to 2^64 - 1.
TEST_P(Variant, DivideGroupOfNeighbours) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    const size_t first_large = small_primes().size();
    const uint32_t factors[] = {table[first_large], table[first_large + 9], table[first_large + 1500],
                                table[table.size() - 700], table.back()};
    struct Window {
        uint32_t size, step;
    };
    const Window windows[] = {{4, 2}, {64, 2}, {64, 34}, {256, 6}, {256, 514}, {1024, 2}, {5, 1u << 30}, {3, 2}};
    for (uint32_t p : factors) {
        for (const Window& w : windows) {
            for (uint32_t at : {0u, 1u, w.size - 1}) {
                const uint64_t span = uint64_t{w.size} * w.step;
                for (uint64_t q : {uint64_t{4294967291u}, (UINT64_MAX - span) / p, (uint64_t{1} << 33) / p + 1}) {
                    const uint64_t c = p * q;
                    std::vector<uint64_t> group;
                    for (uint32_t s = 0; s < w.size; ++s) group.push_back(c - uint64_t{at} * w.step + uint64_t{s} * w.step);
                    SCOPED_TRACE("p=" + std::to_string(p) + " window " + std::to_string(w.size) + "x" +
                                 std::to_string(w.step) + " at " + std::to_string(at) + " c=" + std::to_string(c));
                    expect_group(k, group, table, first_large, table.size());
                }
            }
        }
    }
    // The last group ends at 2^64 - 1, whose factors include 65537.
    std::vector<uint64_t> top;
    for (uint64_t c = UINT64_MAX - 2 * 99; c != 1; c += 2) top.push_back(c);
    expect_group(k, top, table, 0, table.size());
}

// Close candidates in random order with random gaps, some of them multiples of random table primes,
// from a random start in the table.
TEST_P(Variant, DivideGroupOfNeighboursRandom) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    auto rng = seeded_rng((std::string(k.name) + ": DivideGroupOfNeighboursRandom").c_str());
    for (int round = 0; round < 60; ++round) {
        const uint32_t size = 4 + static_cast<uint32_t>(rng() % 300);
        std::vector<uint64_t> group;
        uint64_t c = (rng() | (1ull << 63)) - (uint64_t{size} << 7);
        for (uint32_t s = 0; s < size; ++s) {
            c += 2 + 2 * (rng() % 60);
            group.push_back(c);
        }
        for (int m = 0; m < 3; ++m) {
            const uint32_t p = table[small_primes().size() + rng() % (table.size() - small_primes().size())];
            uint64_t& slot = group[rng() % size];
            slot -= slot % p;
        }
        std::shuffle(group.begin(), group.end(), rng);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_group(k, group, table, rng() % table.size(), table.size());
    }
}

TEST_P(Variant, DivideGroupSmallCandidates) {
    const Kernels& k = GetParam();
    const auto& table = sample_table();
    expect_group(k, {UINT64_MAX, 4294967291ull, 65521ull * 65519ull, 18446744073709551557ull}, table, 0,
                 table.size());
    expect_group(k, {}, table, 0, table.size());
}

INSTANTIATE_TEST_SUITE_P(Supported, Variant, ::testing::ValuesIn(supported_variants().begin(),
                                                                 supported_variants().end()),
                         variant_test_name);

TEST(Dispatch, ActiveIsTheBestSupported) {
    EXPECT_STREQ(variant_name(), supported_variants().back().name);
    EXPECT_STREQ(active_variant().name, supported_variants().back().name);
    EXPECT_STREQ(supported_variants().front().name, "portable");
}

// Guards against a build or a CPU check that silently leaves a variant out of the tests above.
TEST(Dispatch, ListsEveryVariantTheCpuRuns) {
    std::vector<std::string> names;
    for (const Kernels& k : supported_variants()) names.emplace_back(k.name);
    std::vector<std::string> want{"portable"};
#if VORPANE_KERNEL_AVX2
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) want.emplace_back("avx2");
#endif
#if VORPANE_KERNEL_AVX512
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw")) {
        want.emplace_back("avx512");
        if (__builtin_cpu_supports("avx512ifma")) want.emplace_back("avx512ifma");
    }
#endif
    EXPECT_EQ(names, want);
    std::printf("variants: %zu, in use: %s\n", names.size(), variant_name());
}

TEST(Dispatch, ForwardsToTheActiveVariant) {
    const auto& table = sample_table();
    const uint64_t c = 4294967291ull * 4294967279ull;
    EXPECT_EQ(first_divisor(c, table.data(), 0, table.size()), table.size() - 2);
    std::vector<uint64_t> group{c, 18446744073709551557ull};
    EXPECT_EQ(divide_group(group.data(), 2, table.data(), 0, table.size()), 1u);
    EXPECT_EQ(group[0], 18446744073709551557ull);
}

}  // namespace
}  // namespace vorpane::kernel::test

namespace vorpane::kernel::test {
namespace {

// A count above every slot a group may have (a flipped bit on its way to the kernel) never reaches a
// variant, which would read past the group arrays: the call answers "no candidate left" and flags the
// fault for the verdict check, which examines the group anew.
bool g_variant_called = false;
uint32_t group_spy(uint64_t*, uint32_t count, const uint32_t*, size_t, size_t) {
    g_variant_called = true;
    return count;
}
uint32_t odd_group_spy(uint64_t*, uint32_t count, uint32_t, uint32_t) {
    g_variant_called = true;
    return count;
}
constexpr Kernels kSpy{"spy", portable::first_divisor, group_spy, portable::first_odd_divisor, odd_group_spy};

TEST(GroupCounts, ACountBeyondEverySlotNeverReachesTheVariant) {
    use_variant(kSpy);
    uint64_t slots[2] = {1000003, 1000033};
    const uint32_t table[] = {3, 5, 7};
    for (const uint32_t count : {kMaxGroupCount + 1, 0x80000002u}) {
        SCOPED_TRACE(count);
        g_variant_called = false;
        EXPECT_EQ(divide_group(slots, count, table, 0, 3), 0u);
        EXPECT_TRUE(take_out_of_bounds());
        EXPECT_EQ(divide_group_odd(slots, count, 3, 99), 0u);
        EXPECT_TRUE(take_out_of_bounds());
        EXPECT_FALSE(g_variant_called);
    }
    // A count within the slots goes through.
    EXPECT_EQ(divide_group(slots, 2, table, 0, 3), 2u);
    EXPECT_TRUE(g_variant_called);
    EXPECT_FALSE(take_out_of_bounds());
    use_variant(active_variant());
}

}  // namespace
}  // namespace vorpane::kernel::test
