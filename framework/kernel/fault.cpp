// fault.cpp: reads VORPANE_FAULT and wraps the 64-bit kernels in lies for the test builds. The lies
// are told only through the kernels the workers call; the portable functions under their own names
// (the reference path) and the checks never see them.
#include "framework/kernel/fault.hpp"

#include <cstdlib>
#include <cstring>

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
    }
    return f;
}

const kernel::Kernels* g_honest = nullptr;

bool is_target(uint64_t c) { return c == injected().value; }

// The group with the target taken out before the honest kernel runs: miss puts it back as if no
// divisor divided it, invent leaves it dropped as if one did.
template <typename Divide>
uint32_t group_lying(uint64_t* slots, uint32_t count, Divide divide) {
    bool held = false;
    for (uint32_t s = 0; s < count && !held; ++s) {
        if (is_target(slots[s])) {
            slots[s] = slots[--count];
            held = true;
        }
    }
    if (count > 0) count = divide(slots, count);
    if (held && injected().kind == Kind::miss) slots[count++] = injected().value;
    return count;
}

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    if (!is_target(c)) return g_honest->first_divisor(c, table, from, to);
    return injected().kind == Kind::miss ? to : from;
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    return group_lying(slots, count, [&](uint64_t* s, uint32_t n) {
        return g_honest->divide_group(s, n, table, from, to);
    });
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    if (!is_target(c)) return g_honest->first_odd_divisor(c, from, to);
    return injected().kind == Kind::miss || from > to ? 0 : from;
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

const Fault& injected() {
    static const Fault f = parse(std::getenv("VORPANE_FAULT"));
    return f;
}

const kernel::Kernels& lying(const kernel::Kernels& honest) {
    static kernel::Kernels wrapped{};
    switch (injected().kind) {
        case Kind::miss:
        case Kind::invent:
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

}  // namespace vorpane::fault
