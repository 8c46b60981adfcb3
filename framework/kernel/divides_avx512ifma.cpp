// divides_avx512ifma.cpp: the divisibility test of montgomery.hpp on 16 divisors per 512-bit register
// with the 52-bit multiply-adds of AVX512-IFMA, which fold an addition or a shift into a multiply:
// each doubling of the inverse's right bits is one multiply-add (beside a squaring), and t is one
// high-half multiply-add. Built with -mavx512f/dq/vl/bw/ifma and run only where dispatch.cpp found them.

#include <immintrin.h>

#include "framework/kernel/avx512_steps.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel::avx512ifma {

namespace {

struct Test {
    // A prepared block of 16 divisors, as two registers of 8 in 64-bit lanes (even-numbered divisors,
    // odd-numbered ones), each divisor zero-extended, since the high-half multiply-add reads 52 bits;
    // the inverses, right in their low 32 bits only; and the lanes that break the test's precondition
    // (even or 1), reported as hits.
    struct Divisors {
        __m512i p_even, p_odd, x_even, x_odd;
        __mmask16 bad;
    };
    // neg_lo is kept shifted up by 20 bits: the low 52 bits of neg_lo * 2^20 * x are then m * 2^20,
    // whatever x holds above its low 32 bits, and the high 52 bits of m * 2^20 * p are m * p >> 32.
    struct Candidate {
        __m512i neg_lo20, add;
    };

    // The inverse from the seed s = (3p) ^ 2 with y = 1 - p s (a multiple of 2^5): x = s (1 + y)
    // (1 + y^2) (1 + y^4), each factor one multiply-add x + x y^k. Only the low 32 bits of the
    // inputs matter, and only those of the result are right.
    static __m512i inverse(__m512i neg_p, __m512i s) {
        __m512i y = _mm512_madd52lo_epu64(_mm512_set1_epi64(1), neg_p, s);
        __m512i x = _mm512_madd52lo_epu64(s, s, y);
        for (int i = 0; i < 2; ++i) {
            y = _mm512_mul_epu32(y, y);
            x = _mm512_madd52lo_epu64(x, x, y);
        }
        return x;
    }

    static Divisors prepare(__m512i p, __mmask16 bad) {
        const __m512i s = _mm512_xor_si512(_mm512_add_epi32(p, _mm512_add_epi32(p, p)), _mm512_set1_epi32(2));
        const __m512i neg_p = _mm512_sub_epi32(_mm512_setzero_si512(), p);
        return Divisors{_mm512_and_si512(p, _mm512_set1_epi64(0xFFFFFFFF)), _mm512_srli_epi64(p, 32),
                        inverse(neg_p, s), inverse(_mm512_srli_epi64(neg_p, 32), _mm512_srli_epi64(s, 32)), bad};
    }

    static Candidate broadcast(const montgomery::Candidate& k) {
        return Candidate{_mm512_set1_epi64(static_cast<long long>(uint64_t{k.neg_lo} << 20)),
                         _mm512_set1_epi64(static_cast<long long>(k.add))};
    }

    // montgomery::divides on 8 lanes, narrowing `miss` to the lanes where p does not divide either;
    // t and y * p are whole 64-bit lanes. A masked compare costs what a plain one does.
    static __mmask8 misses(__mmask8 miss, __m512i p, __m512i x, const Candidate& k) {
        const __m512i m20 = _mm512_madd52lo_epu64(_mm512_setzero_si512(), k.neg_lo20, x);
        const __m512i t = _mm512_madd52hi_epu64(k.add, m20, p);
        const __m512i y = _mm512_mul_epu32(t, x);
        return _mm512_mask_cmpneq_epi64_mask(miss, _mm512_mul_epu32(y, p), t);
    }
};

using Ops = Avx512Steps<Test>;

}  // namespace

constinit const Kernels kernels = kernels_of<Ops>("avx512ifma");

}  // namespace vorpane::kernel::avx512ifma
