// candidates.cpp: the small-prime stage shared by every 64-bit worker.
#include "framework/candidates.hpp"

#include <algorithm>
#include <array>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/portable.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/verdicts.hpp"

namespace vorpane {

// A group call passes one thread's share, and group times threads is checked against
// kMaxGroupSlots when the configuration is read, so every call fits the kernel's limit.
static_assert(kMaxGroupSlots == kernel::kMaxGroupCount, "a group call may hand in every slot there is");

namespace {
// Static like the slots: nothing is allocated while the workers run.
std::array<uint64_t, kMaxGroupSlots> g_slots;
std::array<uint64_t, kMaxGroupSlots> g_gathered;
std::array<uint64_t, kMaxGroupSlots> g_settled;
std::array<uint64_t, kMaxGroupSlots> g_scratch;
std::array<uint8_t, kMaxGroupSlots> g_listed;

// Small primes not above the square root of c: primes above it are never needed.
size_t small_primes_needed(uint64_t c) {
    const SmallPrimeTable& table = small_primes();
    // Counts the table's primes up to the integer square root by upper_bound: for c = 100 the root
    // is 10, and the count is 4 (2, 3, 5, 7).
    const uint32_t root = integer_sqrt(c);
    return static_cast<size_t>(std::upper_bound(table.begin(), table.begin() + kSmallPrimeCount, root) -
                               table.begin());
}

// The kernel's search returns the end index when no prime divides, and that maps to 0.
uint32_t divisor_at(size_t index, size_t end) { return index == end ? 0 : small_primes()[index]; }
}  // namespace

uint32_t small_divisor(uint64_t c) {
    const size_t needed = small_primes_needed(c);
    return divisor_at(kernel::first_divisor(c, small_primes().data(), 0, needed), needed);
}

uint32_t small_divisor_by_reference(uint64_t c) {
    const size_t needed = small_primes_needed(c);
    return divisor_at(kernel::portable::first_divisor(c, small_primes().data(), 0, needed), needed);
}

uint64_t limit_for(uint64_t n_square, uint64_t minimal) {
    // For example, n_square 49 and minimal 100 give 99, while minimal 0 leaves n_square and never
    // wraps below zero.
    return std::max(n_square, minimal == 0 ? uint64_t{0} : minimal - 1);
}

GroupSpace group_space(unsigned k, uint32_t group) {
    // Thread k takes indices k*group up to (k+1)*group in every array, so threads never share a
    // slot.
    const uint64_t first = uint64_t{k} * group;
    return {g_slots.data() + first, g_gathered.data() + first, g_settled.data() + first, g_scratch.data() + first,
            g_listed.data() + first};
}

Gathered gather_group(unsigned k, uint64_t& c, const GroupSpace& space, uint32_t group, ReferenceDivisor reference) {
    ThreadState& t = run().thread[k];
    // This is set once, before anything is stored, so a record written mid-gathering still counts
    // the whole group as undecided.
    t.undecided = c;
    uint32_t count = 0;
    uint32_t settled = 0;
    for (;;) {
        t.position = c;
        if (is_candidate(c)) {
            const uint32_t divisor = small_divisor(c);
            if (divisor == 0) {
                space.slots[count++] = c;
            } else if (settle_single(k, c, divisor, reference)) {
                // Trial division was overruled: the candidate joins the group as decided.
                space.slots[count++] = c;
                space.settled[settled++] = c;
            }
        }
        // Tested before stepping, so c stays on the candidate that filled the group.
        if (count == group) return {count, true, settled};
        if (!next_candidate(c, c)) return {count, false, settled};
    }
}

uint64_t largest_of(const uint64_t* slots, uint32_t count) { return *std::max_element(slots, slots + count); }

}  // namespace vorpane
