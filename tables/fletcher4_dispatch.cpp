// fletcher4_dispatch.cpp: picks the scan variant once, on first use, from what the CPU and the OS
// offer, and forwards fletcher4.hpp through it. A call covers a window of entries at least, so the
// guard of the function-local static costs nothing measurable.
#include <array>

#include "tables/fletcher4.hpp"

namespace vorpane::tables {

namespace {

struct Supported {
    std::array<ScanVariant, 3> list{};
    size_t size = 0;
};

// __builtin_cpu_supports also asks the OS (XGETBV) whether it saves the wide registers.
Supported detect() {
    Supported s;
    s.list[s.size++] = {"portable", scan_entries_portable, first_disordered_portable};
#if VORPANE_TABLES_AVX2 || VORPANE_TABLES_AVX512
    __builtin_cpu_init();
#endif
#if VORPANE_TABLES_AVX2
    if (__builtin_cpu_supports("avx2")) s.list[s.size++] = {"avx2", scan_entries_avx2, first_disordered_avx2};
#endif
#if VORPANE_TABLES_AVX512
    if (__builtin_cpu_supports("avx512f")) {
        s.list[s.size++] = {"avx512", scan_entries_avx512, first_disordered_avx512};
    }
#endif
    return s;
}

const Supported& supported() {
    static const Supported s = detect();
    return s;
}

}  // namespace

std::span<const ScanVariant> supported_scan_variants() { return {supported().list.data(), supported().size}; }

const ScanVariant& active_scan_variant() { return supported().list[supported().size - 1]; }

size_t scan_entries(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state) {
    return active_scan_variant().scan_entries(entries, count, previous, state);
}

size_t first_disordered(const uint32_t* entries, size_t count, uint32_t previous) {
    return active_scan_variant().first_disordered(entries, count, previous);
}

}  // namespace vorpane::tables
