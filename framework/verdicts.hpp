// verdicts.hpp: every verdict of trial division is confirmed by a second method before a prime is
// listed or a candidate dropped: a named divisor by the hardware divide, anything else by the
// primality test. A disagreement is settled by arithmetic that shares neither the table nor the
// division kernels (the test computed a second way, a factor found without a table), and reported; a
// run that met one fails the test of the machine. A number the primality test calls composite is
// never listed.
#pragma once

#include <cstdint>

#include "framework/candidates.hpp"

namespace vorpane {

// Where a calculator's divisors above the small primes come from, so that a composite trial division
// let through can be blamed on its table file when the file lacks the composite's least prime factor.
struct DivisorSource {
    const char* table_file = nullptr;  // nullptr: no table file (the divisors are computed)
    // Whether the table holds the prime p (above the small primes, below 2^32) in its place.
    bool (*holds)(uint32_t p) = nullptr;
};
// Set by the driver before the workers start; read-only afterwards.
DivisorSource& divisor_source();

// Whether c is to be listed. `divisor` is the divisor trial division found (0: none, so it says
// prime).
bool settle_single(unsigned k, uint64_t c, uint32_t divisor);

// Settles a divided group: space.gathered[0, gathered) as gathered, space.slots[0, count) what trial
// division left of them (count at most gathered), `settled` of them decided prime at gathering.
// Returns the count to list; the slots change only when a verdict was overruled (the survivors first,
// in slot order, then the candidates trial division dropped wrongly).
uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference);

// Disagreements met so far by this process.
uint32_t computation_errors();

}  // namespace vorpane
