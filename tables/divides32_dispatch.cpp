// divides32_dispatch.cpp: picks the sieve variant once from what the CPU reports.
#include "tables/divides32.hpp"

namespace vorpane::tables {

Sieve32Variant best_sieve32() {
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    __builtin_cpu_init();
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f")) return {"avx512", sieve32_avx512};
#endif
#if VORPANE_TABLES_AVX2
    if (__builtin_cpu_supports("avx2")) return {"avx2", sieve32_avx2};
#endif
    return {"portable", sieve32_portable};
}

}  // namespace vorpane::tables
