// divides_avx2.cpp: the divisibility test of montgomery.hpp on 8 divisors per 256-bit register, no
// divide instruction, and group mode's step by offsets (group_offsets.hpp); built with -mavx2 -mfma
// and run only where dispatch.cpp found AVX2 and FMA.
#include <immintrin.h>

#include "framework/kernel/block_driver.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::avx2 {

namespace {

struct Ops {
    static constexpr uint32_t kLanes = 8;
    // Group mode steps four blocks at once (about 1.45 times faster here); the AVX-512 variants gain
    // nothing from it.
    static constexpr uint32_t kGroupBlocksPerStep = 4;

    // A prepared block of 8 divisors, as two registers of 4 in 64-bit lanes: the even-numbered ones
    // in the low halves (the high halves hold their neighbours, which vpmuludq never reads), the
    // odd-numbered ones moved down; the inverses alike; and the lanes that break the test's
    // precondition (even or 1), all ones there.
    struct Divisors {
        __m256i p_even, p_odd, x_even, x_odd, bad;
    };
    struct Candidate {
        __m256i neg_lo, add;
    };

    // montgomery::inverse16 in 16-bit lanes (the high word of each lane computes junk), then the
    // step to 32 bits in 64-bit lanes: vpmullw and vpmuludq cost one micro-op each, vpmulld two.
    static __m256i inverse16(__m256i p) {
        const __m256i two = _mm256_set1_epi16(2);
        __m256i x = _mm256_xor_si256(_mm256_add_epi16(p, _mm256_add_epi16(p, p)), two);
        for (int i = 0; i < 2; ++i) x = _mm256_mullo_epi16(x, _mm256_sub_epi16(two, _mm256_mullo_epi16(p, x)));
        return x;
    }

    static __m256i lift(__m256i p, __m256i x16) {
        return _mm256_mul_epu32(x16, _mm256_sub_epi64(_mm256_set1_epi64x(2), _mm256_mul_epu32(p, x16)));
    }

    static Divisors prepare(__m256i p, __m256i bad) {
        const __m256i x16 = inverse16(p);
        const __m256i p_odd = _mm256_srli_epi64(p, 32);
        return Divisors{p, p_odd, lift(p, x16), lift(p_odd, _mm256_srli_epi64(x16, 32)), bad};
    }

    static Divisors load(const uint32_t* table) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i even = _mm256_cmpeq_epi32(_mm256_and_si256(p, one), _mm256_setzero_si256());
        return prepare(p, _mm256_or_si256(even, _mm256_cmpeq_epi32(p, one)));
    }

