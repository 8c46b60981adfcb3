// calculators.hpp: the 64-bit runs of the four table-using calculators, each given its profile.
#pragma once

#include "standard/profile.hpp"

namespace vorpane::standard {

// Loads the whole table file into memory and lists the primes of the configured interval. Returns
// the result of deleting the break-point file (0 or -1); every error ends the process with status 1.
int run_full_memory(const FullMemoryProfile& profile);

// The same with only the small primes in memory, streaming the table file slice by slice.
int run_low_memory(const LowMemoryProfile& profile);

}  // namespace vorpane::standard
