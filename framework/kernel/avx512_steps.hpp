// avx512_steps.hpp: the steps of the block driver on 16 divisors per 512-bit register, shared by the
// AVX-512 variants. A variant's `Test` supplies the lane layout and the divisibility test itself:
// Divisors {p_even, p_odd, x_even, x_odd, bad}, Candidate, prepare(p, bad), broadcast(k) and
// misses(miss, p, x, k) on 8 lanes of 64 bits. Group mode's step by offsets needs no divide-free test
// and is the same for both. Include only from a file built with AVX-512 flags.
#pragma once

// GCC 12 reports its own _mm512_undefined_epi32() inside the intrinsics as maybe uninitialized; this
// holds for the rest of the including file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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

    // Group mode by offsets (group_offsets.hpp): the least candidate b, as a double and in two exact
    // halves.
    struct OffsetBase {
        __m512d whole, high, low;
    };

    static OffsetBase offset_base(uint64_t b) {
        return OffsetBase{_mm512_set1_pd(static_cast<double>(b)),
                          _mm512_set1_pd(static_cast<double>(b >> 32) * 4294967296.0),
                          _mm512_set1_pd(static_cast<double>(b & 0xFFFFFFFFu))};
    }

    // (-b) mod d for 8 divisors d >= 2^16. The reciprocal is rcp14's 14 bits doubled twice by Newton
    // steps; the bound in group_offsets.hpp allows for what the steps leave.
    static __m256i complements8(__m256i d32, const OffsetBase& b) {
        const __m512d d = _mm512_cvtepu32_pd(d32);
        const __m512d one = _mm512_set1_pd(1.0);
        const __m512d zero = _mm512_setzero_pd();
        __m512d y = _mm512_rcp14_pd(d);
        for (int i = 0; i < 2; ++i) y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(d, y, one), y);
        const __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(b.whole, y), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        __m512d r = _mm512_add_pd(_mm512_fnmadd_pd(q, d, b.high), b.low);
        r = _mm512_mask_add_pd(r, _mm512_cmp_pd_mask(r, zero, _CMP_LT_OQ), r, d);
        r = _mm512_mask_sub_pd(r, _mm512_cmp_pd_mask(r, d, _CMP_GE_OQ), r, d);
        return _mm512_cvttpd_epu32(_mm512_maskz_sub_pd(_mm512_cmp_pd_mask(r, zero, _CMP_NEQ_OQ), d, r));
    }

    static __m512i complements(__m512i d, const OffsetBase& b) {
        return _mm512_inserti64x4(_mm512_castsi256_si512(complements8(_mm512_castsi512_si256(d), b)),
                                  complements8(_mm512_extracti64x4_epi64(d, 1), b), 1);
    }

    // The lane operations of the offsets step (block_driver.hpp), on 16 lanes of 32 bits.
    using Lanes = __m512i;
    static Lanes load_lanes(const uint32_t* table) { return _mm512_loadu_si512(table); }
    static Lanes splat(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static Lanes wheel_lanes(uint32_t base, uint32_t block) {
        return _mm512_add_epi32(splat(base), _mm512_load_si512(kWheel + block * kLanes));
    }
    static Lanes min_lanes(Lanes a, Lanes b) { return _mm512_min_epu32(a, b); }
    static Lanes xor_lanes(Lanes a, Lanes b) { return _mm512_xor_si512(a, b); }
    static bool any_zero(Lanes v) { return _mm512_testn_epi32_mask(v, v) != 0; }
    static bool any_at_most(Lanes v, uint32_t bound) { return _mm512_cmple_epu32_mask(v, splat(bound)) != 0; }

    // Single mode's wide turns (wide_turns.hpp) on 8 doubles per register.
    struct Wide {
        using Doubles = __m512d;
        static constexpr uint32_t kWidth = 8;
        static Doubles splat(double v) { return _mm512_set1_pd(v); }
        static Doubles load(const double* p) { return _mm512_load_pd(p); }
        // Left to itself the compiler folds the place's load into its three users; one load into a
        // register made the walk 1.6 times faster here.
        static Doubles in_register(Doubles v) {
            __asm__("" : "+v"(v));
            return v;
        }
        static Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
        static Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
        static Doubles fmadd(Doubles a, Doubles b, Doubles c) { return _mm512_fmadd_pd(a, b, c); }
        static Doubles fnmadd(Doubles a, Doubles b, Doubles c) { return _mm512_fnmadd_pd(a, b, c); }
        static Doubles round(Doubles v) {
            return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        }
        // The one of a and b nearer 0, without its sign (vrangepd: least magnitude, sign cleared).
        static Doubles least_magnitude(Doubles a, Doubles b) { return _mm512_range_pd(a, b, 0b1010); }
        static bool any_zero(Doubles v) {
            return _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_EQ_OQ) != 0;
        }
    };

    // The odd mode's step: whether a divisor of the turn at `base` divides.
    static bool meets_turn(uint32_t base, const Candidate& k) {
        __mmask8 miss = 0xFF;
        for (uint32_t b = 0; b < kWheelSize / kLanes; ++b) miss = misses(miss, wheel(base, b), k);
        return miss != 0xFF;
    }
};

}  // namespace vorpane::kernel
