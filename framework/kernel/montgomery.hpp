// montgomery.hpp: the scalar form of the divide-free divisibility test that the vector variants run
// lane by lane; kept here so the tests can check the arithmetic itself against `%`.
//
// For odd p >= 3 and c = hi * 2^32 + lo: with x = p^-1 mod 2^32 and m = -lo * x mod 2^32,
//   t = hi + [lo != 0] + floor(m * p / 2^32) = (c + m * p) / 2^32,
// so t = c * 2^-32 (mod p) and p | c exactly when p | t. t < 2^33 (hi may exceed p), hence
// y = t * x mod 2^32 equals t / p whenever p | t (t / p < 2^32 because p >= 3), and
//   p | c  <=>  y * p == t  <=>  floor(y * p / 2^32) == t >> 32   (the low halves agree by construction).
// The vector code keeps t in 32-bit lanes and recovers t >> 32 as the carry of the addition.
#pragma once

#include <cstdint>

namespace vorpane::kernel::montgomery {

// Internal linkage: the vector files include this under their own -m flags, and an out-of-line copy
// built with AVX-512 must never be the one the linker hands to portable code.
namespace {

// p^-1 mod 2^32 for odd p: (3p) ^ 2 is right in 5 bits, each Newton step doubles them (5, 10, 20, 40).
constexpr uint32_t inverse32(uint32_t p) {
    uint32_t x = (3 * p) ^ 2;
    for (int i = 0; i < 3; ++i) x *= 2 - p * x;
    return x;
}

constexpr uint32_t mulhi32(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>((static_cast<uint64_t>(a) * b) >> 32);
}

// The per-candidate constants, computed once per candidate. `add` is hi + [lo != 0] mod 2^32; the
// addition add + floor(m p / 2^32) carries exactly when the sum wraps below `carry_below`, which is
// 2^32 - 1 when hi + [lo != 0] = 2^32 itself (then the floor term, at most p - 1, never reaches it).
struct Candidate {
    uint32_t neg_lo;
    uint32_t add;
    uint32_t carry_below;
};

constexpr Candidate prepare(uint64_t c) {
    const uint32_t lo = static_cast<uint32_t>(c);
    const uint64_t a = (c >> 32) + (lo != 0 ? 1 : 0);
    const uint32_t a32 = static_cast<uint32_t>(a);
    return Candidate{0u - lo, a32, (a >> 32) != 0 ? 0xFFFFFFFFu : a32};
}

// p | c for odd p >= 3, with x = inverse32(p).
constexpr bool divides(const Candidate& k, uint32_t p, uint32_t x) {
    const uint32_t m = k.neg_lo * x;
    const uint32_t t = k.add + mulhi32(m, p);
    const uint32_t carry = t < k.carry_below ? 1 : 0;
    const uint32_t y = t * x;
    return mulhi32(y, p) == carry;
}

}  // namespace

}  // namespace vorpane::kernel::montgomery
