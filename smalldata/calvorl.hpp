// calvorl.hpp: the small-data calculator: trial division by the small primes, then by every odd
// number from 65523 up to a per-thread divisor bound; no table file.
#pragma once

namespace vorpane::smalldata {

// Runs the 64-bit job over the configured interval; returns the result of deleting the break-point
// file (0 or -1). Every error ends the process with status 1.
int run_small_data();

}  // namespace vorpane::smalldata
