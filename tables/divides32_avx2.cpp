// divides32_avx2.cpp: the packed walk of packed_sieve.hpp on 8 candidates per register, and the
// survivors' remaining blocks 8 divisors per instruction. AVX2 has no unsigned compare, so
// "x <= limit" is max(x, limit) == limit, and no compress-store, so packing permutes the lanes by a
// table of the 256 masks.
#include <immintrin.h>

#include "tables/divides32.hpp"
#include "tables/packed_sieve.hpp"

namespace vorpane::tables {

namespace {

// Supplies the eight-lane AVX2 operations that PackedSieve<Ops> drives. candidates and numbers
// build lane vectors, misses tests a range of divisors one at a time, pack and store write the
// chosen lanes, and divided_later tests one value against the remaining blocks. A lane counts as
// hit when n times the inverse is at most the limit, and le leaves such a lane all ones.
inline __m256i le(__m256i x, __m256i limit) { return _mm256_cmpeq_epi32(_mm256_max_epu32(x, limit), limit); }

// Tests eight divisors at once, one per lane. The loads are aligned, so `at` must be a multiple of
// 8 within the alignas(64) arrays.
inline __m256i half_hits(__m256i n, const uint32_t* inverse, const uint32_t* limit) {
    const __m256i l = _mm256_load_si256(reinterpret_cast<const __m256i*>(limit));
    return le(_mm256_mullo_epi32(n, _mm256_load_si256(reinterpret_cast<const __m256i*>(inverse))), l);
}

// A lane is set if any of the block's 16 divisors divides it, found by ORing the two halves.
inline __m256i block_hits(__m256i n, const Divisors32& d, uint32_t block) {
    const uint32_t at = block * kDivisorBlock;
    return _mm256_or_si256(half_hits(n, d.inverse + at, d.limit + at),
                           half_hits(n, d.inverse + at + 8, d.limit + at + 8));
}

inline bool none(__m256i hits) { return _mm256_testz_si256(hits, hits) != 0; }

// For each mask of 8 lanes, the lanes it holds in order, then zeros.
struct PackOrder {
    alignas(32) uint32_t lanes[256][8];
};

constexpr PackOrder build_pack_order() {
    PackOrder order{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint32_t n = 0;
        for (uint32_t lane = 0; lane < 8; ++lane) {
            // For example, mask 0b00100101 gives lanes 0, 2, 5, then five zeros.
            if ((mask & (1u << lane)) != 0) order.lanes[mask][n++] = lane;
        }
    }
    return order;
}

constexpr PackOrder kPackOrder = build_pack_order();

struct Ops {
    static constexpr uint32_t kLanes = 8;
    using Vec = __m256i;

    static Vec candidates(uint32_t base) {
        // Odd candidates step by 2: base, base + 2, …, base + 14.
        const __m256i steps = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base)), steps);
    }

    static Vec numbers(uint32_t i) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)), lanes);
    }

    static Vec load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

    // One broadcast divisor per step, no branch.
    static uint32_t misses(Vec n, const Divisors32& d, uint32_t from, uint32_t to) {
        __m256i hits = _mm256_setzero_si256();
        for (uint32_t j = from; j < to; ++j) {
            const __m256i product = _mm256_mullo_epi32(n, _mm256_set1_epi32(static_cast<int>(d.inverse[j])));
            hits = _mm256_or_si256(hits, le(product, _mm256_set1_epi32(static_cast<int>(d.limit[j]))));
        }
        // Each hit lane has its sign bit set, which movemask gathers into one bit per lane;
        // inverting and keeping 8 bits leaves the lanes no divisor hit.
        return ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(hits))) & 0xFF;
    }

    static void pack(uint32_t* dst, Vec v, uint32_t bits) {
        // Moves the chosen lanes to the front and stores all eight. The padding lanes repeat lane
        // 0, so dst needs room for eight entries.
        const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPackOrder.lanes[bits]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permutevar8x32_epi32(v, order));
    }

    static void store(uint32_t* dst, Vec v, uint32_t bits) {
        alignas(32) uint32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
        // Clearing the lowest set bit each pass writes the chosen lanes in ascending order, and
        // only as many as bits holds.
        for (; bits != 0; bits &= bits - 1) *dst++ = lanes[__builtin_ctz(bits)];
    }

    static bool divided_later(uint32_t value, const Divisors32& d, uint32_t from, uint32_t blocks) {
        const __m256i n = _mm256_set1_epi32(static_cast<int>(value));
        uint32_t b = from;
        // Two blocks are tried per branch, and a leftover odd block is tried alone.
        for (; b + 2 <= blocks; b += 2) {
            if (!none(_mm256_or_si256(block_hits(n, d, b), block_hits(n, d, b + 1)))) return true;
        }
        return b < blocks && !none(block_hits(n, d, b));
    }
};

}  // namespace

uint32_t sieve32_avx2(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                      uint32_t capacity, uint32_t* consumed) {
    PackedSieve<Ops> sieve(d, blocks, out, capacity);
    return sieve.run(first, count, consumed);
}

}  // namespace vorpane::tables
