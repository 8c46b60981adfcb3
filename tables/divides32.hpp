// divides32.hpp: the table job's trial division of 32-bit candidates by the small primes. "p divides
// n" is n * inverse(p) <= floor((2^32 - 1) / p) in 32-bit arithmetic: one multiply and one compare,
// exact for odd p and every 32-bit n. Variants (portable, AVX2, AVX-512) give the same entries; one is
// chosen at start from the CPU.
#pragma once

#include <cstdint>

#include "framework/small_primes.hpp"

namespace vorpane::tables {

// Divisors are tried in blocks of this many, the width of an AVX-512 register of 32-bit lanes.
inline constexpr uint32_t kDivisorBlock = 16;
inline constexpr uint32_t kPaddedDivisors =
    (kSmallPrimeCount + kDivisorBlock - 1) / kDivisorBlock * kDivisorBlock;

// Inverse and limit of each small prime in table order. Lanes past the last prime hold inverse 1 and
// limit 0, which divide no candidate, so a block may run past the end.
struct Divisors32 {
    alignas(64) uint32_t inverse[kPaddedDivisors];
    alignas(64) uint32_t limit[kPaddedDivisors];
};

// Every small prime (the prime variant), or only the 53 primes 3 .. 251 (the factor variant, where one
// more divisor would drop entries).
const Divisors32& prime_divisors32();
const Divisors32& factor_divisors32();

// Stores into `out`, in ascending order, every candidate n = first, first + 2, ... (at most `count`
// of them) that none of the first `blocks` x 16 divisors of `d` divides. Stops after the candidate that
// fills `capacity` entries. Returns the entries stored; `consumed` receives the candidates examined.
using Sieve32 = uint32_t (*)(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity,
                             uint32_t* consumed);

uint32_t sieve32_portable(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity,
                          uint32_t* consumed);
uint32_t sieve32_avx2(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity,
                      uint32_t* consumed);
uint32_t sieve32_avx512(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity,
                        uint32_t* consumed);

struct Sieve32Variant {
    const char* name;  // "portable", "avx2", "avx512"
    Sieve32 sieve;
};

// The fastest variant this CPU runs (or the portable one when built with VORPANE_KERNEL=portable).
Sieve32Variant best_sieve32();

}  // namespace vorpane::tables
