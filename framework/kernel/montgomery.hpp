// montgomery.hpp: the scalar form of the divide-free divisibility test that the vector variants run
// lane by lane; kept here so the tests can check the arithmetic itself against `%`.
//
// For odd p >= 3 and c = hi * 2^32 + lo: with x = p^-1 mod 2^32 and m = -lo * x mod 2^32,
//   t = hi + [lo != 0] + floor(m * p / 2^32) = (c + m * p) / 2^32,
// so t = c * 2^-32 (mod p) and p | c exactly when p | t. t < 2^33 (hi may exceed p), hence
// y = t * x mod 2^32 equals t / p whenever p | t (t / p < 2^32 because p >= 3), and
//   p | c  <=>  y * p == t, compared in 64 bits (the low halves agree by construction).
// The vector code holds t and y * p in 64-bit lanes, where one unsigned 32x32-bit multiply gives the
// whole product; multiplies that keep 32-bit lanes cost two micro-ops each and are avoided.
#pragma once

#include <cstdint>

namespace vorpane::kernel::montgomery {

// Internal linkage: the vector files include this under their own -m flags, and an out-of-line copy
// built with AVX-512 must never be the one the linker hands to portable code.
namespace {

// p^-1 mod 2^16 for odd p, in 16-bit arithmetic: (3p) ^ 2 is right in 5 bits, each Newton step
// doubles them (5, 10, 20). The vector code runs these steps in 16-bit lanes, 32 to a register.
constexpr uint16_t inverse16(uint32_t p) {
    auto x = static_cast<uint16_t>((3 * p) ^ 2);
    for (int i = 0; i < 2; ++i) x = static_cast<uint16_t>(x * (2 - p * x));
    return x;
}

// p^-1 mod 2^32 for odd p: one more Newton step from inverse16. Bits of x above the 16 right ones
// do not matter to it, which lets the vector code leave them unmasked.
constexpr uint32_t inverse32(uint32_t p) {
    const uint32_t x = inverse16(p);
    return x * (2 - p * x);
}

constexpr uint32_t mulhi32(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>((static_cast<uint64_t>(a) * b) >> 32);
}

// The per-candidate constants, computed once per candidate; `add` is hi + [lo != 0], up to 2^32.
struct Candidate {
    uint32_t neg_lo;
    uint64_t add;
};

constexpr Candidate prepare(uint64_t c) {
    const uint32_t lo = static_cast<uint32_t>(c);
    return Candidate{0u - lo, (c >> 32) + (lo != 0 ? 1 : 0)};
}

// p | c for odd p >= 3, with x = inverse32(p).
constexpr bool divides(const Candidate& k, uint32_t p, uint32_t x) {
    const uint32_t m = k.neg_lo * x;
    const uint64_t t = k.add + mulhi32(m, p);
    const uint32_t y = static_cast<uint32_t>(t) * x;
    return static_cast<uint64_t>(y) * p == t;
}

}  // namespace

}  // namespace vorpane::kernel::montgomery
