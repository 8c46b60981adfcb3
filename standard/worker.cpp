// worker.cpp: single and group mode over the in-memory divisor table. Divisors are tried only up to
// the candidate's square root and never reject the candidate itself, so every interval is listed
// exactly, the numbers inside the table's own range included; above 4294967291^2 nothing changes.
#include "standard/worker.hpp"

#include <algorithm>

#include "framework/kernel/divides.hpp"
#include "framework/kernel/portable.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/worker_loop.hpp"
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

// Divides c by table[0, to) in pieces that end at the progress indices; the divisor found, or 0.
uint32_t first_divisor_up_to(unsigned k, uint64_t c, size_t to, bool show_progress) {
    const DivisorTable& table = divisor_table();
    size_t from = 0;
    while (from < to) {
        const size_t mark = next_mark(from, kSingleProgressEvery);
        const size_t end = std::min(mark + 1, to);
        const size_t found = kernel::first_divisor(c, table.entries, from, end);
        if (found != end) return table.entries[found];
        if (show_progress && end == mark + 1) print_progress(k, static_cast<double>(mark) * percent_scale(), false);
        from = end;
    }
    return 0;
}

uint32_t lower_index(uint32_t n) { return n > 0 ? n - 1 : n; }

uint32_t first_divisor(unsigned k, uint64_t c, uint32_t n, bool show_progress) {
    return first_divisor_up_to(k, c, entries_needed(divisor_table(), size_t{n} + 1, c), show_progress);
}

// Every entry up to the square root of c, by the portable kernel in one pass.
uint32_t reference_divisor(unsigned, uint64_t c) {
    const DivisorTable& table = divisor_table();
    const size_t to = entries_needed(table, table.size, c);
    const size_t found = kernel::portable::first_divisor(c, table.entries, 0, to);
    return found == to ? 0 : table.entries[found];
}

// A full group passed the small primes already; one cut short by the interval's end is divided from
// the start again, which changes nothing but the first progress line.
size_t group_start(bool full) { return full ? kSmallPrimeCount : 0; }

double gathered_percent(bool full) { return static_cast<double>(group_start(full)) * percent_scale(); }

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

uint32_t divide_group(unsigned k, uint64_t* slots, uint32_t count, bool full, bool show_progress) {
    const DivisorTable& table = divisor_table();
    const size_t to = entries_needed(table, table.size, largest_of(slots, count));
    return divide_group_in_pieces(k, slots, count, group_start(full), to, show_progress);
}

constexpr DivisionSteps kSteps{lower_index, first_divisor, gathered_percent, divide_group, reference_divisor};
}  // namespace

void worker_thread(void*) { run_worker(worker_thread, kSteps); }

}  // namespace vorpane::standard
