// divides32_test.cpp: every sieve variant this CPU runs against plain remainders, at the ends of the
// candidate range, on seeded random stretches, and with buffers that fill part-way.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/small_primes.hpp"
#include "tables/divides32.hpp"
#include "tables/layout.hpp"
#include "tests/unit/tables/sieve32_variants.hpp"

namespace vorpane::tables {
namespace {

// The slow obvious answer: the first `divisors` small primes, tried with %.
std::vector<uint32_t> by_remainder(uint32_t first, uint32_t count, uint32_t divisors, uint32_t capacity,
                                   uint32_t& consumed) {
    std::vector<uint32_t> out;
    consumed = 0;
    while (consumed < count && out.size() < capacity) {
        const uint32_t n = first + 2 * consumed++;
        bool divisible = false;
        for (uint32_t j = 0; j < divisors && j < kSmallPrimeCount && !divisible; ++j) divisible = n % small_primes()[j] == 0;
        if (!divisible) out.push_back(n);
    }
    return out;
}

struct Case {
    uint32_t first;
    uint32_t count;
    bool factor;      // the 53 divisors of the factor file, else blocks x 16 small primes
    uint32_t blocks;
    uint32_t capacity;
};

void check(const Case& c) {
    const Divisors32& d = c.factor ? factor_divisors32() : prime_divisors32();
    const uint32_t divisors = c.factor ? kFactorDivisorCount : c.blocks * kDivisorBlock;
    uint32_t want_consumed = 0;
    const std::vector<uint32_t> want = by_remainder(c.first, c.count, divisors, c.capacity, want_consumed);
    for (const Sieve32Variant& v : runnable_sieve32_variants()) {
        SCOPED_TRACE(v.name);
        std::vector<uint32_t> got(c.capacity + 1, 0xDEADBEEF);
        uint32_t consumed = 0;
        const uint32_t stored = v.sieve(c.first, c.count, d, c.blocks, got.data(), c.capacity, &consumed);
        EXPECT_EQ(consumed, want_consumed);
        ASSERT_EQ(stored, want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        EXPECT_EQ(got[c.capacity], 0xDEADBEEF) << "written past the capacity";
    }
}

TEST(Divides32, InverseAndLimitAgreeWithRemainder) {
    const Divisors32& d = prime_divisors32();
    std::mt19937 random(20090203);
    for (uint32_t j = 0; j < kSmallPrimeCount; ++j) {
        const uint32_t p = small_primes()[j];
        for (const uint32_t n : {0u, 1u, p, p - 1, p + 1, UINT32_MAX / p * p, UINT32_MAX, kLargestPrime32,
                                 static_cast<uint32_t>(random())}) {
            ASSERT_EQ(n * d.inverse[j] <= d.limit[j], n % p == 0) << "p " << p << " n " << n;
        }
    }
    for (uint32_t j = kSmallPrimeCount; j < kPaddedDivisors; ++j) EXPECT_FALSE(7u * d.inverse[j] <= d.limit[j]);
    EXPECT_EQ(factor_divisors32().limit[kFactorDivisorCount], 0u) << "257 must not divide in the factor variant";
}

TEST(Divides32, VariantsMatchRemainderAtTheEnds) {
    const uint32_t all = kPaddedDivisors / kDivisorBlock;
    const Case cases[] = {
        {65537, 20000, false, 17, 65536},                  // first segment: primes up to 256^2 enough
        {65537, 20000, true, 4, 65536},                    // factor divisors, 257^2 = 66049 stays in
        {kLargestPrime32 - 2 * 9999, 10000, false, all, 65536},  // last candidates, every small prime
        {kLargestPrime32 - 2 * 9999, 10000, true, 4, 65536},
        {65537, 5000, false, 1, 65536},                    // one block only
        {1000001, 3, false, 5, 65536},                     // fewer candidates than vector lanes
        {65537, 100000, true, 4, 7},                       // the buffer fills after a few entries
        {65537, 100000, false, 17, 1},
        {3000000001u, 50000, false, all, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count << " blocks " << c.blocks
                                        << " capacity " << c.capacity);
        check(c);
    }
}

// Every place where the buffer can fill in a stretch long enough that the vector variants gather and
// hand on their survivors in several rounds: the entries and the count examined must stop right after
// the candidate that fills it, wherever that candidate was held.
TEST(Divides32, VariantsStopAfterTheCandidateThatFillsTheBufferWhereverItFalls) {
    for (const bool factor : {false, true}) {
        const uint32_t blocks = factor ? 4 : 1;
        for (uint32_t capacity = 1; capacity <= 900; ++capacity) {
            SCOPED_TRACE(testing::Message() << (factor ? "factor" : "prime") << " capacity " << capacity);
            check({1000001, 3000, factor, blocks, capacity});
        }
    }
}

TEST(Divides32, VariantsMatchRemainderOnRandomStretches) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
        const uint32_t count = 1 + random() % 3000;
        uint32_t first = 65537 + 2 * static_cast<uint32_t>(random() % ((kLargestPrime32 - 65537) / 2 - count));
        const bool factor = round % 2 == 0;
        const uint32_t blocks = factor ? 4 : 1 + random() % (kPaddedDivisors / kDivisorBlock);
        check({first, count, factor, blocks, 1 + static_cast<uint32_t>(random() % 400)});
    }
}

}  // namespace
}  // namespace vorpane::tables
