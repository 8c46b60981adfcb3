// avx512_steps.hpp: the steps of the block driver on 16 divisors per 512-bit register, shared by the
// AVX-512 variants. A variant's `Test` supplies the lane layout and the divisibility test itself:
// Divisors {p_even, p_odd, x_even, x_odd, bad}, Candidate, prepare(p, bad), broadcast(k) and
// misses(miss, p, x, k) on 8 lanes of 64 bits. Include only from a file built with AVX-512 flags.
#pragma once

#include <immintrin.h>

#include "framework/kernel/block_driver.hpp"

namespace vorpane::kernel {

template <class Test>
struct Avx512Steps : Test {
    static constexpr uint32_t kLanes = 16;
    static constexpr uint32_t kGroupBlocksPerStep = 1;
    using typename Test::Candidate;
    using typename Test::Divisors;
    using Test::misses;
    using Test::prepare;

    static Divisors load(const uint32_t* table) {
        const __m512i p = _mm512_loadu_si512(table);
        const __m512i one = _mm512_set1_epi32(1);
        return prepare(p, _mm512_testn_epi32_mask(p, one) | _mm512_cmpeq_epi32_mask(p, one));
    }

    static Divisors wheel(uint32_t base, uint32_t block) {
        const __m512i r = _mm512_load_si512(kWheel + block * kLanes);
        return prepare(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(base)), r), 0);
    }

    static __mmask8 misses(__mmask8 miss, const Divisors& d, const Candidate& k) {
        return misses(misses(miss, d.p_even, d.x_even, k), d.p_odd, d.x_odd, k);
    }

    // Whether a lane hits (divides, or breaks the precondition); callers only test it against 0.
    static uint32_t hits(const Divisors& d, const Candidate& k) {
        return static_cast<uint32_t>(misses(0xFF, d, k) != 0xFF) | d.bad;
    }

    // Single mode's step: whether a divisor of table[0, 4 * kLanes) divides or breaks the precondition.
    // One mask of misses runs through the four blocks, and the precondition is checked once for all
    // 64 divisors: every one is odd when their AND is odd in every lane, and none is 1 when their
    // minimum is at least 3.
    static bool meets4(const uint32_t* table, const Candidate& k) {
        __mmask8 miss = 0xFF;
        __m512i all = _mm512_set1_epi32(-1);
        __m512i low = all;
        for (uint32_t b = 0; b < 4; ++b) {
            const __m512i p = _mm512_loadu_si512(table + b * kLanes);
            all = _mm512_and_si512(all, p);
            low = _mm512_min_epu32(low, p);
            miss = misses(miss, prepare(p, 0), k);
        }
        const __mmask16 bad = _mm512_testn_epi32_mask(all, _mm512_set1_epi32(1)) |
                              _mm512_cmplt_epu32_mask(low, _mm512_set1_epi32(3));
        return miss != 0xFF || bad != 0;
    }

    // The odd mode's step: whether a divisor of the turn at `base` divides.
    static bool meets_turn(uint32_t base, const Candidate& k) {
        __mmask8 miss = 0xFF;
        for (uint32_t b = 0; b < kWheelSize / kLanes; ++b) miss = misses(miss, wheel(base, b), k);
        return miss != 0xFF;
    }
};

}  // namespace vorpane::kernel
