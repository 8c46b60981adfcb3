// verdicts.hpp: every verdict of trial division is confirmed by a second method before a prime is
// listed or a candidate dropped: a named divisor by the hardware divide, anything else by the
// primality test. A disagreement is reported, and the candidate examined anew by every method: trial
// division by the reference path, the primality test, the same test computed a second way and a factor
// search without a table. It is composite only by a factor a plain remainder confirms, prime only when
// every method calls it prime; otherwise it stays undecided, neither listed nor forgotten: the job's
// record keeps it until a later examination decides it. A run that met a disagreement fails the test
// of the machine.
#pragma once

#include <cstdint>

#include "framework/candidates.hpp"

namespace vorpane {

// What the table file on the disk says of a prime that the table the division used lacks.
enum class TableFileState {
    damaged,  // the file lacks it too, or no longer matches its digest: the file is to blame
    sound,    // the file holds it and matches its digest: the table went wrong in memory
};

// Where a calculator's divisors above the small primes come from, so that a composite trial division
// let through can be blamed on its table file when the file lacks the composite's least prime factor,
// and on the machine's memory when only the table in memory does.
struct DivisorSource {
    const char* table_file = nullptr;  // nullptr: no table file (the divisors are computed)
    // Whether the table as thread k's division reads it holds the prime p (above the small primes,
    // below 2^32) in its place.
    bool (*holds)(unsigned k, uint32_t p) = nullptr;
    // The table file itself, never the table in memory, which may be the damaged thing: its entry
    // where p belongs and its digest. nullptr: the file is blamed.
    TableFileState (*check_file)(uint32_t p) = nullptr;
};
// Set by the driver before the workers start; read-only afterwards.
DivisorSource& divisor_source();

// What the methods decided of a candidate.
enum class Verdict {
    composite,  // trial division named a divisor that divides it, or a disagreement ended in a proven factor
    prime,      // every method calls it prime
    undecided,  // the methods disagreed, and disagree again when it is examined anew: kept in the record
};

// The verdict on c. `divisor` is the divisor trial division found (0: none, so it says prime);
// `reference` is the calculator's reference path, which examines c anew after a disagreement.
Verdict settle_candidate(unsigned k, uint64_t c, uint32_t divisor, ReferenceDivisor reference);

// Whether c is to be listed.
inline bool settle_single(unsigned k, uint64_t c, uint32_t divisor, ReferenceDivisor reference) {
    return settle_candidate(k, c, divisor, reference) == Verdict::prime;
}

// Settles a divided group: space.gathered[0, gathered) as gathered, space.slots[0, count) what trial
// division left of them (count at most gathered), `settled` of them decided prime at gathering.
// Returns the count to list; the slots change only when a verdict was overruled (the survivors first,
// in slot order, then the candidates trial division dropped wrongly).
uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference);

}  // namespace vorpane
