// divides_avx2.cpp: the divisibility test of montgomery.hpp on 8 divisors per 256-bit register, no
// divide instruction; built with -mavx2 and run only where dispatch.cpp found AVX2.
#include <immintrin.h>

#include "framework/kernel/block_driver.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::avx2 {

namespace {

struct Ops {
    static constexpr uint32_t kLanes = 8;

    // A prepared block: the divisors, their odd lanes moved down for the even/odd multiplies, their
    // inverses, and the lanes that break the test's precondition (even or 1), all ones there.
    struct Divisors {
        __m256i p, p_odd, x, bad;
    };
    // AVX2 compares only signed, so carry_below is kept with its sign bit flipped.
    struct Candidate {
        __m256i neg_lo, add, carry_below_signed;
    };

    static __m256i inverse(__m256i p) {
        const __m256i two = _mm256_set1_epi32(2);
        __m256i x = _mm256_xor_si256(_mm256_add_epi32(p, _mm256_add_epi32(p, p)), two);
        for (int i = 0; i < 3; ++i) x = _mm256_mullo_epi32(x, _mm256_sub_epi32(two, _mm256_mullo_epi32(p, x)));
        return x;
    }

    static Divisors prepare(__m256i p, __m256i bad) {
        return Divisors{p, _mm256_srli_epi64(p, 32), inverse(p), bad};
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
        return Candidate{_mm256_set1_epi32(static_cast<int>(k.neg_lo)), _mm256_set1_epi32(static_cast<int>(k.add)),
                         _mm256_set1_epi32(static_cast<int>(k.carry_below ^ 0x80000000u))};
    }

    // High halves of the 32x32-bit products a*b: even and odd lanes multiply separately.
    static __m256i mulhi(__m256i a, const Divisors& d) {
        const __m256i even = _mm256_mul_epu32(a, d.p);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), d.p_odd);
        return _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
    }

    static uint32_t hits(const Divisors& d, const Candidate& k) {
        const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        const __m256i m = _mm256_mullo_epi32(k.neg_lo, d.x);
        const __m256i t = _mm256_add_epi32(k.add, mulhi(m, d));
        // All ones where the addition carried, that is where t >> 32 is 1.
        const __m256i carry = _mm256_cmpgt_epi32(k.carry_below_signed, _mm256_xor_si256(t, sign));
        const __m256i y = _mm256_mullo_epi32(t, d.x);
        // mulhi(y, p) == carry (0 or 1) exactly when mulhi(y, p) + (0 or -1) == 0.
        const __m256i hit = _mm256_cmpeq_epi32(_mm256_add_epi32(mulhi(y, d), carry), _mm256_setzero_si256());
        return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(hit, d.bad))));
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
