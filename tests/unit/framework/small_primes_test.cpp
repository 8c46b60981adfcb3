// small_primes_test.cpp: the small-prime table against a sieve written here.
#include "framework/small_primes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorpane {
namespace {

// Builds the expected list with a sieve over 0 to 65535, keeping only the odd primes.
TEST(SmallPrimes, AreTheOddPrimesBelow65536FollowedByTheGuard) {
    std::vector<bool> composite(65536, false);
    std::vector<uint32_t> want;
    for (uint32_t i = 2; i < 65536; ++i) {
        if (composite[i]) continue;
        // 2 is not listed, only used to mark the even numbers.
        if (i > 2) want.push_back(i);
        // The product i * 2 stays below 131072, so it cannot overflow 32 bits.
        for (uint32_t j = i * 2; j < 65536; j += i) composite[j] = true;
    }
    const SmallPrimeTable& table = small_primes();
    ASSERT_EQ(want.size(), kSmallPrimeCount);
    for (uint32_t i = 0; i < kSmallPrimeCount; ++i) ASSERT_EQ(table[i], want[i]) << "index " << i;
    // The entry after the last prime is the guard 65534, an even number that is no prime.
    EXPECT_EQ(table[kSmallPrimeCount], 65534u);
}

}  // namespace
}  // namespace vorpane
