// check_survivors.cpp: the portable way to hold the check sieve's survivors against the entries, and
// the choice of version.
#include "tables/check_survivors.hpp"

#include "tables/check_survivors_slices.hpp"
#include "tables/cpu_levels.hpp"

namespace vorpane::tables {

bool survivors_match_portable(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries,
                              uint32_t n, uint32_t* scratch) {
    return match_by_slices(bits, words, base, entries, n, scratch);
}

SurvivorsMatch best_survivors_match() {
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    __builtin_cpu_init();
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt")) return survivors_match_avx512;
#endif
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    if (runs_x86_64_v3()) return survivors_match_v3;
#endif
    return survivors_match_portable;
}

}  // namespace vorpane::tables
