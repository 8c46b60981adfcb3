// fletcher4_portable.cpp: the join of two states, and the variant in plain C++ that the vector ones
// are held to. Each stretch of 1024 entries is checked, then digested in four lanes, in loops of their
// own: the compiler turns loops that plain into vector code on any target, where the serial chain of
// sums would take one entry per cycle at best. Apart, the two checks vectorize; fused, they do not.
#include <algorithm>

#include "tables/fletcher4.hpp"
#include "tables/fletcher4_lanes.hpp"

namespace vorpane::tables {

namespace {

__extension__ typedef unsigned __int128 u128;

using fletcher4_lanes::kLastEntry;

// Entries between looks at the check: a first bad entry is found without digesting much past it, and
// a stretch read twice is still in L1 the second time.
constexpr size_t kStretch = 1024;
constexpr size_t kLanes = 4;

// T2(n) and T3(n) modulo 2^64 for every 64-bit n: the factors divisible by 2 and 3 are divided first,
// so the product of the rest is exact.
uint64_t t2_mod(uint64_t n) { return static_cast<uint64_t>(u128{n} * (u128{n} + 1) / 2); }

uint64_t t3_mod(uint64_t n) {
    u128 f[3] = {n, u128{n} + 1, u128{n} + 2};
    f[(3 - n % 3) % 3] /= 3;
    f[n % 2] /= 2;
    return static_cast<uint64_t>(f[0]) * static_cast<uint64_t>(f[1]) * static_cast<uint64_t>(f[2]);
}

bool good_entry(uint32_t e, uint32_t before) { return e > before && e % 2 == 1 && e <= kLastEntry; }

size_t first_bad(const uint32_t* entries, size_t count, uint32_t previous) {
    for (size_t i = 0; i < count; ++i) {
        if (!good_entry(entries[i], previous)) return i;
        previous = entries[i];
    }
    return count;
}

// Odd, rising strictly from `previous`, and the last (hence every one) within the bound; count > 0.
bool stretch_good(const uint32_t* entries, size_t count, uint32_t previous) {
    uint32_t falls = entries[0] <= previous;
    for (size_t i = 1; i < count; ++i) falls |= entries[i] <= entries[i - 1];
    uint32_t all = ~0u;
    for (size_t i = 0; i < count; ++i) all &= entries[i];
    return falls == 0 && (all & 1) != 0 && entries[count - 1] <= kLastEntry;
}

}  // namespace

Fletcher4 concatenate(const Fletcher4& front, const Fletcher4& back, uint64_t back_words) {
    const uint64_t n = back_words;
    const uint64_t n2 = t2_mod(n);
    const uint64_t n3 = t3_mod(n);
    return {front.a + back.a, front.b + n * front.a + back.b, front.c + n * front.b + n2 * front.a + back.c,
            front.d + n * front.c + n2 * front.b + n3 * front.a + back.d};
}

size_t first_disordered_portable(const uint32_t* entries, size_t count, uint32_t previous) {
    for (size_t start = 0; start < count; start += kStretch) {
        const size_t n = std::min(kStretch, count - start);
        if (!stretch_good(entries + start, n, previous)) return start + first_bad(entries + start, n, previous);
        previous = entries[start + n - 1];
    }
    return count;
}

size_t scan_entries_portable(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state) {
    uint64_t a[kLanes] = {}, b[kLanes] = {}, c[kLanes] = {}, d[kLanes] = {};
    const size_t bulk = count - count % kLanes;
    uint32_t before = previous;
    for (size_t start = 0; start < bulk; start += kStretch) {
        const size_t n = std::min(kStretch, bulk - start);
        const uint32_t* e = entries + start;
        if (!stretch_good(e, n, before)) return start + first_bad(e, n, before);
        for (size_t i = 0; i < n; i += kLanes) {
            for (size_t v = 0; v < kLanes; ++v) {
                a[v] += e[i + v];
                b[v] += a[v];
                c[v] += b[v];
                d[v] += c[v];
            }
        }
        before = e[n - 1];
    }
    Fletcher4 s = concatenate(state, fletcher4_lanes::join_lanes<kLanes>(a, b, c, d), bulk);
    for (size_t i = bulk; i < count; ++i) {
        const uint32_t w = entries[i];
        if (!good_entry(w, before)) return i;
        s.a += w;
        s.b += s.a;
        s.c += s.b;
        s.d += s.c;
        before = w;
    }
    state = s;
    previous = before;
    return count;
}

}  // namespace vorpane::tables

namespace vorpane::tables::fletcher4_lanes {

size_t finish_walk(const uint32_t* entries, size_t count, size_t bulk, uint32_t before, uint32_t& previous,
                   Fletcher4* state, const Fletcher4& bulk_state) {
    if (state == nullptr) return bulk + first_disordered_portable(entries + bulk, count - bulk, before);
    Fletcher4 s = concatenate(*state, bulk_state, bulk);
    const size_t rest = scan_entries_portable(entries + bulk, count - bulk, before, s);
    if (rest < count - bulk) return bulk + rest;
    *state = s;
    previous = before;
    return count;
}

}  // namespace vorpane::tables::fletcher4_lanes
