// independent_arithmetic_test.cpp: the least prime factor found without a table, against the first
// factor coreutils factor prints, for the numbers that matter to a damaged table (products of two
// primes around 2^16 and 2^32, squares, cubes) and seeded random numbers of every size.
#include "framework/independent_arithmetic.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

// The first (least) factor coreutils factor prints for each number; 0 where it prints none.
std::vector<uint64_t> factor_least(const std::vector<uint64_t>& numbers) {
    {
        std::ofstream out("numbers.txt");
        for (const uint64_t n : numbers) out << n << '\n';
    }
    std::vector<uint64_t> least;
    FILE* pipe = popen("factor < numbers.txt", "r");
    if (pipe == nullptr) return least;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned long long n = 0, f = 0;
        least.push_back(std::sscanf(line, "%llu: %llu", &n, &f) == 2 ? f : 0);
    }
    pclose(pipe);
    return least;
}

class LeastPrimeFactorTest : public testing::TempFolder {
protected:
    void expect_as_factor(const std::vector<uint64_t>& numbers) {
        const std::vector<uint64_t> want = factor_least(numbers);
        ASSERT_EQ(want.size(), numbers.size()) << "coreutils factor did not answer for every number";
        for (size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(independent::least_prime_factor(numbers[i]), want[i]) << numbers[i];
        }
    }
};

TEST_F(LeastPrimeFactorTest, ProductsOfPrimesAtTheEdgesOfTheTables) {
    // Primes below and above 2^16 (the small primes end at 65521, the tables begin at 65537) and the
    // largest below 2^32, with 1000003 and 1000033, whose product a damaged table lets through.
    const uint64_t primes[] = {3, 5, 251, 257, 65521, 65537, 65539, 1000003, 1000033, 4294967279ull, 4294967291ull};
    std::vector<uint64_t> numbers{0, 1, 2, 3, 4, 9, 25, 65537ull * 65537 * 65537};
    for (const uint64_t p : primes) {
        for (const uint64_t q : primes) {
            if (p <= UINT64_MAX / q) numbers.push_back(p * q);
        }
        numbers.push_back(p);
    }
    expect_as_factor(numbers);
}

TEST_F(LeastPrimeFactorTest, SeededRandomNumbersOfEverySize) {
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::vector<uint64_t> numbers;
    for (unsigned bits = 2; bits <= 64; ++bits) {
        const uint64_t high = bits == 64 ? 0 : uint64_t{1} << bits;
        const uint64_t low = uint64_t{1} << (bits - 1);
        for (int i = 0; i < 40; ++i) numbers.push_back(low + random() % (high - low));
    }
    // Products of two random primes of about 32 bits: the hardest numbers for rho.
    for (int i = 0; i < 40; ++i) {
        uint64_t p = (random() >> 33) | 0x80000001ull;
        uint64_t q = (random() >> 33) | 0x80000001ull;
        while (!independent::is_prime64(p)) p += 2;
        while (!independent::is_prime64(q)) q += 2;
        numbers.push_back(p * q);
    }
    expect_as_factor(numbers);
}

}  // namespace
}  // namespace vorpane
