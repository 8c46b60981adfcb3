// primality.hpp: the second opinion on every verdict of trial division. A deterministic strong
// probable-prime test for 64-bit integers in scalar code with 128-bit products; it shares nothing with
// the division kernels, so a fault in one is not repeated by the other.
#pragma once

#include <cstdint>

namespace vorpane {

// Whether n is prime, exactly, for every 64-bit n.
bool is_prime64(uint64_t n);

// Whether 1 < d < c and d divides c, by the hardware divide: confirms a divisor trial division names.
inline bool properly_divides(uint64_t c, uint64_t d) { return d > 1 && d < c && c % d == 0; }

}  // namespace vorpane
