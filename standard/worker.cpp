// worker.cpp: single and group mode over the in-memory divisor table. Divisors are tried only up to
// the candidate's square root and never reject the candidate itself, so every interval is listed
// exactly, the numbers inside the table's own range included; above 4294967291^2 nothing changes.
#include "standard/worker.hpp"

#include <algorithm>

#include "framework/kernel/divides.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/candidates.hpp"
#include "standard/divisor_table.hpp"

namespace vorpane::standard {

namespace {
// Progress lines fall after the divisions by the entries whose index is a multiple of these.
constexpr size_t kSingleProgressEvery = 67108864;
constexpr size_t kGroupProgressEvery = 262144;

// Entries of table[0, end) not above the square root of c: all the divisors c needs.
size_t entries_needed(const DivisorTable& table, size_t end, uint64_t c) {
    const uint32_t root = integer_sqrt(c);
    return static_cast<size_t>(std::upper_bound(table.entries, table.entries + end, root) - table.entries);
}

// The first progress index at or above `from`.
size_t next_mark(size_t from, size_t every) { return (from + every - 1) / every * every; }

// Divides c by table[0, to) in pieces that end at the progress indices.
bool divisor_found(unsigned k, uint64_t c, size_t to, bool show_progress) {
    const DivisorTable& table = divisor_table();
    size_t from = 0;
    while (from < to) {
        const size_t mark = next_mark(from, kSingleProgressEvery);
        const size_t end = std::min(mark + 1, to);
        if (kernel::first_divisor(c, table.entries, from, end) != end) return true;
        if (show_progress && end == mark + 1) print_progress(k, static_cast<double>(mark) * percent_scale(), false);
        from = end;
    }
    return false;
}

void single_mode(unsigned k) {
    RunState& r = run();
    ThreadState& t = r.thread[k];
    const DivisorTable& table = divisor_table();
    const bool show_progress = settings().checkpoint != 0;
    uint32_t n = t.n;
    uint64_t n_square = t.n_square;
    uint64_t limit = limit_for(n_square, r.minimal);
    uint64_t c = t.position;
    for (;;) {
        if (c < r.minimal) return;
        t.undecided = c;
        t.position = c;
        bool composite = !is_candidate(c);
        if (!composite && c <= limit && n > 0) {
            // One entry per candidate: the candidates fall by at most one step, so n keeps up with the
            // square root from above and a record's n always covers its saved position.
            const uint64_t old_square = n_square;
            --n;
            n_square = index_square(n);
            limit = limit_for(n_square, r.minimal);
            t.n = n;
            t.n_square = n_square;
            composite = c == old_square;
        }
        if (!composite) composite = divisor_found(k, c, entries_needed(table, size_t{n} + 1, c), show_progress);
        if (!composite) output_primes(k, &c, 1);
        if (!next_candidate(c, c)) return;
    }
}

// Divides the group by table[from, to) in pieces that end at the progress indices.
uint32_t divide_group_in_pieces(unsigned k, uint64_t* slots, uint32_t count, size_t from, size_t to,
                                bool show_progress) {
    const DivisorTable& table = divisor_table();
    while (from < to && count > 0) {
        const size_t mark = next_mark(from, kGroupProgressEvery);
        const size_t end = std::min(mark + 1, to);
        count = kernel::divide_group(slots, count, table.entries, from, end);
        if (count > 0 && show_progress && end == mark + 1) {
            print_progress(k, static_cast<double>(mark) * percent_scale(), false);
        }
        from = end;
    }
    return count;
}

void group_mode(unsigned k) {
    const RunState& r = run();
    const DivisorTable& table = divisor_table();
    const uint32_t group = settings().group;
    const bool show_progress = settings().checkpoint != 0;
    uint64_t* slots = group_slots(k, group);
    uint64_t c = r.thread[k].position;
    if (c < r.minimal) return;
    for (;;) {
        const Gathered gathered = gather_group(k, c, slots, group);
        if (gathered.count == 0) return;
        // A full group passed the small primes already; one cut short by the interval's end is divided
        // from the start again, which changes nothing but the first progress line.
        const size_t from = gathered.full ? kSmallPrimeCount : 0;
        if (show_progress) print_progress(k, static_cast<double>(from) * percent_scale(), true);
        const size_t to = entries_needed(table, table.size, largest_of(slots, gathered.count));
        const uint32_t count = divide_group_in_pieces(k, slots, gathered.count, from, to, show_progress);
        if (count > 0) output_primes(k, slots, count);
        if (!gathered.full || !next_candidate(c, c)) return;
    }
}
}  // namespace

void worker_thread(void*) {
    const unsigned k = begin_worker(worker_thread);
    if (run().thread[k].position != 0) {
        if (settings().group > 1) {
            group_mode(k);
        } else {
            single_mode(k);
        }
    }
    end_worker(k);
}

}  // namespace vorpane::standard
