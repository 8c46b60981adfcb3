// fault.cpp: reads VORPANE_FAULT and wraps the 64-bit kernels in lies for the test builds. The lies
// are told only through the kernels the workers call; the portable functions under their own names
// (the reference path) and the checks never see them.
#include "framework/kernel/fault.hpp"

#include <cstdlib>
#include <cstring>

#include "framework/platform/cpus.hpp"

namespace vorpane::fault {

namespace {
Fault parse(const char* text) {
    Fault f;
    if (text == nullptr) return f;
    const auto value_after = [text](const char* prefix, uint64_t& value) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(text, prefix, length) != 0) return false;
        char* end = nullptr;
        value = std::strtoull(text + length, &end, 10);
        return end != text + length && *end == '\0';
    };
    if (std::strcmp(text, "kernel") == 0) {
        f.kind = Kind::kernel;
    } else if (value_after("miss:", f.value)) {
        f.kind = Kind::miss;
    } else if (value_after("invent:", f.value)) {
        f.kind = Kind::invent;
    } else if (value_after("segment:", f.value)) {
        f.kind = Kind::segment;
    } else if (value_after("cpu:", f.value)) {
        f.kind = Kind::cpu;
    } else if (value_after("check:", f.value)) {
        f.kind = Kind::check;
    } else if (std::strncmp(text, "memory:", 7) == 0) {
        // memory:<i>:<v>, both decimal.
        char* end = nullptr;
        const uint64_t index = std::strtoull(text + 7, &end, 10);
        if (end == text + 7 || *end != ':') return f;
        const char* value = end + 1;
        const uint64_t replacement = std::strtoull(value, &end, 10);
        if (end == value || *end != '\0' || replacement > UINT32_MAX) return f;
        f = {Kind::memory, index, static_cast<uint32_t>(replacement)};
    }
    return f;
}

const kernel::Kernels* g_honest = nullptr;

// What the kernels do with candidate c here and now.
enum class Lie { none, miss, invent };
thread_local bool t_worker = false;

// cpu:<k>: about one candidate in 1024 (by a hash of c, so a lie repeats when the same core meets the
// same candidate) is chosen, and only on CPU k; half of the chosen get their divisors missed, half get
// one invented.
Lie unstable_core_lie(uint64_t c) {
    const uint64_t hash = c * 0x9E3779B97F4A7C15ull;
    if (!t_worker || (hash >> 54) != 0) return Lie::none;
    if (platform::current_cpu() != injected().value) return Lie::none;
    return (hash >> 53) & 1 ? Lie::miss : Lie::invent;
}

// miss:<n> and invent:<n> lie about n alone, everywhere; cpu:<k> as above.
Lie lie_about(uint64_t c) {
    switch (injected().kind) {
        case Kind::miss: return c == injected().value ? Lie::miss : Lie::none;
        case Kind::invent: return c == injected().value ? Lie::invent : Lie::none;
        case Kind::cpu: return unstable_core_lie(c);
        default: return Lie::none;
    }
}

// The group with the candidates lied about taken out before the honest kernel runs: a missed one is
// put back as if no divisor divided it, an invented one stays dropped as if one did.
template <typename Divide>
uint32_t group_lying(uint64_t* slots, uint32_t count, Divide divide) {
    uint64_t missed[64];
    uint32_t missed_count = 0;
    for (uint32_t s = 0; s < count;) {
        const Lie lie = lie_about(slots[s]);
        if (lie == Lie::none || (lie == Lie::miss && missed_count == 64)) {
            ++s;
            continue;
        }
        if (lie == Lie::miss) missed[missed_count++] = slots[s];
        slots[s] = slots[--count];
    }
    if (count > 0) count = divide(slots, count);
    for (uint32_t m = 0; m < missed_count; ++m) slots[count++] = missed[m];
    return count;
}

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    switch (lie_about(c)) {
        case Lie::miss: return to;
        case Lie::invent: return from;
        case Lie::none: break;
    }
    return g_honest->first_divisor(c, table, from, to);
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    return group_lying(slots, count, [&](uint64_t* s, uint32_t n) {
        return g_honest->divide_group(s, n, table, from, to);
    });
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    switch (lie_about(c)) {
        case Lie::miss: return 0;
        case Lie::invent: return from <= to ? from : 0;
        case Lie::none: break;
    }
    return g_honest->first_odd_divisor(c, from, to);
}

uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    return group_lying(slots, count, [&](uint64_t* s, uint32_t n) {
        return g_honest->divide_group_odd(s, n, from, to);
    });
}

// kernel: no divisor is ever found, so the self-test's first composite case tells.
size_t first_divisor_blind(uint64_t, const uint32_t*, size_t, size_t to) { return to; }
uint32_t divide_group_blind(uint64_t*, uint32_t count, const uint32_t*, size_t, size_t) { return count; }
uint32_t first_odd_divisor_blind(uint64_t, uint32_t, uint32_t) { return 0; }
uint32_t divide_group_odd_blind(uint64_t*, uint32_t count, uint32_t, uint32_t) { return count; }
}  // namespace

void lie_on_this_worker() { t_worker = true; }

const Fault& injected() {
    static const Fault f = parse(std::getenv("VORPANE_FAULT"));
    return f;
}

const kernel::Kernels& lying(const kernel::Kernels& honest) {
    static kernel::Kernels wrapped{};
    switch (injected().kind) {
        case Kind::miss:
        case Kind::invent:
        case Kind::cpu:
            g_honest = &honest;
            wrapped = {honest.name, first_divisor, divide_group, first_odd_divisor, divide_group_odd};
            return wrapped;
        case Kind::kernel:
            wrapped = {honest.name, first_divisor_blind, divide_group_blind, first_odd_divisor_blind,
                       divide_group_odd_blind};
            return wrapped;
        default: return honest;
    }
}

void spoil_table_entries(uint32_t* entries, uint64_t first_index, uint64_t count) {
    const Fault& f = injected();
    if (f.kind == Kind::memory && f.value >= first_index && f.value - first_index < count) {
        entries[f.value - first_index] = f.replacement;
    }
}

}  // namespace vorpane::fault
