// divides_portable.cpp: the reference kernels, plain remainders; every other variant is checked
// against these and hands them the rare blocks where a divisor divides.
#include "framework/kernel/portable.hpp"

namespace vorpane::kernel::portable {

namespace {
inline bool properly_divides(uint64_t c, uint64_t d) { return c % d == 0 && d < c; }
// One divisor against every occupied slot in slot order; a dropped slot takes the last candidate
// and is tested again with the same divisor.
uint32_t drop_divisible(uint64_t* slots, uint32_t count, uint64_t d) {
    for (uint32_t s = 0; s < count;) {
        if (properly_divides(slots[s], d)) {
            slots[s] = slots[--count];
        } else {
            ++s;
        }
    }
    return count;
}
}  // namespace

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (properly_divides(c, table[i])) return i;
    }
    return to;
}

uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    for (size_t i = from; i < to && count > 0; ++i) count = drop_divisible(slots, count, table[i]);
    return count;
}

uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to) {
    for (uint64_t d = from; d <= to; d += 2) {
        if (properly_divides(c, d)) return static_cast<uint32_t>(d);
    }
    return 0;
}

uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    for (uint64_t d = from; d <= to && count > 0; d += 2) count = drop_divisible(slots, count, d);
    return count;
}

}  // namespace vorpane::kernel::portable
