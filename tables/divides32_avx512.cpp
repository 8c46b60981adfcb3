// divides32_avx512.cpp: 16 candidates at once against the first 16 divisors, one broadcast divisor
// per step and no branch (these reject about three in four odd numbers); the survivors, packed 16 to
// a register again, against the rest of the first 64 the same way (together four in five); the few
// left then go through the remaining divisors 16 at a time, four blocks per branch, so a prime costs
// one branch per 64. Packing the survivors halves the steps of the first 64 divisors.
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

// The lanes of n that no divisor of [from, to) divides.
inline __mmask16 prefilter_misses(__m512i n, const Divisors32& d, uint32_t from, uint32_t to) {
    __mmask16 hits = 0;
    for (uint32_t j = from; j < to; ++j) {
        const __m512i product = _mm512_mullo_epi32(n, _mm512_set1_epi32(static_cast<int>(d.inverse[j])));
        hits = static_cast<__mmask16>(hits | _mm512_cmple_epu32_mask(product, _mm512_set1_epi32(static_cast<int>(d.limit[j]))));
    }
    return static_cast<__mmask16>(~hits);
}

// Candidates that passed the first block, packed in order with their numbers in the call, handed on
// 16 at a time once kStaged of them are gathered.
constexpr uint32_t kStaged = 256;

// Room for a last vector of 16 stored after kStaged - 1, and for reading a whole vector from there.
struct Stage {
    alignas(64) uint32_t value[kStaged + 32];
    alignas(64) uint32_t index[kStaged + 32];
    uint32_t count = 0;
};

// One call's walk after the first block, and its output.
struct Sieve {
    const Divisors32& d;
    uint32_t first_block_end;  // the prefilter's divisors up to here are tried before packing
    uint32_t prefilter;
    uint32_t prefilter_blocks;
    uint32_t blocks;
    uint32_t* out;
    uint32_t capacity;
    uint32_t stored = 0;
    bool full = false;
    uint32_t filled_at = 0;  // when full: the number of the candidate that filled the output

    // The rest of the prefilter and the later blocks for stage.value[at, at + lanes), then the output.
    void finish_vector(const Stage& stage, uint32_t at, uint32_t lanes) {
        const __m512i n = _mm512_loadu_si512(stage.value + at);
        const __mmask16 misses = prefilter_misses(n, d, first_block_end, prefilter);
        auto alive = static_cast<uint32_t>(misses & ((1u << lanes) - 1));
        if (blocks > prefilter_blocks) {
            for (uint32_t left = alive; left != 0; left &= left - 1) {
                const auto lane = static_cast<uint32_t>(__builtin_ctz(left));
                if (divided_later(stage.value[at + lane], d, prefilter_blocks, blocks)) {
                    alive &= ~(1u << lane);
                }
            }
        }
        const auto survivors = static_cast<uint32_t>(__builtin_popcount(alive));
        if (survivors >= capacity - stored && survivors > 0) {
            // Stop right after the candidate that fills the buffer.
            uint32_t keep = alive;
            for (uint32_t k = 1; k < capacity - stored; ++k) keep &= keep - 1;
            const auto lane = static_cast<uint32_t>(__builtin_ctz(keep));
            alive &= (2u << lane) - 1;
            full = true;
            filled_at = stage.index[at + lane];
        }
        _mm512_mask_compressstoreu_epi32(out + stored, static_cast<__mmask16>(alive), n);
        stored += static_cast<uint32_t>(__builtin_popcount(alive));
    }

    // Finishes the staged candidates in vectors of 16, or all of them; keeps the rest in front.
    void drain(Stage& stage, bool all) {
        uint32_t at = 0;
        for (; !full && at < stage.count && (all || stage.count - at >= 16); at += 16) {
            finish_vector(stage, at, stage.count - at < 16 ? stage.count - at : 16);
        }
        if (full || at >= stage.count) {
            stage.count = 0;
            return;
        }
        for (uint32_t k = at; k < stage.count; ++k) {
            stage.value[k - at] = stage.value[k];
            stage.index[k - at] = stage.index[k];
        }
        stage.count -= at;
    }
};
}  // namespace

uint32_t sieve32_avx512(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                        uint32_t capacity, uint32_t* consumed) {
    const uint32_t prefilter_blocks = blocks < kPrefilterBlocks ? blocks : kPrefilterBlocks;
    // Padding lanes divide nothing; leaving them out of the prefilter saves a fifth of its steps.
    uint32_t prefilter = prefilter_blocks * kDivisorBlock;
    while (prefilter > 0 && d.limit[prefilter - 1] == 0) --prefilter;
    const __m512i steps = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i lane_numbers = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);

    const uint32_t first_block_end = prefilter < kDivisorBlock ? prefilter : kDivisorBlock;
    Sieve sieve{d, first_block_end, prefilter, prefilter_blocks, blocks, out, capacity};
    Stage stage;
    uint32_t i = 0;
    for (; i < count && !sieve.full && sieve.stored < capacity; i += 16) {
        const uint32_t lanes = count - i < 16 ? count - i : 16;
        // Lanes past the last candidate may wrap past 2^32; they are masked off.
        const __m512i n = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first + 2 * i)), steps);
        const auto alive =
            static_cast<__mmask16>(prefilter_misses(n, d, 0, first_block_end) & ((1u << lanes) - 1));
        _mm512_mask_compressstoreu_epi32(stage.value + stage.count, alive, n);
        const __m512i numbers = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(i)), lane_numbers);
        _mm512_mask_compressstoreu_epi32(stage.index + stage.count, alive, numbers);
        stage.count += static_cast<uint32_t>(__builtin_popcount(alive));
        if (stage.count >= kStaged) sieve.drain(stage, false);
    }
    if (!sieve.full && sieve.stored < capacity) sieve.drain(stage, true);
    *consumed = sieve.full ? sieve.filled_at + 1 : (i < count ? i : count);
    return sieve.stored;
}

}  // namespace vorpane::tables
