// fletcher4_avx2.cpp: 8 entries a register. The digest runs in 8 lanes, lane v taking the entries v,
// v + 8, ...: the sums of each 64-bit lane over the whole pair of entries it holds (lo + 2^32 hi), and
// over its high entry alone; every sum is linear in the entries, so the low entry's sums are the
// pair's less 2^32 times the high one's, which saves masking the low entries out. The check compares
// each register with its entries one back; AVX2 has only signed compares, so both sides have their top
// bit flipped. With the digest those come from a load one entry back: built from the registers
// (vpermd and a blend), they would need more than the 16 registers and cost half the speed. The check
// alone has registers to spare and builds them, a quarter faster in L2.
#include <immintrin.h>

#include "tables/fletcher4.hpp"
#include "tables/fletcher4_lanes.hpp"

namespace vorpane::tables {

namespace {

constexpr size_t kStretch = 1024;  // entries between looks at the check
constexpr size_t kStep = 16;       // two registers a step

struct Sums {
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256(), c = _mm256_setzero_si256(),
            d = _mm256_setzero_si256();

    void add(__m256i w) {
        a = _mm256_add_epi64(a, w);
        b = _mm256_add_epi64(b, a);
        c = _mm256_add_epi64(c, b);
        d = _mm256_add_epi64(d, c);
    }
};

inline __m256i load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Beyond the caches the chains of sums hold up the loads behind them; asking 2 KiB ahead keeps the
// memory busy (15 to 23 GB/s here). The address is only a hint, so it may lie past the entries.
inline void prefetch(const uint32_t* p) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 2048), _MM_HINT_T0);
}

template <bool kDigest>
struct Walk {
    const __m256i sign = _mm256_set1_epi32(INT32_MIN);
    __m256i good = _mm256_set1_epi32(-1);  // bit 0 of a lane stays set while its entries rise and are odd
    Sums pairs, highs;

    void step(__m256i x, __m256i before) {
        const __m256i rises = _mm256_cmpgt_epi32(_mm256_xor_si256(x, sign), _mm256_xor_si256(before, sign));
        good = _mm256_and_si256(good, _mm256_and_si256(rises, x));
        if constexpr (kDigest) {
            pairs.add(x);
            highs.add(_mm256_srli_epi64(x, 32));
        }
    }

    bool all_good() const { return _mm256_testc_si256(good, _mm256_set1_epi32(1)) != 0; }

    Fletcher4 joined() const {
        alignas(32) uint64_t pair[4][4], high[4][4];
        const __m256i* p[4] = {&pairs.a, &pairs.b, &pairs.c, &pairs.d};
        const __m256i* h[4] = {&highs.a, &highs.b, &highs.c, &highs.d};
        for (int s = 0; s < 4; ++s) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(pair[s]), *p[s]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(high[s]), *h[s]);
        }
        uint64_t lane[4][8];
        for (int s = 0; s < 4; ++s) {
            for (int j = 0; j < 4; ++j) {
                lane[s][2 * j] = pair[s][j] - (high[s][j] << 32);
                lane[s][2 * j + 1] = high[s][j];
            }
        }
        return fletcher4_lanes::join_lanes<8>(lane[0], lane[1], lane[2], lane[3]);
    }
};

// Walks the entries a whole step at a time; the rest, fewer than a step, go to the portable variant.
// `state` is null for the check alone.
template <bool kDigest>
size_t walk(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4* state) {
    const size_t bulk = count - count % kStep;
    Walk<kDigest> w;
    size_t i = 0;
    // A register turned up one lane puts its top entry in lane 0, the next register's entry before.
    const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    __m256i rotated_last = _mm256_set1_epi32(static_cast<int>(previous));
    return fletcher4_lanes::walk_stretches<kDigest>(
        entries, count, bulk, kStretch, previous, state, w, [&](size_t start, size_t end) {
            if (kDigest && start == 0) {
                // The first register's entry before comes from `previous`, not from memory.
                const __m256i x = load(entries);
                w.step(x, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, rotate), rotated_last, 1));
                w.step(load(entries + 8), load(entries + 7));
                i = kStep;
            }
            for (; i < end; i += kStep) {
                prefetch(entries + i);
                if constexpr (kDigest) {
                    w.step(load(entries + i), load(entries + i - 1));
                    w.step(load(entries + i + 8), load(entries + i + 7));
                } else {
                    const __m256i x0 = load(entries + i), x1 = load(entries + i + 8);
                    const __m256i r0 = _mm256_permutevar8x32_epi32(x0, rotate);
                    const __m256i r1 = _mm256_permutevar8x32_epi32(x1, rotate);
                    w.step(x0, _mm256_blend_epi32(r0, rotated_last, 1));
                    w.step(x1, _mm256_blend_epi32(r1, r0, 1));
                    rotated_last = r1;
                }
            }
        });
}

}  // namespace

size_t scan_entries_avx2(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state) {
    return walk<true>(entries, count, previous, &state);
}

size_t first_disordered_avx2(const uint32_t* entries, size_t count, uint32_t previous) {
    return walk<false>(entries, count, previous, nullptr);
}

}  // namespace vorpane::tables
