// odd_divides_test.cpp: the consecutive-odd-divisor kernels of every variant this CPU runs against the
// portable `%` reference, on candidates without prime factors below 65536 (their precondition), with
// factors placed around the turns of 210 that the vector variants step by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/variants.hpp"
#include "tests/unit/kernel/test_tables.hpp"

namespace vorpane::kernel::test {
namespace {

class OddVariant : public ::testing::TestWithParam<Kernels> {};

std::string variant_test_name(const ::testing::TestParamInfo<Kernels>& info) { return info.param.name; }

void expect_first(const Kernels& k, uint64_t c, uint32_t from, uint32_t to) {
    ASSERT_EQ(k.first_odd_divisor(c, from, to), portable::first_odd_divisor(c, from, to))
        << k.name << ": c=" << c << " [" << from << ", " << to << "]";
}

// Primes just above 65536, so products of two stay free of small factors.
const std::vector<uint32_t>& low_factors() {
    static const std::vector<uint32_t> v = primes_between(65537, 65537 + 3000);
    return v;
}

TEST_P(OddVariant, FirstOddDivisorAroundTurns) {
    const Kernels& k = GetParam();
    const uint32_t big = 4294967291u;
    for (uint32_t p : low_factors()) {
        const uint64_t c = uint64_t{p} * big;
        const uint32_t turn = p / 210 * 210;
        // factor first, last, in the head, in the tail, and in a full turn
        for (uint32_t from : {p, p - 2, p - 210, p - 420 - 2 * (p % 7), turn + 1, turn - 209, 65523u, 1u}) {
            for (uint32_t to : {p, p + 2, p + 208, p + 1000, turn + 209, turn + 419}) {
                if (from > to) continue;
                expect_first(k, c, from, to);
            }
        }
    }
}

// Prime factors in bands across the 32-bit range, reached through several turns: the inverses of
// the turn's divisors are built in 16-bit lanes and lifted to 32 bits.
TEST_P(OddVariant, FirstOddDivisorAcrossTheDivisorRange) {
    const Kernels& k = GetParam();
    for (uint32_t lo : {0x10001u, 0x123457u, 0x1000001u, 0x7FFFFF01u, 0xABCDEF01u, 0xFFFFF001u}) {
        for (uint32_t p : primes_between(lo, lo + 1500)) {
            const uint64_t c = uint64_t{p} * 4294967291u;
            expect_first(k, c, lo, p + 600);
            expect_first(k, c, p, p);
        }
    }
}

TEST_P(OddVariant, FirstOddDivisorNamedCandidates) {
    const Kernels& k = GetParam();
    struct Case {
        uint64_t c;
        uint32_t from, to;
        const char* why;
    };
    const Case cases[] = {
        {18446744073709551557ull, 65523, 65523 + 2 * 200000, "2^64 - 59 is prime"},
        {4294967291ull * 4294967291ull, 4294967291u - 2000, 4294967291u, "the bound itself divides"},
        {4294967291ull * 4294967279ull, 4294967279u - 4000, 4294967291u, "top of the 32-bit range"},
        {4294967291ull * 4294967279ull, 4294967291u - 4000, 4294967295u, "up to 2^32 - 1"},
        {65537ull * 65537ull, 65523, 65537, "a square, its root last"},
        {65537ull * 65537ull, 65539, 70001, "a square, its root below the range"},
        {65537ull * 65539ull, 1, 70001, "from 1: 1 divides everything"},
        {4294967291ull, 4294967291u - 4000, 4294967291u, "a candidate below 2^32 is not divided by itself"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.why);
        expect_first(k, cs.c, cs.from, cs.to);
    }
}

// From 2^26 on the vector variants step by turns of 30030 (5760 places prime to 2, 3, 5, 7, 11, 13):
// a factor at every place of a turn, in the lowest such turns (times a cofactor that puts the
// candidate near 2^64, where the turns' bounds are tightest), near 2^31 and in the last whole turns
// below 2^32; each over its turn with a head and a tail, some from a whole turn further down.
TEST_P(OddVariant, FirstOddDivisorAtEveryPlaceOfWideTurns) {
    const Kernels& k = GetParam();
    constexpr uint64_t kWide = 30030;
    constexpr uint64_t kTurns = 60;  // enough for a prime at every place, with room to spare
    const uint64_t lowest = ((uint64_t{1} << 26) + kWide - 1) / kWide * kWide;
    const uint64_t top = (uint64_t{1} << 32) / kWide * kWide - kTurns * kWide;
    for (const uint64_t base : {lowest, (uint64_t{1} << 31) / kWide * kWide, top}) {
        uint32_t places = 0;
        for (uint64_t r = 1; r < kWide; r += 2) {
            if (r % 3 == 0 || r % 5 == 0 || r % 7 == 0 || r % 11 == 0 || r % 13 == 0) continue;
            uint64_t n = base + r;  // the first prime at this place
            while (n < base + kTurns * kWide && primes_between(n, n + 1).empty()) n += kWide;
            ASSERT_LT(n, base + kTurns * kWide) << "no prime at place " << r << " above " << base;
            const auto p = static_cast<uint32_t>(n);
            uint64_t cofactor = base == lowest ? (UINT64_MAX / p) | 1 : 4294967291u;
            while (!free_of_small_factors(cofactor)) cofactor -= 2;
            const auto w = static_cast<uint32_t>(p - r);
            const uint32_t from = places % 5 == 0 && w > base ? w - kWide + 1 : w - 419 - 2 * (places % 3);
            expect_first(k, p * cofactor, from, static_cast<uint32_t>(w + kWide - 1 + 2 * (places % 4)));
            ++places;
        }
        EXPECT_EQ(places, 5760u);
    }
}

// Walks over many wide turns: no divisor from below 2^26 into the wide turns and across them, ending
// mid-turn; a factor in the 33rd turn; the last whole turn below 2^32 and the partial one after it.
TEST_P(OddVariant, FirstOddDivisorAcrossWideTurns) {
    const Kernels& k = GetParam();
    const uint64_t prime = 18446744073709551557ull;  // 2^64 - 59
    const uint32_t start = (1u << 26) - 2 * 30030 + 77;
    expect_first(k, prime, start, start + 40 * 30030);
    const uint32_t p = primes_between((1u << 27) + 32 * 30030, (1u << 27) + 33 * 30030)[7];
    expect_first(k, p * uint64_t{4294967291u}, (1u << 27) + 1, (1u << 27) + 40 * 30030);
    expect_first(k, 4294967291ull * 4294967279ull, 4294967279u - 3 * 30030, UINT32_MAX);
    expect_first(k, prime, UINT32_MAX - 3 * 30030, UINT32_MAX);
}

TEST_P(OddVariant, FirstOddDivisorRandomCandidates) {
    const Kernels& k = GetParam();
    auto rng = seeded_rng((std::string(k.name) + ": FirstOddDivisorRandomCandidates").c_str());
    const auto& lows = low_factors();
    for (int i = 0; i < 200; ++i) {
        uint64_t c = rng() | 1;
        while (!free_of_small_factors(c)) c += 2;
        if (i % 2 == 0) c = uint64_t{lows[rng() % lows.size()]} * ((rng() >> 33) | 0x80000001u);
        if (!free_of_small_factors(c)) continue;
        const uint32_t from = 65523 + 2 * static_cast<uint32_t>(rng() % 300);
        expect_first(k, c, from, from + 2 * static_cast<uint32_t>(rng() % 20000));
    }
}

void expect_group(const Kernels& k, const std::vector<uint64_t>& group, uint32_t from, uint32_t to) {
    std::vector<uint64_t> want = group;
    std::vector<uint64_t> got = group;
    const uint32_t n = static_cast<uint32_t>(group.size());
    const uint32_t want_count = portable::divide_group_odd(want.data(), n, from, to);
    const uint32_t got_count = k.divide_group_odd(got.data(), n, from, to);
    ASSERT_EQ(got_count, want_count) << k.name << ": group of " << n << " [" << from << ", " << to << "]";
    want.resize(want_count);
    got.resize(got_count);
    ASSERT_EQ(got, want) << k.name << ": slot order after compaction";
}

TEST_P(OddVariant, DivideGroupOddMatchesReference) {
    const Kernels& k = GetParam();
    auto rng = seeded_rng((std::string(k.name) + ": DivideGroupOddMatchesReference").c_str());
    const auto& lows = low_factors();
    for (uint32_t size : {1u, 2u, 5u, 64u, 256u, 1100u}) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint64_t> group;
            for (uint32_t s = 0; s < size; ++s) {
                const uint64_t r = rng();
                uint64_t c;
                if (round == 2 || r % 3 == 0) {
                    // round 2: every slot composite, so the group is dropped
                    c = uint64_t{lows[rng() % 200]} * ((rng() >> 33) | 0x80000001u);
                } else {
                    c = r | 0x8000000000000001ull;
                }
                if (free_of_small_factors(c)) group.push_back(c);
            }
            SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
            expect_group(k, group, 65523, lows[200] + 2);
            expect_group(k, group, lows[50] - 2 * (round + 1), lows[150]);
        }
    }
    const uint64_t pair = uint64_t{lows[3]} * lows[4];
    std::vector<uint64_t> same(30, pair);
    same.push_back(18446744073709551557ull);
    expect_group(k, same, 65523, lows[10]);
    expect_group(k, {UINT64_MAX - 58, 4294967291ull, pair}, 65523, lows[10]);  // one below 2^32
}

