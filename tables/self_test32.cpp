// self_test32.cpp: the self-test's cases, each run through the variant and through the portable
// reference into buffers with a guard behind them.
#include "tables/self_test32.hpp"

#include <algorithm>
#include <vector>

#include "tables/layout.hpp"

namespace vorpane::tables {

namespace {
constexpr uint32_t kAllBlocks = kPaddedDivisors / kDivisorBlock;  // the last one: 13 primes, 3 padding lanes
constexpr uint32_t kNoCut = UINT32_MAX;                           // a capacity the entries never reach
constexpr uint32_t kGuard = 32;  // entries behind the capacity that must stay untouched
constexpr uint32_t kUntouched = 0xA5A5A5A5;
constexpr uint32_t kTop = UINT32_MAX;  // the largest odd 32-bit number: lanes past it would wrap

struct Case {
    uint32_t first;
    uint32_t count;
    bool factor;  // the factor table's 53 divisors, else the first blocks x 16 small primes
    uint32_t blocks;
    uint32_t capacity;
};

constexpr Case kFixedCases[] = {
    // Block counts around the vector variants' steps: a branch-free prefilter of 4 blocks, then 2
    // (AVX2) or 4 (AVX-512) blocks per branch and the rest one at a time.
    {65537, 300, false, 1, kNoCut},
    {65537, 300, false, 2, kNoCut},
    {65537, 300, false, 3, kNoCut},
    {65537, 300, false, 4, kNoCut},
    {65537, 300, false, 5, kNoCut},
    {65537, 300, false, 6, kNoCut},
    {65537, 300, false, 7, kNoCut},
    {65537, 300, false, 8, kNoCut},
    {65537, 300, false, 9, kNoCut},
    {65537, 300, false, 17, kNoCut},
    {1000000001, 400, false, kAllBlocks, kNoCut},
    // The factor table: 53 divisors, so the fourth block is mostly padding.
    {65537, 1024, true, 4, kNoCut},
    {65537, 300, true, 3, kNoCut},
    {65537, 300, true, 1, kNoCut},
    // Counts that are no multiple of 8 or 16 lanes.
    {1000001, 1, false, 5, kNoCut},
    {1000001, 7, false, 5, kNoCut},
    {1000001, 9, false, 5, kNoCut},
    {1000001, 15, true, 4, kNoCut},
    {1000001, 17, true, 4, kNoCut},
    {1000001, 31, false, 17, kNoCut},
    {1000001, 33, false, 17, kNoCut},
    // The top of the range: the table's last entry, and candidates up to 2^32 - 1.
    {kLargestPrime32 - 2 * 999, 1000, false, kAllBlocks, kNoCut},
    {kLargestPrime32 - 2 * 999, 1000, true, 4, kNoCut},
    {kTop - 2 * 20, 21, false, kAllBlocks, kNoCut},
    {kTop - 2 * 4, 5, true, 4, kNoCut},
    {kTop - 2 * 16, 17, false, 6, kNoCut},
    // Buffers that fill inside a vector of candidates.
    {65537, 2000, false, 17, 1},
    {65537, 2000, false, 17, 2},
    {65537, 2000, true, 4, 5},
    {65537, 2000, true, 4, 13},
    {65537, 2000, false, 5, 16},
    {65537, 2000, false, 5, 17},
    {kLargestPrime32 - 2 * 999, 1000, false, kAllBlocks, 23},
    {kTop - 2 * 40, 41, true, 4, 11},
    // Long stretches whose buffer fills after the first block's survivors were packed and handed on
    // in several rounds (the vector variants gather 256 of them at a time).
    {1000001, 3000, true, 4, 700},
    {1000001, 3000, false, 1, 600},
    {1000001, 3000, false, 9, 500},
};

// The squares at the edge of each block count: that of the block's last prime, which those blocks
// divide, and that of the next prime, which they let through; each at the start and at the end of a
// run, and once where the buffer fills.
std::vector<Case> square_cases() {
    std::vector<Case> cases;
    const SmallPrimeTable& primes = small_primes();
    for (const uint32_t blocks : {1u, 2u, 3u, 4u, 5u, 8u, 17u, 100u, kAllBlocks - 1}) {
        for (const uint32_t index : {blocks * kDivisorBlock - 1, blocks * kDivisorBlock}) {
            const uint32_t square = primes[index] * primes[index];
            cases.push_back({square, 33, false, blocks, kNoCut});
            cases.push_back({square - 2 * 32, 33, false, blocks, kNoCut});
            cases.push_back({square - 2 * 15, 33, false, blocks, 3});
        }
    }
    return cases;
}

bool same_as_reference(Sieve32 sieve, const Case& c) {
    const Divisors32& d = c.factor ? factor_divisors32() : prime_divisors32();
    const uint32_t size = std::min(c.capacity, c.count) + kGuard;
    std::vector<uint32_t> want(size, kUntouched);
    std::vector<uint32_t> got(size, kUntouched);
    uint32_t want_consumed = 0;
    uint32_t got_consumed = 0;
    const uint32_t want_stored =
        sieve32_portable(c.first, c.count, d, c.blocks, want.data(), c.capacity, &want_consumed);
    const uint32_t got_stored = sieve(c.first, c.count, d, c.blocks, got.data(), c.capacity, &got_consumed);
    return got_stored == want_stored && got_consumed == want_consumed && got == want;
}
}  // namespace

bool sieve32_passes_self_test(Sieve32 sieve) {
    for (const Case& c : kFixedCases) {
        if (!same_as_reference(sieve, c)) return false;
    }
    for (const Case& c : square_cases()) {
        if (!same_as_reference(sieve, c)) return false;
    }
    return true;
}

}  // namespace vorpane::tables
