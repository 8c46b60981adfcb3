// small_primes.hpp: the table of the 6541 odd primes below 65536 (3 .. 65521) and its guard value,
// which every calculator and the table job compute at start.
#pragma once

#include <array>
#include <cstdint>

namespace vorpane {

inline constexpr uint32_t kSmallPrimeCount = 6541;
inline constexpr uint32_t kLargestSmallPrime = 65521;
// Stored right behind the primes; it is never used as a divisor. Its square, 4294705156, is even,
// so no odd candidate ever equals it.
inline constexpr uint32_t kSmallPrimeGuard = 65534;
// The largest prime below 2^32: the last entry of both table files and the initial divisor bound.
inline constexpr uint32_t kLargestPrime32 = 4294967291u;

using SmallPrimeTable = std::array<uint32_t, kSmallPrimeCount + 1>;

// The table, built once on first use by trial division in ascending order.
const SmallPrimeTable& small_primes();

}  // namespace vorpane
