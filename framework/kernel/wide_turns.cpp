// wide_turns.cpp: the places of a turn of 30030 and the per-turn values of the candidate.
#include "framework/kernel/wide_turns.hpp"

namespace vorpane::kernel {
namespace {

// Whether r has none of 2, 3, 5, 7, 11 and 13 as a factor, that is, shares no factor with 30030:
// 17 passes, 221 = 13 * 17 does not.
constexpr bool prime_to_turn(uint32_t r) {
    return r % 2 != 0 && r % 3 != 0 && r % 5 != 0 && r % 7 != 0 && r % 11 != 0 && r % 13 != 0;
}

constexpr uint32_t count_places() {
    uint32_t n = 0;
    // Only odd r are tried, as an even r always shares the factor 2.
    for (uint32_t r = 1; r < kWideTurn; r += 2) n += prime_to_turn(r) ? 1 : 0;
    return n;
}
// Ties the declared place count to the rule, so a change to either fails to compile.
static_assert(count_places() == kWidePlaceCount);

constexpr WidePlaces build_places() {
    WidePlaces places{};
    uint32_t n = 0;
    // r rises, so the places come out ascending; r < 30030 gives r * r < 2^30, exact in a double.
    for (uint32_t r = 1; r < kWideTurn; r += 2) {
        if (!prime_to_turn(r)) continue;
        places.residue[n] = r;
        places.square[n] = static_cast<double>(r) * r;
        ++n;
    }
    return places;
}

}  // namespace

constinit const WidePlaces kWidePlaces = build_places();

WideTurn wide_turn(uint64_t c, uint64_t w) {
    const uint64_t high = c / w;
    const double inverse = 1.0 / static_cast<double>(w);
    return WideTurn{static_cast<double>(w),
                    static_cast<double>(c % w),
                    static_cast<double>(high % w),
                    static_cast<double>(high / w),
                    inverse,
                    inverse * inverse};
}

// Rounds from - 1 up to a multiple of 30030; the sum is taken in 64 bits, so it cannot wrap.
// Example: from 30031 gives 60059 / 30030 = 1, base 30030; from 1 gives 0, clamped to 2235 * 30030
// = 67117050, the first multiple at or above 2^26.
uint64_t first_wide_turn(uint32_t from) {
    const uint64_t w = (static_cast<uint64_t>(from) + kWideTurn - 2) / kWideTurn * kWideTurn;
    return w >= kWideTurnsFrom ? w : (kWideTurnsFrom + kWideTurn - 1) / kWideTurn * kWideTurn;
}

}  // namespace vorpane::kernel
