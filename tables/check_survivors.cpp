// check_survivors.cpp: the portable way to hold the check sieve's survivors against the entries, and
// the choice of version.
#include "tables/check_survivors.hpp"

#include <cstring>

#include "tables/target_clones.hpp"

namespace vorpane::tables {

namespace {
constexpr uint64_t kTopBit = uint64_t{1} << 63;

// Writes the survivors of `words` words to `out` (8 entries of room behind them); returns how many.
// Built twice where the build holds AVX2: for the machines of the last decade (single instructions to
// count, find and clear bits) and for any x86-64; the loader picks one once, as the program starts.
VORPANE_CLONES_V3 uint32_t
write_survivors(const uint64_t* bits, uint32_t words, uint32_t base, uint32_t* out) {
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
}  // namespace

// A slice at a time, written out and compared as memory.
bool survivors_match_portable(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                              uint32_t n, uint32_t* scratch) {
    uint32_t matched = 0;
    for (uint32_t from = 0; from < words; from += kSurvivorSliceWords) {
        const uint32_t slice = words - from < kSurvivorSliceWords ? words - from : kSurvivorSliceWords;
        const uint32_t got = write_survivors(bits + from, slice, base + 128 * from, scratch);
        if (got > n - matched ||
            std::memcmp(scratch, entries + matched, size_t{got} * sizeof *scratch) != 0) {
            return false;
        }
        matched += got;
    }
    return matched == n;
}

SurvivorsMatch best_survivors_match() {
#if VORPANE_TABLES_AVX512
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt")) return survivors_match_avx512;
#endif
    return survivors_match_portable;
}

}  // namespace vorpane::tables
