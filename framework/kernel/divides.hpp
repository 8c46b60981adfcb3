// divides.hpp: the divisibility kernels, the one place where "d divides c" is decided for the 64-bit
// workers. Every variant (portable, AVX2, AVX-512) gives exactly the results of the portable one,
// which is the reference; the variant is chosen once at start-up, never per division.
//
// "Properly divides" means d divides c and d < c: a candidate is never rejected by itself, so a
// table prime that is also a candidate stays prime.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpane::kernel {

// The most candidates a group call may hand in: the group buffers of all threads together.
inline constexpr uint32_t kMaxGroupCount = 262144;

// Index of the first divisor in table[from, to) that properly divides c, or `to` when none does.
size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to);

// Divides the group slots[0, count) by table[from, to), one divisor at a time against every slot in
// slot order. A slot whose candidate a divisor properly divides receives the candidate of the last
// occupied slot (the count drops by one) and is tested again with the same divisor while it is still
// occupied. Returns the count left; 0 means the group was dropped.
uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to);

// The first odd d in [from, to] (from odd) that properly divides c, or 0 when none does.
// Precondition: c has no prime factor below 65536, so a variant may skip divisors sharing a factor
// with 3, 5 or 7 without changing the answer.
uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to);

// divide_group over the odd divisors d in [from, to] (from odd), with the precondition of
// first_odd_divisor for every candidate.
uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to);

// Whether a call above on this thread answered outside its bounds (an index outside [from, to], a
// count above the count handed in, a divisor outside [from, to]) or was handed a count above
// kMaxGroupCount (as a flipped bit in a worker's register gives) since the last call of this; such an
// answer is replaced by "no divisor" or the count handed in (no candidate left for a count out of
// bounds, which the check then examines anew), so no kernel and no caller reads or writes past its
// arrays, and the fault is a computation error of the candidate in hand.
bool take_out_of_bounds();

// Name of the variant in use ("portable", "avx2", "avx512", "avx512ifma").
const char* variant_name();

}  // namespace vorpane::kernel
