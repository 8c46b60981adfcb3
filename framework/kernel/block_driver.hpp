// block_driver.hpp: the walk over divisor blocks shared by the vector variants. A variant supplies
// `Ops` (how one block of lanes meets one candidate, and how the four blocks of a single-mode step or
// the blocks of one odd turn meet it at once, how a group-mode step meets a group by offsets, and its
// lanes of doubles for single mode's wide odd turns, wide_turns.hpp); the walk keeps the cheap case
// cheap (no lane divides) and hands every block in which some lane divides to the reference, which
// then decides it in reference order, so first divisors and the slot order after compaction are
// exactly the reference's.
//
// Included only by the vector files, each under its own -m flags: everything here has internal
// linkage and no standard-library template is used, so no AVX-512 copy of anything leaks to the linker.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/kernel/group_offsets.hpp"
#include "framework/kernel/montgomery.hpp"
#include "framework/kernel/portable.hpp"
#include "framework/kernel/variants.hpp"
#include "framework/kernel/wide_turns.hpp"

namespace vorpane::kernel {
namespace {

// Below 2^32 "properly divides" also needs d < c; those rare candidates go to the reference whole.
constexpr uint64_t kSmallCandidate = 0xFFFFFFFFull;

// Odd divisors come in turns of 210: a turn at base w (a multiple of 210) holds the 48 divisors w + r
// with r odd and prime to 3, 5 and 7. Skipping the others changes nothing for candidates without
// small prime factors, and leaves 48 of 105 divisors (measured: see bench/kernels).
constexpr uint32_t kTurn = 210;
constexpr uint32_t kWheelSize = 48;
alignas(64) constexpr uint32_t kWheel[kWheelSize] = {
    1,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,
    71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 121, 127, 131, 137, 139,
    143, 149, 151, 157, 163, 167, 169, 173, 179, 181, 187, 191, 193, 197, 199, 209};

// Group candidates prepared once per call and again after each compaction; groups above this size
// (far beyond the 64 or 256 that runs use) prepare each candidate as they meet it.
constexpr uint32_t kPreparedSlots = 1024;

// How far ahead single mode asks for the table, in entries (2 KiB). Measured with a 64 MiB table:
// 8 KiB ahead gave 0.71 ns per divisor (AVX-512) and 0.95 (AVX2), 2 KiB 0.60 and 0.73; a 256 MiB
// table agreed, with 1.5 to 3 KiB about equal and 1 KiB worse.
constexpr size_t kPrefetchAhead = 512;

template <class Ops>
size_t first_divisor_blocks(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    constexpr size_t L = Ops::kLanes;
    if (c <= kSmallCandidate) return portable::first_divisor(c, table, from, to);
    const auto k = Ops::broadcast(montgomery::prepare(c));
    size_t i = from;
    // Four blocks per test: the branch is then rare enough to cost nothing.
    for (; i + 4 * L <= to; i += 4 * L) {
        // The long multiply chains keep few loads in flight; without this a 64 MiB table ran at
        // 1.36 ns per divisor against 0.60 from cache (AVX-512, measured here).
        // (An address past the table's end is fine for a prefetch; it is formed as an integer.)
        const uintptr_t here = reinterpret_cast<uintptr_t>(table + i);
        for (size_t line = 0; line < 4 * L; line += 16) {
            __builtin_prefetch(reinterpret_cast<const void*>(here + 4 * (kPrefetchAhead + line)));
        }
        if (Ops::meets4(table + i, k)) {
            const size_t r = portable::first_divisor(c, table, i, i + 4 * L);
            if (r < i + 4 * L) return r;
        }
    }
    for (; i + L <= to; i += L) {
        if (Ops::hits(Ops::load(table + i), k) != 0) {
            const size_t r = portable::first_divisor(c, table, i, i + L);
            if (r < i + L) return r;
        }
    }
    return portable::first_divisor(c, table, i, to);
}

inline bool has_small(const uint64_t* slots, uint32_t count) {
    for (uint32_t s = 0; s < count; ++s) {
        if (slots[s] <= kSmallCandidate) return true;
    }
    return false;
}

// Whether any lane of the prepared divisor block `div` divides a candidate of the group.
template <class Ops, class Divisors>
bool group_meets(const Divisors& div, const uint64_t* slots, uint32_t count,
                 const montgomery::Candidate* prepared) {
    if (prepared != nullptr) {
        for (uint32_t s = 0; s < count; ++s) {
            if (Ops::hits(div, Ops::broadcast(prepared[s])) != 0) return true;
        }
    } else {
        for (uint32_t s = 0; s < count; ++s) {
            if (Ops::hits(div, Ops::broadcast(montgomery::prepare(slots[s]))) != 0) return true;
        }
    }
    return false;
}

inline const montgomery::Candidate* prepare_group(montgomery::Candidate* prepared, const uint64_t* slots,
                                                  uint32_t count) {
    if (count > kPreparedSlots) return nullptr;
    for (uint32_t s = 0; s < count; ++s) prepared[s] = montgomery::prepare(slots[s]);
    return prepared;
}

// The divide-free walk of group mode over table[from, to), for candidates all above 2^32.
template <class Ops>
uint32_t divide_group_montgomery(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from,
                                 size_t to) {
    constexpr size_t L = Ops::kLanes;
    montgomery::Candidate storage[kPreparedSlots];
    const montgomery::Candidate* prepared = prepare_group(storage, slots, count);
    size_t i = from;
    if constexpr (Ops::kGroupBlocksPerStep == 4) {
        // Four blocks per step while the candidates are prepared: each candidate meets 4 * L divisors
        // with one branch, in four independent tests.
        for (; prepared != nullptr && i + 4 * L <= to; i += 4 * L) {
            const auto d0 = Ops::load(table + i);
            const auto d1 = Ops::load(table + i + L);
            const auto d2 = Ops::load(table + i + 2 * L);
            const auto d3 = Ops::load(table + i + 3 * L);
            bool met = false;
            for (uint32_t s = 0; s < count && !met; ++s) {
                const auto k = Ops::broadcast(prepared[s]);
                met = (Ops::hits(d0, k) | Ops::hits(d1, k) | Ops::hits(d2, k) | Ops::hits(d3, k)) != 0;
            }
            if (met) {
                count = portable::divide_group(slots, count, table, i, i + 4 * L);
                if (count == 0) return 0;
                prepared = prepare_group(storage, slots, count);
            }
        }
    }
    for (; i + L <= to; i += L) {
        if (group_meets<Ops>(Ops::load(table + i), slots, count, prepared)) {
            count = portable::divide_group(slots, count, table, i, i + L);
            if (count == 0) return 0;
            prepared = prepare_group(storage, slots, count);
        }
    }
    return portable::divide_group(slots, count, table, i, to);
}

// The least of kBlocks registers of divisors, lane by lane.
template <class Ops, uint32_t kBlocks>
typename Ops::Lanes least_of(const typename Ops::Lanes (&lanes)[kBlocks]) {
    auto least = lanes[0];
    for (uint32_t k = 1; k < kBlocks; ++k) least = Ops::min_lanes(least, lanes[k]);
    return least;
}

// Whether one of the divisors divides a candidate b + offsets[j]: the minimum of (complement XOR
// offset) over the group is 0 in a lane exactly where one does. The registers' independent minima
// keep the vector ports busy.
template <class Ops, uint32_t kBlocks>
bool meets_by_offsets(const typename Ops::Lanes (&divisors)[kBlocks], const typename Ops::OffsetBase& b,
                      const uint32_t* offsets, uint32_t count) {
    typename Ops::Lanes complement[kBlocks];
    typename Ops::Lanes least[kBlocks];
    for (uint32_t k = 0; k < kBlocks; ++k) {
        complement[k] = Ops::complements(divisors[k], b);
        least[k] = Ops::splat(UINT32_MAX);
    }
    for (uint32_t j = 0; j < count; ++j) {
        const auto o = Ops::splat(offsets[j]);
        for (uint32_t k = 0; k < kBlocks; ++k) least[k] = Ops::min_lanes(least[k], Ops::xor_lanes(complement[k], o));
    }
    return Ops::any_zero(least_of<Ops>(least));
}

// Group mode: steps of 4 * L divisors by offsets (group_offsets.hpp) wherever the group and the step
// allow it, otherwise the divide-free test. A step in which some divisor divides some candidate goes
// to the reference, and the offsets are gathered again from what is left.
template <class Ops>
uint32_t divide_group_blocks(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    constexpr size_t kStep = 4 * Ops::kLanes;
    if (count == 0 || has_small(slots, count)) return portable::divide_group(slots, count, table, from, to);
    GroupOffsets offsets;
    size_t i = from;
    while (i + kStep <= to && gather_offsets(offsets, slots, count)) {
        const auto base = Ops::offset_base(offsets.base);
        const uint32_t before = count;
        for (; i + kStep <= to && count == before; i += kStep) {
            typename Ops::Lanes divisors[4];
            for (uint32_t k = 0; k < 4; ++k) divisors[k] = Ops::load_lanes(table + i + k * Ops::kLanes);
            if (Ops::any_at_most(least_of<Ops>(divisors), offsets.below_divisors)) {
                count = divide_group_montgomery<Ops>(slots, count, table, i, i + kStep);
            } else if (meets_by_offsets<Ops>(divisors, base, offsets.values, count)) {
                count = portable::divide_group(slots, count, table, i, i + kStep);
            }
        }
        if (count == 0) return 0;
        if (count == before) break;
    }
    return divide_group_montgomery<Ops>(slots, count, table, i, to);
}

// The first turn base w with w + 1 >= from; never 0, so no lane holds the divisor 1.
inline uint64_t first_turn(uint32_t from) {
    const uint64_t w = (static_cast<uint64_t>(from) + kTurn - 2) / kTurn * kTurn;
    return w == 0 ? kTurn : w;
}

// Single mode's odd divisors by turns of 210.
template <class Ops>
uint32_t first_odd_divisor_narrow(uint64_t c, uint32_t from, uint32_t to) {
    if (c <= kSmallCandidate || from > to) return portable::first_odd_divisor(c, from, to);
    uint64_t w = first_turn(from);
    if (w - 1 >= to) return portable::first_odd_divisor(c, from, to);
    if (from < w) {
        const uint32_t r = portable::first_odd_divisor(c, from, static_cast<uint32_t>(w - 1));
        if (r != 0) return r;
    }
    const auto k = Ops::broadcast(montgomery::prepare(c));
    for (; w + kTurn - 1 <= to; w += kTurn) {
        if (Ops::meets_turn(static_cast<uint32_t>(w), k)) {
            const uint32_t r = portable::first_odd_divisor(c, static_cast<uint32_t>(w + 1),
                                                           static_cast<uint32_t>(w + kTurn - 1));
            if (r != 0) return r;
        }
    }
    if (w + 1 > to) return 0;
    return portable::first_odd_divisor(c, static_cast<uint32_t>(w + 1), to);
}

// Whether a divisor of the wide turn divides (wide_turns.hpp), on the variant's double lanes
// `Ops::Wide`: four registers per step, each keeping the least |x - q d| of its lanes.
template <class Ops>
bool meets_wide_turn(const WideTurn& turn) {
    using W = typename Ops::Wide;
    using V = typename W::Doubles;
    constexpr uint32_t kStep = 4 * W::kWidth;
    static_assert(kWidePlaceCount % kStep == 0);
    const V base = W::splat(turn.base);
    const V low = W::splat(turn.low);
    const V high_low = W::splat(turn.high_low);
    const V high_high = W::splat(turn.high_high);
    const V inverse = W::splat(turn.inverse);
    const V inverse_square = W::splat(turn.inverse_square);
    V least[4];
    for (uint32_t k = 0; k < 4; ++k) least[k] = W::splat(1.0);
    for (uint32_t i = 0; i < kWidePlaceCount; i += kStep) {
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t j = i + k * W::kWidth;
            const V r = W::in_register(W::load(kWidePlaces.residue + j));
            const V x = W::fmadd(high_high, W::load(kWidePlaces.square + j), W::fnmadd(high_low, r, low));
            const V q = W::round(W::mul(x, W::fnmadd(r, inverse_square, inverse)));
            least[k] = W::least_magnitude(least[k], W::fnmadd(q, W::add(base, r), x));
        }
    }
    return W::any_zero(W::least_magnitude(W::least_magnitude(least[0], least[1]),
                                          W::least_magnitude(least[2], least[3])));
}

// Single mode's odd divisors: wide turns wherever a whole one fits from 2^26 on, turns of 210 before,
// after and inside a wide turn that holds a divisor.
template <class Ops>
uint32_t first_odd_divisor_turns(uint64_t c, uint32_t from, uint32_t to) {
    if (c <= kSmallCandidate || from > to) return portable::first_odd_divisor(c, from, to);
    uint64_t w = first_wide_turn(from);
    if (w + kWideTurn - 1 > to) return first_odd_divisor_narrow<Ops>(c, from, to);
    if (from < w) {
        const uint32_t r = first_odd_divisor_narrow<Ops>(c, from, static_cast<uint32_t>(w - 1));
        if (r != 0) return r;
    }
    for (; w + kWideTurn - 1 <= to; w += kWideTurn) {
        if (meets_wide_turn<Ops>(wide_turn(c, w))) {
            const uint32_t r = first_odd_divisor_narrow<Ops>(c, static_cast<uint32_t>(w + 1),
                                                             static_cast<uint32_t>(w + kWideTurn - 1));
            if (r != 0) return r;
        }
    }
    if (w + 1 > to) return 0;
    return first_odd_divisor_narrow<Ops>(c, static_cast<uint32_t>(w + 1), to);
}

// The divide-free walk of the odd mode's group over the turns from w while a whole turn fits below
// `to`; w is left at the first turn not walked.
template <class Ops>
uint32_t divide_turns_montgomery(uint64_t* slots, uint32_t count, uint64_t& w, uint32_t to) {
    constexpr uint32_t kBlocks = kWheelSize / Ops::kLanes;
    montgomery::Candidate storage[kPreparedSlots];
    const montgomery::Candidate* prepared = prepare_group(storage, slots, count);
    for (; w + kTurn - 1 <= to; w += kTurn) {
        bool met = false;
        for (uint32_t b = 0; b < kBlocks && !met; ++b) {
            met = group_meets<Ops>(Ops::wheel(static_cast<uint32_t>(w), b), slots, count, prepared);
        }
        if (met) {
            count = portable::divide_group_odd(slots, count, static_cast<uint32_t>(w + 1),
                                               static_cast<uint32_t>(w + kTurn - 1));
            if (count == 0) return 0;
            prepared = prepare_group(storage, slots, count);
        }
    }
    return count;
}

// The odd mode's group: turn by turn, by offsets where the turn's least divisor w + 1 is above the
// group's bound, otherwise divide-free; as divide_group_blocks.
template <class Ops>
uint32_t divide_group_odd_turns(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    constexpr uint32_t kBlocks = kWheelSize / Ops::kLanes;
    if (count == 0 || from > to || has_small(slots, count)) {
        return portable::divide_group_odd(slots, count, from, to);
    }
    uint64_t w = first_turn(from);
    if (w - 1 >= to) return portable::divide_group_odd(slots, count, from, to);
    if (from < w) {
        count = portable::divide_group_odd(slots, count, from, static_cast<uint32_t>(w - 1));
        if (count == 0) return 0;
    }
    GroupOffsets offsets;
    while (w + kTurn - 1 <= to && gather_offsets(offsets, slots, count)) {
        const auto base = Ops::offset_base(offsets.base);
        const uint32_t before = count;
        while (w + kTurn - 1 <= to && count == before) {
            if (w < offsets.below_divisors) {
                count = divide_turns_montgomery<Ops>(slots, count, w, static_cast<uint32_t>(w + kTurn - 1));
                continue;
            }
            typename Ops::Lanes divisors[kBlocks];
            for (uint32_t b = 0; b < kBlocks; ++b) divisors[b] = Ops::wheel_lanes(static_cast<uint32_t>(w), b);
            if (meets_by_offsets<Ops>(divisors, base, offsets.values, count)) {
                count = portable::divide_group_odd(slots, count, static_cast<uint32_t>(w + 1),
                                                   static_cast<uint32_t>(w + kTurn - 1));
            }
            w += kTurn;
        }
        if (count == 0) return 0;
        if (count == before) break;
    }
    count = divide_turns_montgomery<Ops>(slots, count, w, to);
    if (count == 0 || w + 1 > to) return count;
    return portable::divide_group_odd(slots, count, static_cast<uint32_t>(w + 1), to);
}

// A variant's entry points: the walks above over its `Ops`.
template <class Ops>
constexpr Kernels kernels_of(const char* name) {
    return Kernels{name, first_divisor_blocks<Ops>, divide_group_blocks<Ops>, first_odd_divisor_turns<Ops>,
                   divide_group_odd_turns<Ops>};
}

}  // namespace
}  // namespace vorpane::kernel
