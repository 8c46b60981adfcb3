// worker.cpp: single and group mode of the small-data calculator. A divisor is tried only while its
// square does not pass the candidate, and never rejects the candidate itself, so every interval of
// 64-bit numbers is listed exactly, small ones included.
#include "smalldata/worker.hpp"

#include <algorithm>

#include "framework/candidates.hpp"
#include "framework/kernel/divides.hpp"
#include "framework/kernel/portable.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/worker_loop.hpp"
#include "smalldata/profile.hpp"

namespace vorpane::smalldata {

namespace {
// The next divisor value at which a progress line falls: the smallest d >= from with d mod every = 1.
uint64_t next_progress_divisor(uint64_t from, uint64_t every) {
    const uint64_t base = (from - 1) / every * every + 1;
    return base >= from ? base : base + every;
}

// Odd divisors from 65523 to `last`, in pieces that end at the progress divisors; the divisor
// found, or 0.
uint32_t first_odd_divisor(unsigned k, uint64_t c, uint32_t last, bool show_progress) {
    uint64_t from = kFirstOddDivisor;
    while (from <= last) {
        const uint64_t mark = next_progress_divisor(from, kSingleProgressEvery);
        const uint64_t to = std::min<uint64_t>(mark, last);
        const uint32_t found = kernel::first_odd_divisor(c, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
        if (found != 0) return found;
        if (show_progress && to == mark) print_progress(k, to * percent_scale(), false);
        from = to + 2;
    }
    return 0;
}

uint32_t lower_bound_value(uint32_t n) {
    // Lowering by two keeps the bound odd, so every record stays resumable.
    return n > 1 ? n - 2 : n;
}

uint32_t first_divisor(unsigned k, uint64_t c, uint32_t bound, bool show_progress) {
    if (const uint32_t small = small_divisor(c)) return small;
    if (bound < kFirstOddDivisor) return 0;
    return first_odd_divisor(k, c, std::min(bound, integer_sqrt(c)), show_progress);
}

// The small primes and every odd number from 65523 up to the square root of c, by the portable kernel.
uint32_t reference_divisor(unsigned, uint64_t c) {
    if (const uint32_t small = small_divisor_by_reference(c)) return small;
    const uint32_t last = std::min(integer_sqrt(c), kLargestPrime32);
    return last < kFirstOddDivisor ? 0 : kernel::portable::first_odd_divisor(c, kFirstOddDivisor, last);
}

double gathered_percent(bool full) {
    // The table value at which the last candidate stopped: the guard when the group filled.
    return (full ? kSmallPrimeGuard : small_primes()[0]) * percent_scale();
}

// Divides the group by the odd divisors from 65523 to `last`, with progress lines at their divisors.
uint32_t divide_by_odd_divisors(unsigned k, uint64_t* slots, uint32_t count, uint32_t last, bool show_progress) {
    uint64_t from = kFirstOddDivisor;
    while (from <= last && count > 0) {
        const uint64_t mark = next_progress_divisor(from, kGroupProgressEvery);
        const uint64_t to = std::min<uint64_t>(mark, last);
        count = kernel::divide_group_odd(slots, count, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
        if (count > 0 && show_progress && to == mark) print_progress(k, to * percent_scale(), false);
        from = to + 2;
    }
    return count;
}

uint32_t divide_group(unsigned k, uint64_t* slots, uint32_t count, bool, bool show_progress) {
    const uint32_t bound = run().thread[k].n;  // never changed in group mode
    if (bound < kFirstOddDivisor) return count;
    return divide_by_odd_divisors(k, slots, count, std::min(bound, integer_sqrt(largest_of(slots, count))),
                                  show_progress);
}

constexpr DivisionSteps kSteps{lower_bound_value, first_divisor, gathered_percent, divide_group, reference_divisor};
}  // namespace

void worker_thread(void*) { run_worker(worker_thread, kSteps); }

}  // namespace vorpane::smalldata
