// divides_avx512.cpp: the divisibility test of montgomery.hpp on 16 divisors per 512-bit register,
// no divide instruction; built with -mavx512f/dq/vl/bw and run only where dispatch.cpp found them.
// GCC 12 reports its own _mm512_undefined_epi32() inside the intrinsics as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "framework/kernel/block_driver.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::avx512 {

namespace {

struct Ops {
    static constexpr uint32_t kLanes = 16;

    // A prepared block: the divisors, their odd lanes moved down for the even/odd multiplies, their
    // inverses, and the lanes that break the test's precondition (even or 1), reported as hits.
    struct Divisors {
        __m512i p, p_odd, x;
        __mmask16 bad;
    };
    struct Candidate {
        __m512i neg_lo, add, carry_below;
    };

    static __m512i inverse(__m512i p) {
        // Same steps as montgomery::inverse32 written as p x = 1 - y, x *= 1 + y, y *= y: the squarings
        // run beside the updates, so the chain is 4 multiplies deep instead of 6.
        const __m512i one = _mm512_set1_epi32(1);
        __m512i x = _mm512_xor_si512(_mm512_add_epi32(p, _mm512_add_epi32(p, p)), _mm512_set1_epi32(2));
        __m512i y = _mm512_sub_epi32(one, _mm512_mullo_epi32(p, x));
        for (int i = 0; i < 2; ++i) {
            x = _mm512_mullo_epi32(x, _mm512_add_epi32(one, y));
            y = _mm512_mullo_epi32(y, y);
        }
        return _mm512_mullo_epi32(x, _mm512_add_epi32(one, y));
    }

    static Divisors prepare(__m512i p, __mmask16 bad) {
        return Divisors{p, _mm512_srli_epi64(p, 32), inverse(p), bad};
    }

    static Divisors load(const uint32_t* table) {
        const __m512i p = _mm512_loadu_si512(table);
        const __m512i one = _mm512_set1_epi32(1);
        return prepare(p, _mm512_testn_epi32_mask(p, one) | _mm512_cmpeq_epi32_mask(p, one));
    }

    static Divisors wheel(uint32_t base, uint32_t block) {
        const __m512i r = _mm512_load_si512(kWheel + block * kLanes);
        return prepare(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(base)), r), 0);
    }

    static Candidate broadcast(const montgomery::Candidate& k) {
        return Candidate{_mm512_set1_epi32(static_cast<int>(k.neg_lo)), _mm512_set1_epi32(static_cast<int>(k.add)),
                         _mm512_set1_epi32(static_cast<int>(k.carry_below))};
    }

    // High halves of the 32x32-bit products a*b, lane by lane: even lanes and odd lanes multiply
    // separately, one permute joins the high words.
    static __m512i mulhi(__m512i a, const Divisors& d) {
        const __m512i even = _mm512_mul_epu32(a, d.p);
        const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), d.p_odd);
        const __m512i join = _mm512_set_epi32(31, 15, 29, 13, 27, 11, 25, 9, 23, 7, 21, 5, 19, 3, 17, 1);
        return _mm512_permutex2var_epi32(even, join, odd);
    }

    static uint32_t hits(const Divisors& d, const Candidate& k) {
        const __m512i m = _mm512_mullo_epi32(k.neg_lo, d.x);
        const __m512i t = _mm512_add_epi32(k.add, mulhi(m, d));
        const __mmask16 carry = _mm512_cmplt_epu32_mask(t, k.carry_below);
        const __m512i y = _mm512_mullo_epi32(t, d.x);
        const __m512i want = _mm512_maskz_mov_epi32(carry, _mm512_set1_epi32(1));
        return static_cast<uint32_t>(_mm512_cmpeq_epi32_mask(mulhi(y, d), want) | d.bad);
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

}  // namespace vorpane::kernel::avx512
