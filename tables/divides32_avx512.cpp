// divides32_avx512.cpp: 16 candidates at once against the first 64 divisors, one broadcast divisor
// per step and no branch (these reject four in five odd numbers); the few survivors then go through
// the remaining divisors 16 at a time, four blocks per branch, so a prime costs one branch per 64.
#include <immintrin.h>

#include "tables/divides32.hpp"

namespace vorpane::tables {

namespace {
constexpr uint32_t kPrefilterBlocks = 4;

inline __mmask16 block_hits(__m512i n, const Divisors32& d, uint32_t block) {
    const __m512i inverse = _mm512_load_si512(d.inverse + block * kDivisorBlock);
    const __m512i limit = _mm512_load_si512(d.limit + block * kDivisorBlock);
    return _mm512_cmple_epu32_mask(_mm512_mullo_epi32(n, inverse), limit);
}

// Whether a divisor in blocks [from, blocks) divides `value`.
inline bool divided_later(uint32_t value, const Divisors32& d, uint32_t from, uint32_t blocks) {
    const __m512i n = _mm512_set1_epi32(static_cast<int>(value));
    uint32_t b = from;
    for (; b + 4 <= blocks; b += 4) {
        if ((block_hits(n, d, b) | block_hits(n, d, b + 1) | block_hits(n, d, b + 2) | block_hits(n, d, b + 3)) != 0) {
            return true;
        }
    }
    for (; b < blocks; ++b) {
        if (block_hits(n, d, b) != 0) return true;
    }
    return false;
}
}  // namespace

uint32_t sieve32_avx512(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                        uint32_t capacity, uint32_t* consumed) {
    const uint32_t prefilter_blocks = blocks < kPrefilterBlocks ? blocks : kPrefilterBlocks;
    // Padding lanes divide nothing; leaving them out of the prefilter saves a fifth of its steps.
    uint32_t prefilter = prefilter_blocks * kDivisorBlock;
    while (prefilter > 0 && d.limit[prefilter - 1] == 0) --prefilter;
    const __m512i steps = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);

    uint32_t stored = 0;
    uint32_t i = 0;
    while (i < count && stored < capacity) {
        const uint32_t lanes = count - i < 16 ? count - i : 16;
        // Lanes past the last candidate may wrap past 2^32; they are masked off.
        const __m512i n = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first + 2 * i)), steps);
        __mmask16 hits = 0;
        for (uint32_t j = 0; j < prefilter; ++j) {
            const __m512i product = _mm512_mullo_epi32(n, _mm512_set1_epi32(static_cast<int>(d.inverse[j])));
            hits = static_cast<__mmask16>(hits | _mm512_cmple_epu32_mask(product, _mm512_set1_epi32(static_cast<int>(d.limit[j]))));
        }
        auto alive = static_cast<uint32_t>(static_cast<__mmask16>(~hits) & ((1u << lanes) - 1));
        if (blocks > prefilter_blocks) {
            for (uint32_t left = alive; left != 0; left &= left - 1) {
                const auto lane = static_cast<uint32_t>(__builtin_ctz(left));
                if (divided_later(first + 2 * (i + lane), d, prefilter_blocks, blocks)) alive &= ~(1u << lane);
            }
        }
        uint32_t taken = lanes;
        const auto survivors = static_cast<uint32_t>(__builtin_popcount(alive));
        if (survivors >= capacity - stored && survivors > 0) {
            // Stop right after the candidate that fills the buffer.
            uint32_t keep = alive;
            for (uint32_t k = 1; k < capacity - stored; ++k) keep &= keep - 1;
            const auto lane = static_cast<uint32_t>(__builtin_ctz(keep));
            taken = lane + 1;
            alive &= (2u << lane) - 1;
        }
        _mm512_mask_compressstoreu_epi32(out + stored, static_cast<__mmask16>(alive), n);
        stored += static_cast<uint32_t>(__builtin_popcount(alive));
        i += taken;
    }
    *consumed = i;
    return stored;
}

}  // namespace vorpane::tables
