// divides_avx2.cpp: the divisibility test of montgomery.hpp on 8 divisors per 256-bit register, no
// divide instruction; built with -mavx2 and run only where dispatch.cpp found AVX2.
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

    // The odd mode's step: whether a divisor of the turn at `base` divides.
    static bool meets_turn(uint32_t base, const Candidate& k) {
        __m256i hit = _mm256_setzero_si256();
        for (uint32_t b = 0; b < kWheelSize / kLanes; ++b) hit = _mm256_or_si256(hit, divides(wheel(base, b), k));
        return _mm256_testz_si256(hit, hit) == 0;
    }
};

}  // namespace

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    return first_divisor_blocks<Ops>(c, table, from, to);
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    return divide_group_blocks<Ops>(slots, count, table, from, to);
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    return first_odd_divisor_turns<Ops>(c, from, to);
}

uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    return divide_group_odd_turns<Ops>(slots, count, from, to);
}

}  // namespace vorpane::kernel::avx2
