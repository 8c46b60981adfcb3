// check_survivors.hpp: the check sieve's survivors against a list of entries, the loop that takes most
// of the check's time: a portable version and an AVX-512 one (16 candidates a step), chosen once from
// the CPU. They share nothing with the trial division's variants.
#pragma once

#include <cstdint>

namespace vorpane::tables {

// Whether entries[0 .. n) are exactly the numbers base + 2i of the clear bits i of `words` words of
// `bits`, in ascending order. `scratch` holds kSurvivorScratch entries.
using SurvivorsMatch = bool (*)(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                                uint32_t n, uint32_t* scratch);

// Words of survivors the portable version writes out and compares at a time (in the first-level cache),
// and the room the writing of eight at a time takes behind them.
inline constexpr uint32_t kSurvivorSliceWords = 256;
inline constexpr uint32_t kSurvivorScratch = kSurvivorSliceWords * 64 + 8;

bool survivors_match_portable(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                              uint32_t n, uint32_t* scratch);
// The portable version built for x86-64-v3 (check_survivors_v3.cpp).
bool survivors_match_v3(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries, uint32_t n,
                        uint32_t* scratch);
bool survivors_match_avx512(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                            uint32_t n, uint32_t* scratch);

// The fastest version this CPU runs (the portable one in a build without AVX-512).
SurvivorsMatch best_survivors_match();

}  // namespace vorpane::tables
