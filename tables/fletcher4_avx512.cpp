// fletcher4_avx512.cpp: the walk of fletcher4_avx2.cpp on 16 entries a register (16 lanes of sums),
// with unsigned compares into masks, each register's with a mask of its own so that no compare waits
// for the one before; the odd test of two registers is one three-way AND. The entries one back come
// from the registers already loaded (valignd), not from a load one entry back: that load would straddle
// two cache lines every time, which cost a quarter of the speed in L2 and half beyond it. Built with
// -mavx512f alone.

// GCC 12 reports its own _mm512_undefined_epi32() inside the intrinsics as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "tables/fletcher4.hpp"
#include "tables/fletcher4_lanes.hpp"

namespace vorpane::tables {

namespace {

constexpr size_t kStretch = 1024;  // entries between looks at the check
constexpr size_t kStep = 32;       // two registers a step

struct Sums {
    __m512i a = _mm512_setzero_si512(), b = _mm512_setzero_si512(), c = _mm512_setzero_si512(),
            d = _mm512_setzero_si512();

    void add(__m512i w) {
        a = _mm512_add_epi64(a, w);
        b = _mm512_add_epi64(b, a);
        c = _mm512_add_epi64(c, b);
        d = _mm512_add_epi64(d, c);
    }
};

inline __m512i load(const uint32_t* p) { return _mm512_loadu_si512(p); }

// Beyond the caches the chains of sums hold up the loads behind them; asking 2 KiB ahead keeps the
// memory busy (12 to 33 GB/s here). The address is only a hint, so it may lie past the entries.
inline void prefetch(const uint32_t* p) {
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(p) + 2048;
    _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(ahead + 64), _MM_HINT_T0);
}

template <bool kDigest>
struct Walk {
    __mmask16 rise0 = 0xFFFF, rise1 = 0xFFFF;
    __m512i all = _mm512_set1_epi32(-1);  // the AND of every entry: bit 0 stays set while they are odd
    Sums pairs, highs;

    void step(__m512i x0, __m512i before0, __m512i x1, __m512i before1) {
        rise0 = _mm512_mask_cmpgt_epu32_mask(rise0, x0, before0);
        rise1 = _mm512_mask_cmpgt_epu32_mask(rise1, x1, before1);
        all = _mm512_ternarylogic_epi32(all, x0, x1, 0x80);
        if constexpr (kDigest) {
            pairs.add(x0);
            highs.add(_mm512_srli_epi64(x0, 32));
            pairs.add(x1);
            highs.add(_mm512_srli_epi64(x1, 32));
        }
    }

    bool all_good() const {
        return (rise0 & rise1) == 0xFFFF && _mm512_test_epi32_mask(all, _mm512_set1_epi32(1)) == 0xFFFF;
    }

    Fletcher4 joined() const {
        alignas(64) uint64_t pair[4][8], high[4][8];
        const __m512i* p[4] = {&pairs.a, &pairs.b, &pairs.c, &pairs.d};
        const __m512i* h[4] = {&highs.a, &highs.b, &highs.c, &highs.d};
        for (int s = 0; s < 4; ++s) {
            _mm512_store_si512(pair[s], *p[s]);
            _mm512_store_si512(high[s], *h[s]);
        }
        uint64_t lane[4][16];
        for (int s = 0; s < 4; ++s) {
            for (int j = 0; j < 8; ++j) {
                lane[s][2 * j] = pair[s][j] - (high[s][j] << 32);
                lane[s][2 * j + 1] = high[s][j];
            }
        }
        return fletcher4_lanes::join_lanes<16>(lane[0], lane[1], lane[2], lane[3]);
    }
};

template <bool kDigest>
size_t walk(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4* state) {
    const size_t bulk = count - count % kStep;
    Walk<kDigest> w;
    size_t i = 0;
    __m512i last = _mm512_set1_epi32(static_cast<int>(previous));  // its top lane is the entry before
    return fletcher4_lanes::walk_stretches<kDigest>(
        entries, count, bulk, kStretch, previous, state, w, [&](size_t, size_t end) {
            for (; i < end; i += kStep) {
                prefetch(entries + i);
                const __m512i x0 = load(entries + i);
                const __m512i x1 = load(entries + i + 16);
                w.step(x0, _mm512_alignr_epi32(x0, last, 15), x1, _mm512_alignr_epi32(x1, x0, 15));
                last = x1;
            }
        });
}

}  // namespace

size_t scan_entries_avx512(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state) {
    return walk<true>(entries, count, previous, &state);
}

size_t first_disordered_avx512(const uint32_t* entries, size_t count, uint32_t previous) {
    return walk<false>(entries, count, previous, nullptr);
}

}  // namespace vorpane::tables
