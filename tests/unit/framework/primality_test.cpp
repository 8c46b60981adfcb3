// primality_test.cpp: both implementations of the second opinion (Montgomery form and plain
// remainders) against coreutils factor: every number below 2^18, the least strong pseudoprimes of each
// base set and their neighbours, and seeded random numbers of every size, primes and products of two
// primes of equal size among them.
#include "framework/primality.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/independent_arithmetic.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

// Whether coreutils factor finds each number prime (its only factor is itself).
// Runs in the test's own folder.
std::vector<bool> factor_says_prime(const std::vector<uint64_t>& numbers) {
    {
        std::ofstream out("numbers.txt");
        for (const uint64_t n : numbers) out << n << '\n';
    }
    std::vector<bool> prime;
    FILE* pipe = popen("factor < numbers.txt", "r");
    if (pipe == nullptr) return prime;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned long long n = 0, f = 0;
        int used = 0;
        const int got = std::sscanf(line, "%llu: %llu%n", &n, &f, &used);
        prime.push_back(got == 2 && n == f && line[used] == '\n');
    }
    pclose(pipe);
    return prime;
}

class PrimalityTest : public testing::TempFolder {
protected:
    void expect_as_factor(const std::vector<uint64_t>& numbers) {
        const std::vector<bool> want = factor_says_prime(numbers);
        ASSERT_EQ(want.size(), numbers.size()) << "coreutils factor did not answer for every number";
        for (size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(is_prime64(numbers[i]), want[i]) << numbers[i];
            EXPECT_EQ(independent::is_prime64(numbers[i]), want[i]) << numbers[i] << " by plain remainders";
        }
    }
};

TEST_F(PrimalityTest, EveryNumberBelow2To18) {
    std::vector<uint64_t> numbers;
    for (uint64_t n = 0; n < (1u << 18); ++n) numbers.push_back(n);
    expect_as_factor(numbers);
}

// The least composite that passes each base set, and the composites that pass more and more of the
// first primes as bases; each with its neighbours, whose answers factor gives.
TEST_F(PrimalityTest, StrongPseudoprimesAtTheBoundsOfTheBaseSets) {
    const uint64_t pseudoprimes[] = {
        2047ull,                 // base 2
        3215031751ull,           // bases 2, 3, 5, 7
        4759123141ull,           // bases 2, 7, 61
        1122004669633ull,        // bases 2, 13, 23, 1662803
        2152302898747ull,        // bases 2 .. 11
        3474749660383ull,        // bases 2 .. 13
        341550071728321ull,      // bases 2 .. 17
        3825123056546413051ull,  // bases 2 .. 23
        561ull, 41041ull, 825265ull, 321197185ull, 5394826801ull,  // Carmichael numbers
    };
    std::vector<uint64_t> numbers;
    for (const uint64_t p : pseudoprimes) {
        for (uint64_t n = p - 40; n <= p + 40; ++n) numbers.push_back(n);
    }
    expect_as_factor(numbers);
    for (const uint64_t p : pseudoprimes) {
        EXPECT_FALSE(is_prime64(p)) << p;
        EXPECT_FALSE(independent::is_prime64(p)) << p;
    }
}

TEST_F(PrimalityTest, TopOfTheRangeAndSquaresOfLargePrimes) {
    std::vector<uint64_t> numbers;
    for (uint64_t n = UINT64_MAX - 200; n != 0; ++n) numbers.push_back(n);
    const uint64_t primes32[] = {4294967291ull, 4294967279ull, 4294967231ull, 65537ull, 65521ull};
    for (const uint64_t p : primes32) {
        for (const uint64_t q : primes32) numbers.push_back(p * q);
    }
    expect_as_factor(numbers);
}

TEST_F(PrimalityTest, SeededRandomNumbersOfEverySize) {
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::vector<uint64_t> numbers;
    for (unsigned bits = 3; bits <= 64; ++bits) {
        const uint64_t high = bits == 64 ? 0 : uint64_t{1} << bits;
        const uint64_t low = uint64_t{1} << (bits - 1);
        for (int i = 0; i < 300; ++i) {
            const uint64_t n = low + random() % (high - low);
            numbers.push_back(n | 1);
        }
    }
    expect_as_factor(numbers);
    // Products of two primes of equal size: the composites a strong test finds hardest.
    std::vector<uint64_t> primes;
    for (unsigned bits = 2; bits <= 32; ++bits) {
        const uint64_t low = uint64_t{1} << (bits - 1);
        uint64_t p = low + random() % low;
        while (!is_prime64(p)) ++p;
        primes.push_back(p);
    }
    std::vector<uint64_t> products;
    for (const uint64_t p : primes) {
        for (const uint64_t q : primes) {
            if (p <= UINT64_MAX / q) products.push_back(p * q);
        }
    }
    expect_as_factor(primes);
    expect_as_factor(products);
}

TEST(ProperlyDividesTest, OnlyProperDivisors) {
    struct Case {
        uint64_t c;
        uint64_t d;
        bool want;
    };
    const Case cases[] = {
        {15, 3, true}, {15, 5, true}, {15, 15, false}, {15, 1, false}, {15, 0, false}, {15, 7, false},
        {UINT64_MAX, 3, true}, {UINT64_MAX, 4294967297ull, true}, {18446744030759878681ull, 4294967291ull, true},
        {18446744073709551557ull, 4294967291ull, false},
    };
    for (const Case& c : cases) EXPECT_EQ(properly_divides(c.c, c.d), c.want) << c.c << " by " << c.d;
}

}  // namespace
}  // namespace vorpane
