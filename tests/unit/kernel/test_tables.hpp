// test_tables.hpp: small divisor tables and candidates shared by the kernel tests, built by plain
// trial division so they owe nothing to the code under test.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "framework/kernel/variants.hpp"

namespace vorpane::kernel {

// Test names and messages show the variant by its name.
void PrintTo(const Kernels& k, std::ostream* os);

}  // namespace vorpane::kernel

namespace vorpane::kernel::test {

// The odd primes below 65536 (3 .. 65521).
const std::vector<uint32_t>& small_primes();

// The odd primes in [lo, hi), hi <= 2^32, found by the small primes.
std::vector<uint32_t> primes_between(uint64_t lo, uint64_t hi);

// A table like the run's: the small primes, some primes above 65536 and the primes just below 2^32.
const std::vector<uint32_t>& sample_table();

// Whether c has no prime factor below 65536 (the precondition of the odd-divisor kernels).
bool free_of_small_factors(uint64_t c);

// A seeded generator; the seed is printed so a failure can be replayed.
std::mt19937_64 seeded_rng(const char* what);

}  // namespace vorpane::kernel::test
