// worker.cpp: single and group mode of the small-data calculator. A divisor is tried only while its
// square does not pass the candidate, and never rejects the candidate itself, so every interval of
// 64-bit numbers is listed exactly, small ones included.
#include "smalldata/worker.hpp"

#include <algorithm>

#include "framework/candidates.hpp"
#include "framework/kernel/divides.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "smalldata/profile.hpp"

namespace vorpane::smalldata {

namespace {
// The next divisor value at which a progress line falls: the smallest d >= from with d mod every = 1.
uint64_t next_progress_divisor(uint64_t from, uint64_t every) {
    const uint64_t base = (from - 1) / every * every + 1;
    return base >= from ? base : base + every;
}

// Odd divisors from 65523 to `last`, in pieces that end at the progress divisors.
bool odd_divisor_found(unsigned k, uint64_t c, uint32_t last, bool show_progress) {
    uint64_t from = kFirstOddDivisor;
    while (from <= last) {
        const uint64_t mark = next_progress_divisor(from, kSingleProgressEvery);
        const uint64_t to = std::min<uint64_t>(mark, last);
        if (kernel::first_odd_divisor(c, static_cast<uint32_t>(from), static_cast<uint32_t>(to)) != 0) return true;
        if (show_progress && to == mark) print_progress(k, to * percent_scale(), false);
        from = to + 2;
    }
    return false;
}

void single_mode(unsigned k) {
    RunState& r = run();
    ThreadState& t = r.thread[k];
    const bool show_progress = settings().checkpoint != 0;
    uint32_t bound = t.n;
    uint64_t bound_square = t.n_square;
    uint64_t limit = limit_for(bound_square, r.minimal);
    uint64_t c = t.position;
    for (;;) {
        if (c < r.minimal) return;
        t.undecided = c;
        t.position = c;
        bool composite = !is_candidate(c);
        if (!composite && c <= limit && bound > 1) {
            // Lowering by two keeps the bound odd, so every record stays resumable.
            const uint64_t old_square = bound_square;
            bound -= 2;
            bound_square = uint64_t{bound} * bound;
            limit = limit_for(bound_square, r.minimal);
            t.n = bound;
            t.n_square = bound_square;
            composite = c == old_square;
        }
        if (!composite) composite = has_small_divisor(c);
        if (!composite && bound >= kFirstOddDivisor) {
            const uint32_t last = std::min(bound, integer_sqrt(c));
            composite = odd_divisor_found(k, c, last, show_progress);
        }
        if (!composite) output_primes(k, &c, 1);
        if (!next_candidate(c, c)) return;
    }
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

void group_mode(unsigned k) {
    RunState& r = run();
    ThreadState& t = r.thread[k];
    const uint32_t group = settings().group;
    const bool show_progress = settings().checkpoint != 0;
    uint64_t* slots = group_slots(k, group);
    uint64_t c = t.position;
    if (c < r.minimal) return;
    for (;;) {
        const Gathered gathered = gather_group(k, c, slots, group);
        if (gathered.count == 0) return;
        uint32_t count = gathered.count;
        if (show_progress) {
            // The table value at which the last candidate stopped: the guard when the group filled.
            const uint32_t stopped_at = gathered.full ? kSmallPrimeGuard : small_primes()[0];
            print_progress(k, stopped_at * percent_scale(), true);
        }
        if (t.n >= kFirstOddDivisor) {
            const uint32_t last = std::min(t.n.load(), integer_sqrt(largest_of(slots, count)));
            count = divide_by_odd_divisors(k, slots, count, last, show_progress);
        }
        if (count > 0) output_primes(k, slots, count);
        if (!gathered.full || !next_candidate(c, c)) return;
    }
}
}  // namespace

void worker_thread(void*) {
    const unsigned k = begin_worker(worker_thread);
    ThreadState& t = run().thread[k];
    if (t.position != 0) {
        if (settings().group > 1) {
            group_mode(k);
        } else {
            single_mode(k);
        }
    }
    end_worker(k);
}

}  // namespace vorpane::smalldata
