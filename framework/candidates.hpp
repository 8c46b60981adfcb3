// candidates.hpp: what every 64-bit worker does before its own divisors: the small primes up to the
// candidate's square root, gathering a group of survivors, and the group space of every thread.
#pragma once

#include <cstdint>

namespace vorpane {

// The first small prime not above the square root of c that properly divides it, or 0.
uint32_t small_divisor(uint64_t c);

// The same by the portable reference kernel, which no fast variant and no fault hook touches.
uint32_t small_divisor_by_reference(uint64_t c);

// The reference path of a calculator: the first of all its divisors up to the square root of c that
// properly divides c, by the portable kernel; 0 when none does.
using ReferenceDivisor = uint32_t (*)(unsigned k, uint64_t c);

// Single mode lowers the thread's divisor n only for candidates at or below this limit.
uint64_t limit_for(uint64_t n_square, uint64_t minimal);

// One thread's share of the group buffers (group x threads slots each, allocated with the process).
struct GroupSpace {
    uint64_t* slots;     // the group trial division works on
    uint64_t* gathered;  // the group as gathered, in gathering order (descending)
    uint64_t* settled;   // the small-prime stage rejected these wrongly: decided prime already
    uint64_t* scratch;   // room for settling the group's verdicts
    uint8_t* listed;     // per gathered candidate, while settling
};
GroupSpace group_space(unsigned k, uint32_t group);

struct Gathered {
    uint32_t count;    // candidates stored; 0 when the interval ran out first
    bool full;         // the group filled up (else the interval ran out)
    uint32_t settled;  // of them, stored after their rejection by a small prime was overruled
};

// Gathers from c downwards the candidates that survive the small primes, until `group` are stored or
// the interval runs out; every rejection is confirmed first (see verdicts.hpp). Keeps the thread's
// position on the candidate in hand and its undecided value on the group's first candidate, so a
// record written meanwhile loses none of the group. `c` ends on the last candidate examined.
// `reference` examines anew a candidate whose small-prime verdict the check disputes.
Gathered gather_group(unsigned k, uint64_t& c, const GroupSpace& space, uint32_t group, ReferenceDivisor reference);

// The largest candidate of a group: the one whose square root bounds the divisors the group needs.
uint64_t largest_of(const uint64_t* slots, uint32_t count);

}  // namespace vorpane
