// check_survivors_slices.hpp: the portable comparison of the check sieve's survivors, a slice at a
// time, as source that each x86-64 level's file builds for itself: check_survivors.cpp for any x86-64,
// check_survivors_v3.cpp for the machines of the last decade (single instructions to count, find and
// clear bits). Internal linkage, so no build stands in for another.
#pragma once

#include <cstring>

#include "tables/check_survivors.hpp"

namespace vorpane::tables {

namespace {
constexpr uint64_t kTopBit = uint64_t{1} << 63;

// Writes the survivors of `words` words to `out` (8 entries of room behind them); returns how many.
uint32_t write_survivors(const uint64_t* bits, uint32_t words, uint32_t base, uint32_t* out) {
    uint32_t got = 0;
    for (uint32_t w = 0; w < words; ++w, base += 128) {
        uint64_t left = ~bits[w];
        const auto ones = static_cast<uint32_t>(__builtin_popcountll(left));
        // Eight per step whether the word holds them or not, so the only branch per word is on more
        // than eight survivors; the top bit keeps the count defined once the word is used up.
        for (uint32_t* o = out + got; o < out + got + ones; o += 8) {
            for (uint32_t k = 0; k < 8; ++k) {
                o[k] = base + 2 * static_cast<uint32_t>(__builtin_ctzll(left | kTopBit));
                left &= left - 1;
            }
        }
        got += ones;
    }
    return got;
}

// A slice at a time, written out and compared as memory.
[[maybe_unused]] bool match_by_slices(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                                      uint32_t n, uint32_t* scratch) {
    uint32_t matched = 0;
    for (uint32_t from = 0; from < words; from += kSurvivorSliceWords) {
        const uint32_t slice = words - from < kSurvivorSliceWords ? words - from : kSurvivorSliceWords;
        const uint32_t got = write_survivors(bits + from, slice, base + 128 * from, scratch);
        if (got > n - matched || std::memcmp(scratch, entries + matched, size_t{got} * sizeof *scratch) != 0) {
            return false;
        }
        matched += got;
    }
    return matched == n;
}
}  // namespace

}  // namespace vorpane::tables
