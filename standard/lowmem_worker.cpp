// lowmem_worker.cpp: single and group mode over the table file, one slice at a time, each slice read
// window by window. A pass stops at the first window that begins above the largest divisor needed (the
// bound or the square root), so a divisor equal to it is still tried; what lies past it is not read.
#include "standard/lowmem_worker.hpp"

#include <algorithm>

#include "framework/candidates.hpp"
#include "framework/kernel/divides.hpp"
#include "framework/kernel/portable.hpp"
#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/texts.hpp"
#include "framework/worker_loop.hpp"
#include "tables/table_integrity.hpp"

#if VORPANE_FAULT_INJECTION
#include "framework/kernel/fault.hpp"
#endif

namespace vorpane::standard {

StreamedTable& streamed_table() {
    static StreamedTable table;
    return table;
}

namespace {
// Entries of the file in the thread's window.
struct Window {
    const uint32_t* entries;
    uint32_t count;
};

uint32_t entry_at(uint64_t index) {
    const StreamedTable& t = streamed_table();
    uint32_t entry = 0;
    if (!t.file->read_at(static_cast<int64_t>(index * 4u), &entry, sizeof entry)) {
        platform::EventLock guard(job_lock());
        fail(vorpane::texts::kErrorReadingFile, t.name);
    }
    return entry;
}

uint32_t slice_count() {
    const StreamedTable& t = streamed_table();
    return (t.entries + t.slice_entries - 1) / t.slice_entries;
}

// Reads `count` entries from entry `first` on into thread k's window. A positioned read moves no
// shared file position, so the threads read side by side without the job lock: taken for every
// window, the lock made the threads copy one after the other and wait for each other far more often
// than they divided (calvor_f single mode on the default interval: 14 s with the lock, 7 s without).
// A short read ends the run, under the lock like every other message of a thread.
Window fill_window(unsigned k, uint64_t first, uint32_t count) {
    const StreamedTable& t = streamed_table();
    uint32_t* window = t.windows + uint64_t{k} * t.window_entries;
    if (!t.file->read_at(static_cast<int64_t>(first * 4u), window, uint64_t{count} * 4u)) {
        platform::EventLock guard(job_lock());
        fail(vorpane::texts::kErrorReadingFile, t.name);
    }
    // A zero or a stray value must never reach a division, whatever became of the file since its proof.
    const size_t good = tables::first_damaged_in_window(window, count);
    if (good != count) {
        platform::EventLock guard(job_lock());
        tables::fail_damaged_entry(t.name, first + good, window[good]);
    }
#if VORPANE_FAULT_INJECTION
    fault::spoil_table_entries(window, first, count);
#endif
    return {window, count};
}

double slice_percent(uint32_t s) {
    return (kSmallPrimeCount + static_cast<double>(s) * streamed_table().slice_entries) * percent_scale();
}

// Entries of the window not above `largest`.
uint32_t entries_up_to(const Window& window, uint32_t largest) {
    return static_cast<uint32_t>(std::upper_bound(window.entries, window.entries + window.count, largest) -
                                 window.entries);
}

enum class SliceEnd {
    before,   // the slice begins above `largest`: nothing of it was needed
    within,   // `largest` lies in the slice: no later slice is needed
    through,  // every entry of the slice was used
};

// Hands `use` the entries of slice s up to `largest`, one window after another, while it returns
// true. The window fits the processor's own cache, so the divisions read what the copy just wrote
// instead of a whole slice from memory again.
template <typename Use>
SliceEnd walk_slice(unsigned k, uint32_t s, uint32_t largest, Use use) {
    const StreamedTable& t = streamed_table();
    const uint64_t first = uint64_t{s} * t.slice_entries;
    const uint64_t end = std::min<uint64_t>(first + t.slice_entries, t.entries);
    for (uint64_t at = first; at < end; at += t.window_entries) {
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(t.window_entries, end - at));
        const Window window = fill_window(k, at, count);
        if (window.entries[0] > largest) return at == first ? SliceEnd::before : SliceEnd::within;
        const uint32_t used = entries_up_to(window, largest);
        if (!use(window.entries, used) || used < window.count) return SliceEnd::within;
    }
    return SliceEnd::through;
}

using FirstDivisor = size_t (*)(uint64_t c, const uint32_t* table, size_t from, size_t to);

// Divides c by every entry of the file up to `largest`, slice by slice; the divisor found, or 0.
uint32_t first_table_divisor(unsigned k, uint64_t c, uint32_t largest, bool show_progress,
                             FirstDivisor first_divisor) {
    const uint32_t slices = slice_count();
    uint32_t divisor = 0;
    const auto divide = [&](const uint32_t* entries, uint32_t used) {
        const size_t found = first_divisor(c, entries, 0, used);
        if (found != used) divisor = entries[found];
        return divisor == 0;
    };
    for (uint32_t s = 0; s < slices; ++s) {
        const SliceEnd end = walk_slice(k, s, largest, divide);
        if (divisor != 0) return divisor;
        if (end == SliceEnd::before) return 0;
        if (show_progress) print_progress(k, slice_percent(s), false);
        if (end == SliceEnd::within) return 0;
    }
    return 0;
}

uint32_t lower_bound_value(uint32_t n) {
    // Lowering by two keeps the bound odd, so every record stays resumable by all three calculators
    // that share "calvorl.chk"; an odd candidate below the old square has no odd factor between the
    // two bounds.
    return n > 1 ? n - 2 : n;
}

uint32_t first_divisor(unsigned k, uint64_t c, uint32_t bound, bool show_progress) {
    if (const uint32_t small = small_divisor(c)) return small;
    const uint32_t largest = std::min(bound, integer_sqrt(c));
    if (largest <= kLargestSmallPrime) return 0;
    return first_table_divisor(k, c, largest, show_progress, kernel::first_divisor);
}

// The small primes and the file up to the square root of c, by the portable kernel; the thread's own
// window is free again, since the division of c or its group is over.
uint32_t reference_divisor(unsigned k, uint64_t c) {
    if (const uint32_t small = small_divisor_by_reference(c)) return small;
    const uint32_t largest = integer_sqrt(c);
    if (largest <= kLargestSmallPrime) return 0;
    return first_table_divisor(k, c, largest, false, kernel::portable::first_divisor);
}

// The percentage of the gathering line only says where the group stands; every group is divided
// from the file's first slice.
double gathered_percent(bool full) {
    return (full ? kSmallPrimeCount : 0) * percent_scale();
}

// Divides the group by every entry of the file up to `largest`, slice by slice.
uint32_t divide_group_by_slices(unsigned k, uint64_t* slots, uint32_t count, uint32_t largest,
                                bool show_progress) {
    const uint32_t slices = slice_count();
    const auto divide = [&](const uint32_t* entries, uint32_t used) {
        count = kernel::divide_group(slots, count, entries, 0, used);
        return count > 0;
    };
    for (uint32_t s = 0; s < slices && count > 0; ++s) {
        const SliceEnd end = walk_slice(k, s, largest, divide);
        if (end == SliceEnd::before) break;
        if (count > 0 && show_progress) print_progress(k, slice_percent(s), false);
        if (end == SliceEnd::within) break;
    }
    return count;
}

uint32_t divide_group(unsigned k, uint64_t* slots, uint32_t count, bool, bool show_progress) {
    const uint32_t largest = integer_sqrt(largest_of(slots, count));
    return largest > kLargestSmallPrime ? divide_group_by_slices(k, slots, count, largest, show_progress)
                                        : count;
}

constexpr DivisionSteps kSteps{lower_bound_value, first_divisor, gathered_percent, divide_group,
                               reference_divisor};
}  // namespace

bool streamed_table_holds(unsigned k, uint32_t p) {
    const StreamedTable& t = streamed_table();
    uint64_t low = 0;
    uint64_t high = t.entries;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (entry_at(middle) < p) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == t.entries || entry_at(low) != p) return false;
    // The division met the entry in the window walk_slice reads for it, in this thread's window, which
    // is free again once a candidate or group is divided: read the same way, a fault of that memory
    // shows again.
    const uint64_t slice = low / t.slice_entries * t.slice_entries;
    const uint64_t at = slice + (low - slice) / t.window_entries * t.window_entries;
    const uint64_t end = std::min<uint64_t>(slice + t.slice_entries, t.entries);
    const Window window = fill_window(k, at, static_cast<uint32_t>(std::min<uint64_t>(t.window_entries, end - at)));
    return window.entries[low - at] == p;
}

void lowmem_worker_thread(void*) {
    run_worker(lowmem_worker_thread, kSteps);
}

}  // namespace vorpane::standard
