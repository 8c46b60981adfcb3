// check_survivors_avx512.cpp: 16 candidates a step: the numbers of all 16 lanes compressed to those
// whose bit is clear, and compared in the register with as many entries, loaded under a mask so that
// nothing is read past the last entry. Nothing is stored: on some CPUs a 64-byte store that straddles
// cache lines costs more than the rest of the step.
#include <immintrin.h>

#include "tables/check_survivors.hpp"

namespace vorpane::tables {

bool survivors_match_avx512(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                            uint32_t n, uint32_t*) {
    const __m512i stride = _mm512_set1_epi32(32);
    __m512i numbers =
        _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(base)),
                         _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
    uint32_t matched = 0;
    __mmask16 wrong = 0;
    for (uint32_t w = 0; w < words; ++w) {
        const uint64_t survivors = ~bits[w];
        for (uint32_t quarter = 0; quarter < 64; quarter += 16) {
            const auto lanes = static_cast<__mmask16>(survivors >> quarter);
            const auto count = static_cast<uint32_t>(_mm_popcnt_u32(lanes));
            if (count > n - matched) return false;
            const auto used = static_cast<__mmask16>((1u << count) - 1);
            const __m512i listed = _mm512_maskz_loadu_epi32(used, entries + matched);
            wrong = static_cast<__mmask16>(
                wrong |
                _mm512_mask_cmpneq_epi32_mask(used, _mm512_maskz_compress_epi32(lanes, numbers), listed));
            matched += count;
            numbers = _mm512_add_epi32(numbers, stride);
        }
    }
    return wrong == 0 && matched == n;
}

}  // namespace vorpane::tables
