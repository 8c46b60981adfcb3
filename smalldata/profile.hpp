// profile.hpp: what the small-data run hands to the shared 64-bit run plumbing.
#pragma once

#include <cstdint>

#include "framework/run.hpp"
#include "framework/small_primes.hpp"

namespace vorpane::smalldata {

// The first divisor after the small primes; divisors from here on are all odd numbers.
inline constexpr uint32_t kFirstOddDivisor = 65523;
// Progress lines fall at fixed divisor values: d mod 2^27 = 1 in single mode, d mod 2^18 = 1 in
// group mode.
inline constexpr uint32_t kSingleProgressEvery = 134217728;
inline constexpr uint32_t kGroupProgressEvery = 262144;

inline constexpr RunProfile kSmallDataProfile{
    .program_name = "calvorl.exe",
    .breakpoint_name = "calvorl.chk",
    .announcement = {"求64位质数(小数据量模式)...", "Calculating 64bit primes (Small data quantity mode) ..."},
    .initial_n = kLargestPrime32,
    .n_acceptable = bound_acceptable,
    .n_square = bound_square,
};

}  // namespace vorpane::smalldata