// Groups of close candidates, as runs gather them, which the vector variants step by offsets from the
// least one: a divisor of the range divides the least, the second or the last candidate; ranges that
// start below 65536 and windows wider than 65536 make the walk change from the divide-free test to
// offsets on the way; a group of two.
TEST_P(OddVariant, DivideGroupOddOfNeighbours) {
    const Kernels& k = GetParam();
    const auto& lows = low_factors();
    struct Window {
        uint32_t size, step;
    };
    const Window windows[] = {{2, 2}, {5, 2}, {64, 2}, {200, 6}, {64, 1202}};
    for (uint32_t p : {lows[0], lows[150], primes_between(1ull << 31, (1ull << 31) + 100)[0]}) {
        const uint64_t c = uint64_t{p} * lows[7];
        for (const Window& w : windows) {
            for (uint32_t at : {0u, 1u, w.size - 1}) {
                // Neighbours free of small factors on either side of c, c at position `at`.
                std::vector<uint64_t> group;
                for (uint64_t x = c - w.step; group.size() < at; x -= w.step) {
                    if (free_of_small_factors(x)) group.insert(group.begin(), x);
                }
                group.push_back(c);
                for (uint64_t x = c + w.step; group.size() < w.size; x += w.step) {
                    if (free_of_small_factors(x)) group.push_back(x);
                }
                SCOPED_TRACE("p=" + std::to_string(p) + " window " + std::to_string(w.size) + "x" +
                             std::to_string(w.step) + " at " + std::to_string(at));
                expect_group(k, group, p - 2 * 7001, p + 2 * 9000);
                expect_group(k, group, 3, lows[0] + 2 * 9000);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Supported, OddVariant,
                         ::testing::ValuesIn(supported_variants().begin(), supported_variants().end()),
                         variant_test_name);

}  // namespace
}  // namespace vorpane::kernel::test
