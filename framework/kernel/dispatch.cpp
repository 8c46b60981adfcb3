// dispatch.cpp: picks the kernel variant once, on first use, from what the CPU and the OS offer, and
// forwards divides.hpp through it; the check is never repeated per division (a call covers a whole
// slice of the table, so the guard of the function-local static costs nothing measurable).
#include <array>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/fault.hpp"
#include "framework/kernel/variants.hpp"

namespace vorpane::kernel {

namespace {

constexpr Kernels kPortable{"portable", portable::first_divisor, portable::divide_group,
                            portable::first_odd_divisor, portable::divide_group_odd};

struct Supported {
    std::array<Kernels, 4> list{};
    size_t size = 0;
};

// __builtin_cpu_supports also asks the OS (XGETBV) whether it saves the wide registers.
Supported detect() {
    Supported s;
    s.list[s.size++] = kPortable;
#if VORPANE_KERNEL_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) s.list[s.size++] = avx2::kernels;
#endif
#if VORPANE_KERNEL_AVX512
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw")) {
        s.list[s.size++] = avx512::kernels;
        if (__builtin_cpu_supports("avx512ifma")) s.list[s.size++] = avx512ifma::kernels;
    }
#endif
    return s;
}

const Supported& supported() {
    static const Supported s = detect();
    return s;
}

}  // namespace

std::span<const Kernels> supported_variants() { return {supported().list.data(), supported().size}; }

const Kernels& active_variant() { return supported().list[supported().size - 1]; }

#if VORPANE_FAULT_INJECTION
const Kernels& working_variant() {
    static const Kernels& in_use = fault::lying(active_variant());
    return in_use;
}
#else
const Kernels& working_variant() { return active_variant(); }
#endif

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    return working_variant().first_divisor(c, table, from, to);
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    return working_variant().divide_group(slots, count, table, from, to);
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    return working_variant().first_odd_divisor(c, from, to);
}

uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    return working_variant().divide_group_odd(slots, count, from, to);
}

const char* variant_name() { return active_variant().name; }

}  // namespace vorpane::kernel
