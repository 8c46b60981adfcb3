// self_test.hpp: the start-up self-test of a kernel variant, so a run never trusts vector code that this
// machine or this build computes wrongly: fixed cases at every lane, block, step and turn edge.
#pragma once

#include "framework/kernel/variants.hpp"

namespace vorpane::kernel {

// Whether `kernels` answers every case of the self-test exactly as the portable reference does
// (returned indices and divisors, group counts and the slot order after compaction). The cases keep
// the kernels' preconditions: tables of odd divisors >= 3 in ascending order, and candidates of the
// odd-divisor kernels without a prime factor below 65536. About 0.7 ms per call on the vector
// variants (0.9 ms portable, measured by bench_kernels); the first call also builds its small tables.
bool passes_self_test(const Kernels& kernels);

}  // namespace vorpane::kernel
