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

namespace {
const Kernels* g_chosen = nullptr;
}  // namespace

#if VORPANE_FAULT_INJECTION
const Kernels& working_variant() {
    static const Kernels& in_use = fault::lying(active_variant());
    return g_chosen != nullptr ? *g_chosen : in_use;
}
#else
const Kernels& working_variant() { return g_chosen != nullptr ? *g_chosen : active_variant(); }
#endif

void use_variant(const Kernels& kernels) { g_chosen = &kernels; }

namespace {
// Set by a kernel answer outside its bounds, on the thread that got it, until the verdict check takes
// it; the answer itself is replaced by one that stays inside the caller's arrays.
thread_local bool t_out_of_bounds = false;

template <typename T>
T within(T answer, bool inside, T replacement) {
    if (inside) return answer;
    t_out_of_bounds = true;
    return replacement;
}

// Arguments that no caller hands in on a sound machine: the call is not made.
bool refused(bool sound) {
    if (!sound) t_out_of_bounds = true;
    return !sound;
}
}  // namespace

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    const size_t found = working_variant().first_divisor(c, table, from, to);
    return within(found, found >= from && found <= to, to);
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    if (refused(count <= kMaxGroupCount)) return 0;
    const uint32_t left = working_variant().divide_group(slots, count, table, from, to);
    return within(left, left <= count, count);
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    const uint32_t d = working_variant().first_odd_divisor(c, from, to);
    return within(d, d == 0 || (d >= from && d <= to), uint32_t{0});
}

uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    if (refused(count <= kMaxGroupCount)) return 0;
    const uint32_t left = working_variant().divide_group_odd(slots, count, from, to);
    return within(left, left <= count, count);
}

bool take_out_of_bounds() {
    const bool was = t_out_of_bounds;
    t_out_of_bounds = false;
    return was;
}

const char* variant_name() { return active_variant().name; }

}  // namespace vorpane::kernel
