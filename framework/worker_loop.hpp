// worker_loop.hpp: the two loops every 64-bit worker runs over its class of candidates, single mode
// and group mode. The calculators differ only in their divisors, which they hand in as steps; the
// candidate order, the lowering of the divisor n, the group bookkeeping and the outputs are the same.
#pragma once

#include <cstdint>

#include "framework/candidates.hpp"

namespace vorpane {

struct DivisionSteps {
    // n one step lower (the previous table index, or the previous odd bound); n itself when it
    // cannot go lower.
    uint32_t (*lower)(uint32_t n);
    // The first divisor not above the divisor n nor above the square root of c that properly divides
    // c, the small primes included, or 0; prints the progress lines of single mode.
    uint32_t (*first_divisor)(unsigned k, uint64_t c, uint32_t n, bool show_progress);
    // The percentage of the line shown once a group is gathered (full, or cut short by the interval).
    double (*gathered_percent)(bool full);
    // Divides a gathered group (its candidates passed the small primes) by the rest of the divisors
    // it needs; prints the progress lines of group mode; returns the count left.
    uint32_t (*divide_group)(unsigned k, uint64_t* slots, uint32_t count, bool full, bool show_progress);
    // The same divisors by the portable kernel, which decides when trial division and the check
    // disagree.
    ReferenceDivisor reference_divisor;
};

// The body of a worker thread: takes its number, starts the next thread, runs single mode (group 0
// or 1) or group mode over its class, and ends.
void run_worker(void (*entry)(void*), const DivisionSteps& steps);

}  // namespace vorpane
