// divides32_avx2.cpp: 8 candidates at once against the first 64 divisors without a branch, then the
// survivors against the rest, 8 divisors per instruction. AVX2 has no unsigned compare, so
// "x <= limit" is max(x, limit) == limit.
#include <immintrin.h>

#include "tables/divides32.hpp"

namespace vorpane::tables {

namespace {
constexpr uint32_t kPrefilterBlocks = 4;

inline __m256i le(__m256i x, __m256i limit) { return _mm256_cmpeq_epi32(_mm256_max_epu32(x, limit), limit); }

inline __m256i half_hits(__m256i n, const uint32_t* inverse, const uint32_t* limit) {
    const __m256i l = _mm256_load_si256(reinterpret_cast<const __m256i*>(limit));
    return le(_mm256_mullo_epi32(n, _mm256_load_si256(reinterpret_cast<const __m256i*>(inverse))), l);
}

inline __m256i block_hits(__m256i n, const Divisors32& d, uint32_t block) {
    const uint32_t at = block * kDivisorBlock;
    return _mm256_or_si256(half_hits(n, d.inverse + at, d.limit + at),
                           half_hits(n, d.inverse + at + 8, d.limit + at + 8));
}

inline bool none(__m256i hits) { return _mm256_testz_si256(hits, hits) != 0; }

inline bool divided_later(uint32_t value, const Divisors32& d, uint32_t from, uint32_t blocks) {
    const __m256i n = _mm256_set1_epi32(static_cast<int>(value));
    uint32_t b = from;
    for (; b + 2 <= blocks; b += 2) {
        if (!none(_mm256_or_si256(block_hits(n, d, b), block_hits(n, d, b + 1)))) return true;
    }
    return b < blocks && !none(block_hits(n, d, b));
}
}  // namespace

uint32_t sieve32_avx2(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                      uint32_t capacity, uint32_t* consumed) {
    const uint32_t prefilter_blocks = blocks < kPrefilterBlocks ? blocks : kPrefilterBlocks;
    uint32_t prefilter = prefilter_blocks * kDivisorBlock;
    while (prefilter > 0 && d.limit[prefilter - 1] == 0) --prefilter;
    const __m256i steps = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);

    uint32_t stored = 0;
    uint32_t i = 0;
    while (i < count && stored < capacity) {
        const uint32_t lanes = count - i < 8 ? count - i : 8;
        const uint32_t base = first + 2 * i;
        const __m256i n = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base)), steps);
        __m256i hits = _mm256_setzero_si256();
        for (uint32_t j = 0; j < prefilter; ++j) {
            const __m256i product = _mm256_mullo_epi32(n, _mm256_set1_epi32(static_cast<int>(d.inverse[j])));
            hits = _mm256_or_si256(hits, le(product, _mm256_set1_epi32(static_cast<int>(d.limit[j]))));
        }
        const auto hit_lanes = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(hits)));
        uint32_t alive = ~hit_lanes & ((1u << lanes) - 1);
        uint32_t taken = lanes;
        for (uint32_t left = alive; left != 0; left &= left - 1) {
            const auto lane = static_cast<uint32_t>(__builtin_ctz(left));
            const uint32_t value = base + 2 * lane;
            if (blocks > prefilter_blocks && divided_later(value, d, prefilter_blocks, blocks)) continue;
            out[stored++] = value;
            if (stored == capacity) {
                taken = lane + 1;  // stop right after the candidate that fills the buffer
                break;
            }
        }
        i += taken;
    }
    *consumed = i;
    return stored;
}

}  // namespace vorpane::tables
