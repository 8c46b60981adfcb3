// self_test32.hpp: the table job's start-up self-test of its trial division, so a job never fills a
// table with vector code that this machine or this build computes wrongly.
#pragma once

#include "tables/divides32.hpp"

namespace vorpane::tables {

// Whether `sieve` gives what sieve32_portable gives (entries, their count and the candidates
// consumed) on fixed cases at every lane, block, capacity and 2^32 edge. A few milliseconds.
bool sieve32_passes_self_test(Sieve32 sieve);

}  // namespace vorpane::tables
