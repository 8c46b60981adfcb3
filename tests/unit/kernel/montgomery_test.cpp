// montgomery_test.cpp: the divide-free test itself against `%`, for divisors across the 32-bit range
// and candidates at every boundary its derivation has (c_lo = 0, c_hi >= p, c_hi = 2^32 - 1, t >= 2^32).
#include "framework/kernel/montgomery.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/unit/kernel/test_tables.hpp"

namespace vorpane::kernel::test {
namespace {

std::vector<uint32_t> sample_divisors() {
    std::vector<uint32_t> d;
    for (uint32_t p = 3; p < 2000; p += 2) d.push_back(p);
    for (uint32_t p = 65535 - 200; p < 65537 + 200; p += 2) d.push_back(p);
    for (uint32_t p = 0x7FFFFFFFu - 200; p < 0x80000001u + 200; p += 2) d.push_back(p);
    for (uint32_t p = 0xFFFFFFFFu - 400; p != 1; p += 2) d.push_back(p);  // up to 2^32 - 1, then wraps to 1
    return d;
}

// Candidates near the multiples of p at the ends of the 64-bit range and around c_hi = p.
std::vector<uint64_t> boundary_candidates(uint32_t p) {
    std::vector<uint64_t> c;
    const uint64_t top = UINT64_MAX / p * p;
    const uint64_t mid = (uint64_t{p} << 32) / p * p;
    for (uint64_t base : std::initializer_list<uint64_t>{top, top - p, top - 2 * uint64_t{p}, mid, mid + p, mid - p, uint64_t{p} * p,
                          uint64_t{0xFFFFFFFFu} << 32, uint64_t{1} << 32}) {
        for (uint64_t off = 0; off < 4; ++off) {
            c.push_back(base + off);
            c.push_back(base - off);
        }
    }
    c.push_back(UINT64_MAX);
    c.push_back(0xFFFFFFFF00000001ull);
    return c;
}

TEST(Montgomery, InverseIsExact) {
    for (uint32_t p : sample_divisors()) EXPECT_EQ(p * montgomery::inverse32(p), 1u) << p;
}

TEST(Montgomery, BoundaryCandidatesMatchRemainder) {
    uint64_t divisible = 0;
    for (uint32_t p : sample_divisors()) {
        const uint32_t x = montgomery::inverse32(p);
        for (uint64_t c : boundary_candidates(p)) {
            const bool want = c % p == 0;
            divisible += want ? 1 : 0;
            ASSERT_EQ(montgomery::divides(montgomery::prepare(c), p, x), want) << c << " by " << p;
        }
    }
    EXPECT_GT(divisible, 1000u);  // the table really holds divisible cases
}

TEST(Montgomery, RandomCandidatesMatchRemainder) {
    auto rng = seeded_rng("Montgomery.RandomCandidatesMatchRemainder");
    for (int i = 0; i < 2000000; ++i) {
        const uint32_t p = static_cast<uint32_t>(rng() >> (32 + rng() % 31)) | 1u;
        if (p == 1) continue;
        uint64_t c = rng();
        if (i % 2 == 0) c = c / p * p;  // half of them divisible
        ASSERT_EQ(montgomery::divides(montgomery::prepare(c), p, montgomery::inverse32(p)), c % p == 0)
            << c << " by " << p;
    }
}

}  // namespace
}  // namespace vorpane::kernel::test
