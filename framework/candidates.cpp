// candidates.cpp: the small-prime stage shared by every 64-bit worker.
#include "framework/candidates.hpp"

#include <algorithm>
#include <array>

#include "framework/kernel/divides.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"

namespace vorpane {

namespace {
std::array<uint64_t, kMaxGroupSlots> g_slots;
}  // namespace

bool has_small_divisor(uint64_t c) {
    const SmallPrimeTable& table = small_primes();
    // Primes above the square root are never needed, and trying them could only cost time.
    const uint32_t root = integer_sqrt(c);
    const auto needed = static_cast<size_t>(
        std::upper_bound(table.begin(), table.begin() + kSmallPrimeCount, root) - table.begin());
    return kernel::first_divisor(c, table.data(), 0, needed) != needed;
}

uint64_t limit_for(uint64_t n_square, uint64_t minimal) {
    return std::max(n_square, minimal == 0 ? uint64_t{0} : minimal - 1);
}

uint64_t* group_slots(unsigned k, uint32_t group) { return g_slots.data() + uint64_t{k} * group; }

Gathered gather_group(unsigned k, uint64_t& c, uint64_t* slots, uint32_t group) {
    ThreadState& t = run().thread[k];
    t.undecided = c;
    uint32_t count = 0;
    for (;;) {
        t.position = c;
        if (is_candidate(c) && !has_small_divisor(c)) slots[count++] = c;
        if (count == group) return {count, true};
        if (!next_candidate(c, c)) return {count, false};
    }
}

uint64_t largest_of(const uint64_t* slots, uint32_t count) { return *std::max_element(slots, slots + count); }

}  // namespace vorpane
