// divides32_avx512.cpp: the packed walk of packed_sieve.hpp on 16 candidates per register, and the
// survivors' remaining blocks 16 divisors at a time, four blocks per branch, so a prime costs one
// branch per 64.
#include <immintrin.h>

#include "tables/divides32.hpp"
#include "tables/packed_sieve.hpp"

namespace vorpane::tables {

namespace {

// Supplies PackedSieve<Ops> with sixteen-lane AVX-512 operations, keeping hits as 16-bit masks
// from unsigned compares. block_hits tests a vector against one block of 16 divisors with aligned
// loads, so each block begins on a 64-byte boundary of the arrays. misses tests divisor by
// divisor, pack and store compress the chosen lanes into memory, and divided_later ORs the
// remaining blocks in groups of four.
inline __mmask16 block_hits(__m512i n, const Divisors32& d, uint32_t block) {
    const __m512i inverse = _mm512_load_si512(d.inverse + block * kDivisorBlock);
    const __m512i limit = _mm512_load_si512(d.limit + block * kDivisorBlock);
    return _mm512_cmple_epu32_mask(_mm512_mullo_epi32(n, inverse), limit);
}

struct Ops {
    static constexpr uint32_t kLanes = 16;
    using Vec = __m512i;

    static Vec candidates(uint32_t base) {
        // Odd candidates 2 apart: base through base + 30.
        const __m512i steps = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(base)), steps);
    }

    static Vec numbers(uint32_t i) {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(i)), lanes);
    }

    static Vec load(const uint32_t* p) { return _mm512_loadu_si512(p); }

    // One broadcast divisor per step, no branch.
    static uint32_t misses(Vec n, const Divisors32& d, uint32_t from, uint32_t to) {
        __mmask16 hits = 0;
        for (uint32_t j = from; j < to; ++j) {
            const __m512i product = _mm512_mullo_epi32(n, _mm512_set1_epi32(static_cast<int>(d.inverse[j])));
            const __m512i limit = _mm512_set1_epi32(static_cast<int>(d.limit[j]));
            hits = static_cast<__mmask16>(hits | _mm512_cmple_epu32_mask(product, limit));
        }
        // Inverting the mask leaves exactly the lanes that no divisor in [from, to) divided.
        return static_cast<__mmask16>(~hits);
    }

    static void pack(uint32_t* dst, Vec v, uint32_t bits) {
        // Compress-store writes only the lanes set in bits, one after another, and nothing past
        // them.
        _mm512_mask_compressstoreu_epi32(dst, static_cast<__mmask16>(bits), v);
    }

    static void store(uint32_t* dst, Vec v, uint32_t bits) { pack(dst, v, bits); }

    // Whether a divisor in blocks [from, blocks) divides `value`.
    static bool divided_later(uint32_t value, const Divisors32& d, uint32_t from, uint32_t blocks) {
        const __m512i n = _mm512_set1_epi32(static_cast<int>(value));
        uint32_t b = from;
        // For example, with blocks = 11 from 0, this loop runs blocks 0–3 and 4–7, and the loop
        // below tries 8, 9 and 10 one at a time.
        for (; b + 4 <= blocks; b += 4) {
            const __mmask16 low = block_hits(n, d, b) | block_hits(n, d, b + 1);
            if ((low | block_hits(n, d, b + 2) | block_hits(n, d, b + 3)) != 0) return true;
        }
        for (; b < blocks; ++b) {
            if (block_hits(n, d, b) != 0) return true;
        }
        return false;
    }
};

}  // namespace

uint32_t sieve32_avx512(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                        uint32_t capacity, uint32_t* consumed) {
    PackedSieve<Ops> sieve(d, blocks, out, capacity);
    return sieve.run(first, count, consumed);
}

}  // namespace vorpane::tables
