// fletcher4_lanes.hpp: what the variants of fletcher4.hpp share: the entry bound, and the join of
// lane-parallel sums into the serial ones.
//
// With L lanes, lane v digests the words v, v + L, v + 2L, ... of a stretch of m L words. The word
// v + kL weighs s = m - k in its lane's b and L s - v in the serial b; in c it weighs T2 of those, in
// d T3 (T2(n) = n(n+1)/2, T3(n) = n(n+1)(n+2)/6). T2(Ls - v) and T3(Ls - v) are polynomials in s that
// are integers at every integer s, so in the basis T3(s), T2(s), s, 1 their coefficients are integers
// (the basis is triangular with ones on the diagonal), and the serial sums are integer combinations of
// the lanes' sums, exact modulo 2^64. Dividing by 6 modulo 2^64 instead would not work: 6 is even.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/small_primes.hpp"
#include "tables/fletcher4.hpp"

namespace vorpane::tables::fletcher4_lanes {

// The largest entry either table file may hold.
inline constexpr uint32_t kLastEntry = kLargestPrime32;

constexpr int64_t t2(int64_t n) {
    return n * (n + 1) / 2;
}
constexpr int64_t t3(int64_t n) {
    return n * (n + 1) * (n + 2) / 6;
}

// c += c2 c_v + c1 b_v + c0 a_v and d += d3 d_v + d2 c_v + d1 b_v + d0 a_v over the lanes v (b is
// L b_v - v a_v). Read off the values at s = 0, -1, -2, 1, where the basis is 0 or 1 but for s itself.
struct LaneWeights {
    int64_t c2, c1, c0, d3, d2, d1, d0;
};

constexpr LaneWeights lane_weights(int64_t lanes, int64_t v) {
    auto p = [&](int64_t s) { return t2(lanes * s - v); };
    auto q = [&](int64_t s) { return t3(lanes * s - v); };
    LaneWeights w{};
    w.c0 = p(0);
    w.c1 = w.c0 - p(-1);
    w.c2 = p(1) - w.c1 - w.c0;
    w.d0 = q(0);
    w.d1 = w.d0 - q(-1);
    w.d2 = q(-2) + 2 * w.d1 - w.d0;
    w.d3 = q(1) - w.d2 - w.d1 - w.d0;
    return w;
}

template <size_t L>
constexpr std::array<LaneWeights, L> all_lane_weights() {
    std::array<LaneWeights, L> all{};
    for (size_t v = 0; v < L; ++v) all[v] = lane_weights(L, static_cast<int64_t>(v));
    return all;
}

// The weights reproduce T2 and T3 beyond the points they were read from.
constexpr bool weights_hold(int64_t lanes) {
    for (int64_t v = 0; v < lanes; ++v) {
        const LaneWeights w = lane_weights(lanes, v);
        for (int64_t s = -4; s <= 9; ++s) {
            if (t2(lanes * s - v) != w.c2 * t2(s) + w.c1 * s + w.c0) return false;
            if (t3(lanes * s - v) != w.d3 * t3(s) + w.d2 * t2(s) + w.d1 * s + w.d0) return false;
        }
    }
    return true;
}
static_assert(weights_hold(1) && weights_hold(4) && weights_hold(8) && weights_hold(16));

// The serial state of a stretch from zero, from the sums of its L lanes (lane v at index v).
template <size_t L>
Fletcher4 join_lanes(const uint64_t* a, const uint64_t* b, const uint64_t* c, const uint64_t* d) {
    static constexpr std::array<LaneWeights, L> kWeights = all_lane_weights<L>();
    auto u = [](int64_t x) { return static_cast<uint64_t>(x); };
    Fletcher4 s;
    for (size_t v = 0; v < L; ++v) {
        const LaneWeights& w = kWeights[v];
        s.a += a[v];
        s.b += L * b[v] - v * a[v];
        s.c += u(w.c2) * c[v] + u(w.c1) * b[v] + u(w.c0) * a[v];
        s.d += u(w.d3) * d[v] + u(w.d2) * c[v] + u(w.d1) * b[v] + u(w.d0) * a[v];
    }
    return s;
}

// The end of a vector walk that proved entries[0, bulk) good with `before` its last entry and
// `bulk_state` their digest from zero: the rest by the portable code, then `state` (null: the check
// alone) and `previous` moved past everything. The first bad entry's index, or `count`. Defined in
// the portable file, so no vector instruction of a variant's flags reaches it.
size_t finish_walk(const uint32_t* entries, size_t count, size_t bulk, uint32_t before, uint32_t& previous,
                   Fletcher4* state, const Fletcher4& bulk_state);

// The walk of a vector variant over entries[0, bulk): `run(start, end)` takes a stretch into the
// variant's walk `w`, which then tells whether all of it so far is good; at the first bad stretch
// the portable code finds the entry, otherwise finish_walk takes the rest. Instantiated in each
// variant's own file, so `run` is compiled with that file's flags.
template <bool kDigest, typename VectorWalk, typename RunStretch>
size_t walk_stretches(const uint32_t* entries, size_t count, size_t bulk, size_t stretch, uint32_t& previous,
                      Fletcher4* state, VectorWalk& w, RunStretch run) {
    uint32_t before = previous;
    for (size_t start = 0; start < bulk; start += stretch) {
        const size_t end = std::min(start + stretch, bulk);
        run(start, end);
        if (!w.all_good() || entries[end - 1] > kLastEntry) {
            return start + first_disordered_portable(entries + start, end - start, before);
        }
        before = entries[end - 1];
    }
    if constexpr (kDigest) {
        return finish_walk(entries, count, bulk, before, previous, state, w.joined());
    } else {
        return finish_walk(entries, count, bulk, before, previous, nullptr, Fletcher4{});
    }
}

}  // namespace vorpane::tables::fletcher4_lanes