    static Divisors wheel(uint32_t base, uint32_t block) {
        const __m256i r = _mm256_load_si256(reinterpret_cast<const __m256i*>(kWheel + block * kLanes));
        return prepare(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base)), r), _mm256_setzero_si256());
    }

    static Candidate broadcast(const montgomery::Candidate& k) {
        return Candidate{_mm256_set1_epi64x(static_cast<long long>(k.neg_lo)),
                         _mm256_set1_epi64x(static_cast<long long>(k.add))};
    }

    // montgomery::divides on 4 lanes, all ones where p divides; t and y * p are whole 64-bit lanes.
    static __m256i divides(__m256i p, __m256i x, const Candidate& k) {
        const __m256i m = _mm256_mul_epu32(k.neg_lo, x);
        const __m256i t = _mm256_add_epi64(k.add, _mm256_srli_epi64(_mm256_mul_epu32(m, p), 32));
        const __m256i y = _mm256_mul_epu32(t, x);
        return _mm256_cmpeq_epi64(_mm256_mul_epu32(y, p), t);
    }

    // All ones in the lanes of either register where p divides (in pairs of 32-bit lanes).
    static __m256i divides(const Divisors& d, const Candidate& k) {
        return _mm256_or_si256(divides(d.p_even, d.x_even, k), divides(d.p_odd, d.x_odd, k));
    }

    // Which lanes hit; the bit order is not the lane order, and callers only test it against 0.
    static uint32_t hits(const Divisors& d, const Candidate& k) {
        const __m256i hit = _mm256_or_si256(divides(d, k), d.bad);
        return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
    }

    // Single mode's step: whether a divisor of table[0, 4 * kLanes) divides or breaks the precondition.
    // The hits of the four blocks are gathered in one register and tested once, and the precondition
    // is checked once for all 32 divisors: every one is odd when their AND is odd in every lane, and
    // none is 1 when their minimum is at least 3.
    static bool meets4(const uint32_t* table, const Candidate& k) {
        __m256i hit = _mm256_setzero_si256();
        __m256i all = _mm256_set1_epi32(-1);
        __m256i low = all;
        for (uint32_t b = 0; b < 4; ++b) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + b * kLanes));
            all = _mm256_and_si256(all, p);
            low = _mm256_min_epu32(low, p);
            hit = _mm256_or_si256(hit, divides(prepare(p, _mm256_setzero_si256()), k));
        }
        const __m256i even = _mm256_cmpeq_epi32(_mm256_and_si256(all, _mm256_set1_epi32(1)), _mm256_setzero_si256());
        const __m256i below3 = _mm256_cmpeq_epi32(_mm256_min_epu32(low, _mm256_set1_epi32(2)), low);
        hit = _mm256_or_si256(hit, _mm256_or_si256(even, below3));
        return _mm256_testz_si256(hit, hit) == 0;
    }

    // Group mode by offsets (group_offsets.hpp): the least candidate b, as a double and in two exact
    // halves.
    struct OffsetBase {
        __m256d whole, high, low;
    };

    static OffsetBase offset_base(uint64_t b) {
        return OffsetBase{_mm256_set1_pd(static_cast<double>(b)),
                          _mm256_set1_pd(static_cast<double>(b >> 32) * 4294967296.0),
                          _mm256_set1_pd(static_cast<double>(b & 0xFFFFFFFFu))};
    }

    // (-b) mod d for 4 divisors d >= 2^16. AVX2 converts only signed 32-bit lanes, so the divisors go
    // in and the results come out with their top bit flipped. The reciprocal is rcpps's 12 bits doubled
    // three times by Newton steps; the bound in group_offsets.hpp allows for what the steps leave.
    static __m128i complements4(__m128i d32, const OffsetBase& b) {
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m256d half = _mm256_set1_pd(2147483648.0);
        const __m256d one = _mm256_set1_pd(1.0);
        const __m256d zero = _mm256_setzero_pd();
        const __m256d d = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(d32, flip)), half);
        __m256d y = _mm256_cvtps_pd(_mm_rcp_ps(_mm256_cvtpd_ps(d)));
        for (int i = 0; i < 3; ++i) y = _mm256_fmadd_pd(y, _mm256_fnmadd_pd(d, y, one), y);
        const __m256d q = _mm256_floor_pd(_mm256_mul_pd(b.whole, y));
        __m256d r = _mm256_add_pd(_mm256_fnmadd_pd(q, d, b.high), b.low);
        r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), d));
        r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, d, _CMP_GE_OQ), d));
        const __m256d c = _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_NEQ_OQ), _mm256_sub_pd(d, r));
        return _mm_xor_si128(_mm256_cvttpd_epi32(_mm256_sub_pd(c, half)), flip);
    }

    static __m256i complements(__m256i d, const OffsetBase& b) {
        return _mm256_set_m128i(complements4(_mm256_extracti128_si256(d, 1), b),
                                complements4(_mm256_castsi256_si128(d), b));
    }

    // The lane operations of the offsets step (block_driver.hpp), on 8 lanes of 32 bits.
    using Lanes = __m256i;
    static Lanes load_lanes(const uint32_t* table) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
    }
    static Lanes splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Lanes wheel_lanes(uint32_t base, uint32_t block) {
        return _mm256_add_epi32(splat(base), _mm256_load_si256(reinterpret_cast<const __m256i*>(kWheel + block * kLanes)));
    }
    static Lanes min_lanes(Lanes a, Lanes b) { return _mm256_min_epu32(a, b); }
    static Lanes xor_lanes(Lanes a, Lanes b) { return _mm256_xor_si256(a, b); }
    static bool any_zero(Lanes v) {
        const __m256i zero = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
        return _mm256_testz_si256(zero, zero) == 0;
    }
    static bool any_at_most(Lanes v, uint32_t bound) {
        const __m256i at_most = _mm256_cmpeq_epi32(_mm256_min_epu32(v, splat(bound)), v);
        return _mm256_testz_si256(at_most, at_most) == 0;
    }

    // Single mode's wide turns (wide_turns.hpp) on 4 doubles per register.
    struct Wide {
        using Doubles = __m256d;
        static constexpr uint32_t kWidth = 4;
        static Doubles splat(double v) { return _mm256_set1_pd(v); }
        static Doubles load(const double* p) { return _mm256_load_pd(p); }
        // As in the AVX-512 walk: one load of the place into a register, not three folded ones.
        static Doubles in_register(Doubles v) {
            __asm__("" : "+v"(v));
            return v;
        }
        static Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
        static Doubles mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
        static Doubles fmadd(Doubles a, Doubles b, Doubles c) { return _mm256_fmadd_pd(a, b, c); }
        static Doubles fnmadd(Doubles a, Doubles b, Doubles c) { return _mm256_fnmadd_pd(a, b, c); }
        static Doubles round(Doubles v) {
            return _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        }
        // The one of a and b nearer 0, without its sign.
        static Doubles least_magnitude(Doubles a, Doubles b) {
            const __m256d sign = _mm256_set1_pd(-0.0);
            return _mm256_min_pd(_mm256_andnot_pd(sign, a), _mm256_andnot_pd(sign, b));
        }
        static bool any_zero(Doubles v) {
            return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_EQ_OQ)) != 0;
        }
    };

    // The odd mode's step: whether a divisor of the turn at `base` divides.
    static bool meets_turn(uint32_t base, const Candidate& k) {
        __m256i hit = _mm256_setzero_si256();
        for (uint32_t b = 0; b < kWheelSize / kLanes; ++b) hit = _mm256_or_si256(hit, divides(wheel(base, b), k));
        return _mm256_testz_si256(hit, hit) == 0;
    }
};

}  // namespace

constinit const Kernels kernels = kernels_of<Ops>("avx2");

}  // namespace vorpane::kernel::avx2
