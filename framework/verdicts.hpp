// verdicts.hpp: every verdict of trial division is confirmed by a second method before a prime is
// listed or a candidate dropped: a named divisor by the hardware divide, anything else by the
// primality test. A disagreement is decided a third time by the calculator's portable reference path,
// listed as two of the three say, and reported; a run that met one fails the test of the machine.
#pragma once

#include <cstdint>

#include "framework/candidates.hpp"

namespace vorpane {

// Whether c is to be listed. `divisor` is the divisor trial division found (0: none, so it says
// prime).
bool settle_single(unsigned k, uint64_t c, uint32_t divisor, ReferenceDivisor reference);

// Settles a divided group: space.gathered[0, gathered) as gathered, space.slots[0, count) what trial
// division left of them, `settled` of them decided prime at gathering. Returns the count to list;
// the slots change only when a verdict was overruled (the survivors first, in slot order, then the
// candidates trial division dropped wrongly).
uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference);

// Disagreements met so far by this process.
uint32_t computation_errors();

}  // namespace vorpane
