// candidates.hpp: what every 64-bit worker does before its own divisors: the small primes up to the
// candidate's square root, gathering a group of survivors, and the group slots of every thread.
#pragma once

#include <cstdint>

namespace vorpane {

// Whether a small prime not above the square root of c properly divides it.
bool has_small_divisor(uint64_t c);

// Single mode lowers the thread's divisor n only for candidates at or below this limit.
uint64_t limit_for(uint64_t n_square, uint64_t minimal);

// Thread k's slots in the group buffer (group x threads of them, allocated with the process).
uint64_t* group_slots(unsigned k, uint32_t group);

struct Gathered {
    uint32_t count;   // candidates stored; 0 when the interval ran out first
    bool full;        // the group filled up (else the interval ran out)
};

// Gathers from c downwards the candidates that survive the small primes, until `group` are stored or
// the interval runs out. Keeps the thread's position on the candidate in hand and its undecided value
// on the group's first candidate, so a record written meanwhile loses none of the group. `c` ends on
// the last candidate examined.
Gathered gather_group(unsigned k, uint64_t& c, uint64_t* slots, uint32_t group);

// The largest candidate of a group: the one whose square root bounds the divisors the group needs.
uint64_t largest_of(const uint64_t* slots, uint32_t count);

}  // namespace vorpane
