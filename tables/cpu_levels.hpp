// cpu_levels.hpp: whether this processor runs code built with -march=x86-64-v3 or -v4, by every
// feature those levels let the compiler use. Asked feature by feature, since clang 14 knows neither the
// level names nor lzcnt, movbe and f16c in __builtin_cpu_supports; those three come from cpuid itself.
#pragma once

#include <cpuid.h>

namespace vorpane::tables {

inline bool runs_x86_64_v3() {
    __builtin_cpu_init();
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool leaf1 = __get_cpuid(1, &a, &b, &c, &d) != 0;
    const bool movbe = leaf1 && (c & bit_MOVBE) != 0;
    const bool f16c = leaf1 && (c & bit_F16C) != 0;
    const bool lzcnt = __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & bit_LZCNT) != 0;
    return movbe && f16c && lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
}

inline bool runs_x86_64_v4() {
    return runs_x86_64_v3() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}

}  // namespace vorpane::tables
