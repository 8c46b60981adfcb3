// group_offsets.hpp: a group of candidates as offsets from its least one, for the group-mode step in
// which one divisor meets every candidate of the group.
//
// With b the least candidate and every candidate b + o, take a divisor d above every offset. Then
// b + o = 0 (mod d) exactly when o = (-b) mod d, and since o < d that is an equality of two numbers
// below d. So each divisor costs one remainder, of b, and each candidate a comparison; every pair of
// candidate and divisor is still tested, in the order the reference tests them.
//
// The vector variants find (-b) mod d in double precision: q = floor(b * (1/d)) is within one of
// floor(b / d) when d >= 2^16 (b rounds by at most 2^10 on conversion, the reciprocal is right to
// about 2^-51, so q is off by less than 0.2 before the floor), and r = (hi * 2^32 - q * d) + lo with
// b = hi * 2^32 + lo is then exact, one fused multiply-add whose result is below 2^34, and lies in
// [-d, 2d); one correction on each side brings it into [0, d).
//
// Included only by the vector files; internal linkage, as block_driver.hpp.
#pragma once

#include <cstdint>

namespace vorpane::kernel {
namespace {

// Groups this large or larger are stepped by offsets. Measured with AVX-512 IFMA, 1M divisors near
// 2^32, per divisor: a lone candidate costs about 0.6 ns either way; two 0.61 ns by offsets against
// 0.66 divide-free, three 0.63 against 0.86.
constexpr uint32_t kOffsetGroupFrom = 2;

// Divisors below 2^16 keep the divide-free test: the error bound above needs d >= 2^16.
constexpr uint32_t kOffsetDivisorFloor = 65535;

// Offsets are gathered into a fixed array; larger groups keep the divide-free test.
constexpr uint32_t kOffsetSlots = 1024;

struct GroupOffsets {
    uint64_t base;
    // Only divisors above this are tested by offsets: at least every offset and kOffsetDivisorFloor.
    uint32_t below_divisors;
    uint32_t values[kOffsetSlots];
};

// Fills `g` from slots[0, count); false when the group is too small, too large or spread wider than
// 32 bits, for which the divide-free test stays.
inline bool gather_offsets(GroupOffsets& g, const uint64_t* slots, uint32_t count) {
    if (count < kOffsetGroupFrom || count > kOffsetSlots) return false;
    uint64_t least = slots[0];
    uint64_t most = slots[0];
    for (uint32_t s = 1; s < count; ++s) {
        if (slots[s] < least) least = slots[s];
        if (slots[s] > most) most = slots[s];
    }
    if (most - least > UINT32_MAX) return false;
    g.base = least;
    const auto spread = static_cast<uint32_t>(most - least);
    g.below_divisors = spread > kOffsetDivisorFloor ? spread : kOffsetDivisorFloor;
    for (uint32_t s = 0; s < count; ++s) g.values[s] = static_cast<uint32_t>(slots[s] - least);
    return true;
}

}  // namespace
}  // namespace vorpane::kernel
