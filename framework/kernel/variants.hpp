// variants.hpp: every kernel variant built into this binary, as a table of function pointers, so tests
// and benchmarks can run each variant directly while the workers go through divides.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/kernel/portable.hpp"

namespace vorpane::kernel {

struct Kernels {
    const char* name;
    size_t (*first_divisor)(uint64_t c, const uint32_t* table, size_t from, size_t to);
    uint32_t (*divide_group)(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to);
    uint32_t (*first_odd_divisor)(uint64_t c, uint32_t from, uint32_t to);
    uint32_t (*divide_group_odd)(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to);
};

// The variants this CPU can run, reference first and fastest last; the last one is the one in use.
std::span<const Kernels> supported_variants();

// The fast variants assume what the tables guarantee, divisors odd and at least 3; a block holding any
// other divisor is handed to the reference, so even then every answer is that of `%`.

// The variant chosen at start-up.
const Kernels& active_variant();

// What divides.hpp runs: the active variant, or in a fault-injection build the lies told in its name,
// or what use_variant chose.
const Kernels& working_variant();

// Makes divides.hpp run `kernels` from now on (they must outlive every call): tests hand in kernels
// that compute wrongly in ways of their choosing. Only before any worker starts.
void use_variant(const Kernels& kernels);

// Built only when the build holds them (VORPANE_KERNEL auto, or avx2 for the first, on x86-64); use
// them only if supported_variants() lists them.
namespace avx2 {
extern const Kernels kernels;
}
namespace avx512 {
extern const Kernels kernels;
}
namespace avx512ifma {
extern const Kernels kernels;
}

}  // namespace vorpane::kernel
