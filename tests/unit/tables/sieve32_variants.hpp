// sieve32_variants.hpp: the table job's sieve variants this CPU runs, for the tests that hold each of
// them to a slower answer.
#pragma once

#include <vector>

#include "tables/divides32.hpp"

namespace vorpane::tables {

inline std::vector<Sieve32Variant> runnable_sieve32_variants() {
    std::vector<Sieve32Variant> list{{"portable", sieve32_portable}};
#if VORPANE_TABLES_AVX2
    if (__builtin_cpu_supports("avx2")) list.push_back({"avx2", sieve32_avx2});
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f")) list.push_back({"avx512", sieve32_avx512});
#endif
    return list;
}

}  // namespace vorpane::tables
