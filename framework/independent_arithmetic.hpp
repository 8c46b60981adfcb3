// independent_arithmetic.hpp: the arithmetic that settles a disagreement between trial division and
// the primality test. It shares no code with either: the strong tests are computed again with plain
// 128-bit products and remainders instead of Montgomery form, and a factor is found without any
// divisor table (Brent's variant of Pollard's rho), each one confirmed by a plain divide.
#pragma once

#include <cstdint>

namespace vorpane::independent {

// Whether n is prime, exactly, for every 64-bit n: the same proven base sets as is_prime64, with
// every product reduced by the hardware's 128-by-64-bit remainder.
bool is_prime64(uint64_t n);

// The least prime factor of n (n itself when n is prime); 0 for n < 2, and 0 when the test called a
// number composite in which no factor was found (the machine's arithmetic is then in doubt). Every
// factor it returns was confirmed by a plain remainder of zero and tested prime by this file's test.
uint64_t least_prime_factor(uint64_t n);

}  // namespace vorpane::independent
