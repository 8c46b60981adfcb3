// run_math_test.cpp: the integer square root the workers use to stop dividing.
#include <gtest/gtest.h>

#include <random>

#include "framework/run.hpp"

namespace vorpane {
namespace {

TEST(IntegerSqrt, IsExactAtSquaresAndTheirNeighbours) {
    const uint64_t roots[] = {0, 1, 2, 3, 65535, 65536, 4294967291u, 4294967295u, 3037000499u};
    for (const uint64_t r : roots) {
        const uint64_t square = r * r;
        SCOPED_TRACE(square);
        EXPECT_EQ(integer_sqrt(square), r);
        if (square > 0) {
            EXPECT_EQ(integer_sqrt(square - 1), r - 1);
        }
        if (r > 0 && r < 4294967295u) {
            EXPECT_EQ(integer_sqrt(square + 1), r);
        }
    }
    EXPECT_EQ(integer_sqrt(UINT64_MAX), 4294967295u);
}

TEST(IntegerSqrt, MatchesTheDefinitionOnRandomValues) {
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t c = random() >> (random() % 64);
        const uint64_t r = integer_sqrt(c);
        ASSERT_LE(r * r, c);
        // (r + 1)^2 may not fit 64 bits; compare through the quotient instead.
        ASSERT_TRUE(r + 1 > c / (r + 1) || (r + 1) * (r + 1) > c);
    }
}

}  // namespace
}  // namespace vorpane
