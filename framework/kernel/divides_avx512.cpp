// divides_avx512.cpp: the divisibility test of montgomery.hpp on 16 divisors per 512-bit register,
// no divide instruction; built with -mavx512f/dq/vl/bw and run only where dispatch.cpp found them.

#include <immintrin.h>

#include "framework/kernel/avx512_steps.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::avx512 {

namespace {

struct Test {
    // A prepared block of 16 divisors, as two registers of 8 in 64-bit lanes: the even-numbered ones
    // in the low halves (the high halves hold their neighbours, which vpmuludq never reads), the
    // odd-numbered ones moved down; the inverses alike; and the lanes that break the test's
    // precondition (even or 1), reported as hits.
    struct Divisors {
        __m512i p_even, p_odd, x_even, x_odd;
        __mmask16 bad;
    };
    struct Candidate {
        __m512i neg_lo, add;
    };

    // montgomery::inverse16 in 16-bit lanes (the high word of each lane computes junk), then the
    // step to 32 bits in 64-bit lanes: vpmullw and vpmuludq cost one micro-op each, vpmulld two.
    static __m512i inverse16(__m512i p) {
        const __m512i two = _mm512_set1_epi16(2);
        __m512i x = _mm512_xor_si512(_mm512_add_epi16(p, _mm512_add_epi16(p, p)), two);
        for (int i = 0; i < 2; ++i) x = _mm512_mullo_epi16(x, _mm512_sub_epi16(two, _mm512_mullo_epi16(p, x)));
        return x;
    }

    static __m512i lift(__m512i p, __m512i x16) {
        return _mm512_mul_epu32(x16, _mm512_sub_epi64(_mm512_set1_epi64(2), _mm512_mul_epu32(p, x16)));
    }

    static Divisors prepare(__m512i p, __mmask16 bad) {
        const __m512i x16 = inverse16(p);
        const __m512i p_odd = _mm512_srli_epi64(p, 32);
        return Divisors{p, p_odd, lift(p, x16), lift(p_odd, _mm512_srli_epi64(x16, 32)), bad};
    }

    static Candidate broadcast(const montgomery::Candidate& k) {
        return Candidate{_mm512_set1_epi64(static_cast<long long>(k.neg_lo)),
                         _mm512_set1_epi64(static_cast<long long>(k.add))};
    }

    // montgomery::divides on 8 lanes, narrowing `miss` to the lanes where p does not divide either;
    // t and y * p are whole 64-bit lanes. A masked compare costs what a plain one does.
    static __mmask8 misses(__mmask8 miss, __m512i p, __m512i x, const Candidate& k) {
        const __m512i m = _mm512_mul_epu32(k.neg_lo, x);
        const __m512i t = _mm512_add_epi64(k.add, _mm512_srli_epi64(_mm512_mul_epu32(m, p), 32));
        const __m512i y = _mm512_mul_epu32(t, x);
        return _mm512_mask_cmpneq_epi64_mask(miss, _mm512_mul_epu32(y, p), t);
    }
};

using Ops = Avx512Steps<Test>;

}  // namespace

constinit const Kernels kernels = kernels_of<Ops>("avx512");

}  // namespace vorpane::kernel::avx512
