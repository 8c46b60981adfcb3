// target_clones.hpp: functions built once per x86-64 level where the build holds the vector variants,
// the loader picking one as the program starts (an ifunc). Sanitizer builds take the plain function:
// an ifunc resolver runs before the sanitizer's runtime is ready and crashes the program at load.
#pragma once

#if VORPANE_NO_TARGET_CLONES
#define VORPANE_CLONES_V4_V3
#define VORPANE_CLONES_V3
#elif VORPANE_TABLES_AVX512
#define VORPANE_CLONES_V4_V3 __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#define VORPANE_CLONES_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#elif VORPANE_TABLES_AVX2
#define VORPANE_CLONES_V4_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#define VORPANE_CLONES_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VORPANE_CLONES_V4_V3
#define VORPANE_CLONES_V3
#endif
