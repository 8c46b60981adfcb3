// verdicts.cpp: the check of every verdict, the independent decision on a disagreement, and its
// report.
#include "framework/verdicts.hpp"

#include <algorithm>
#include <functional>

#include "framework/independent_arithmetic.hpp"
#include "framework/kernel/divides.hpp"
#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/primality.hpp"
#include "framework/run.hpp"
#include "framework/small_primes.hpp"
#include "framework/texts.hpp"
#include "framework/worker_places.hpp"

namespace vorpane {

namespace {
// Counted against the CPU of the calling worker, logged and printed at once; under the lock, as
// every output of the run. The verdict that disagreed was computed and checked on this thread, so on
// its CPU when the thread is pinned.
template <typename... Args>
void report(const MessagePair& pair, uint64_t c, Args... args) {
    platform::EventLock guard(job_lock());
    const Place place = place_of_this_thread();
    report_computation_error(place, pair, c, place.text(), args...);
}

void report_disagreement(uint64_t c, bool division_says_prime) {
    report(division_says_prime ? texts::kComputationErrorDivisionSaysPrime
                               : texts::kComputationErrorDivisionSaysComposite,
           c);
}

// Both implementations of the strong tests: nothing either calls composite is listed.
bool both_tests_say_prime(uint64_t c) { return is_prime64(c) && independent::is_prime64(c); }

// A composite that trial division let through, whose least prime factor p the table should have held:
// the table file on the disk decides. Lacking it too, the file is damaged and every run would list c
// again; holding it, the table went wrong in memory after its checks, a fault of this machine named
// with the CPU that met it. Either way this run ends here, its break point kept.
void blame_table(unsigned k, uint64_t c, uint64_t p) {
    const DivisorSource& source = divisor_source();
    if (p > kLargestSmallPrime && source.table_file != nullptr && !source.holds(k, static_cast<uint32_t>(p))) {
        platform::EventLock guard(job_lock());
        if (source.check_file != nullptr && source.check_file(static_cast<uint32_t>(p)) == TableFileState::sound) {
            const Place place = place_of_this_thread();
            report_computation_error(place, texts::kMemoryFault, place.text(), static_cast<uint32_t>(p),
                                     source.table_file, c, p, c / p);
            end_process(1);
        }
        fail(texts::kTableFileDamaged, source.table_file, c, p, c / p, source.table_file);
    }
}

// After a disagreement about c (reported by the caller): every method examines it anew. A transient
// fault does not come back; a method that is wrong every time is outvoted only by a proof (a factor) or
// by all the others agreeing, else c waits in the record for the next start.
Verdict examine_again(unsigned k, uint64_t c, ReferenceDivisor reference, bool division_said_prime) {
    const uint64_t factor = independent::least_prime_factor(c);
    if (factor != 0 && factor < c) {
        // Confirmed by a plain remainder inside the factor search. Trial division missed it: through a
        // table that lacks it, or through a fault of the machine.
        if (division_said_prime) blame_table(k, c, factor);
        return Verdict::composite;
    }
    const uint32_t divisor = reference(k, c);
    if (properly_divides(c, divisor)) return Verdict::composite;
    // The reference found no divisor that divides (a divisor it names that does not is no answer).
    if (factor == c && both_tests_say_prime(c)) return Verdict::prime;
    platform::EventLock guard(job_lock());
    const Place place = place_of_this_thread();
    say_bilingual(Route::log_and_print, texts::kUndecided, c, place.text());
    keep_undecided(c);
    return Verdict::undecided;
}

// Trial division dropped c without naming a divisor (a divided group), yet the test calls it prime.
Verdict settle_dropped(unsigned k, uint64_t c, ReferenceDivisor reference) {
    report_disagreement(c, false);
    return examine_again(k, c, reference, false);
}

bool contains(const uint64_t* values, uint32_t count, uint64_t value) {
    return std::find(values, values + count, value) != values + count;
}
}  // namespace

DivisorSource& divisor_source() {
    static DivisorSource source;
    return source;
}

Verdict settle_candidate(unsigned k, uint64_t c, uint32_t divisor, ReferenceDivisor reference) {
    if (kernel::take_out_of_bounds()) report(texts::kComputationErrorOutOfBounds, c);
    if (divisor != 0) {
        if (properly_divides(c, divisor)) return Verdict::composite;  // proof enough
        // The kernel named a divisor that does not divide: a computation error whatever c is.
        report(texts::kComputationErrorWrongDivisor, c, divisor);
        return examine_again(k, c, reference, false);
    }
    // Trial division and the test agree: no second computation of the test is needed.
    if (is_prime64(c)) return Verdict::prime;
    report_disagreement(c, true);
    return examine_again(k, c, reference, true);
}

uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference) {
    if (kernel::take_out_of_bounds()) report(texts::kComputationErrorOutOfBounds, space.gathered[0]);
    // The survivors in the order of the gathered candidates (descending), so one walk pairs them.
    uint64_t* survivors = space.scratch;
    std::copy(space.slots, space.slots + count, survivors);
    std::sort(survivors, survivors + count, std::greater<>());
    bool overruled = false;
    uint32_t s = 0;
    for (uint32_t g = 0; g < gathered; ++g) {
        const uint64_t c = space.gathered[g];
        // A survivor that was never gathered (or is there twice) is no candidate of this group: trial
        // division put forward a number the check cannot list.
        for (; s < count && survivors[s] > c; ++s) {
            overruled = true;
            report_disagreement(survivors[s], true);
        }
        const bool survived = s < count && survivors[s] == c;
        if (survived) ++s;
        bool listed = false;
        if (survived) {
            listed = is_prime64(c);
            if (!listed) {
                overruled = true;
                report_disagreement(c, true);
                listed = examine_again(k, c, reference, true) == Verdict::prime;
            }
        } else if (is_prime64(c)) {
            overruled = true;
            // Decided at gathering (and reported there) when its small divisor was overruled.
            listed = contains(space.settled, settled, c) ? both_tests_say_prime(c)
                                                         : settle_dropped(k, c, reference) == Verdict::prime;
        }
        space.listed[g] = listed ? 1 : 0;
    }
    for (; s < count; ++s) {
        overruled = true;
        report_disagreement(survivors[s], true);
    }
    if (!overruled) return count;

    // Rebuild the list: the survivors that are to be listed, in slot order, each once; then the
    // candidates that trial division dropped wrongly, in gathering order.
    const auto index_of = [&](uint64_t c) {
        const uint64_t* at = std::lower_bound(space.gathered, space.gathered + gathered, c, std::greater<>());
        return at != space.gathered + gathered && *at == c ? static_cast<uint32_t>(at - space.gathered) : gathered;
    };
    uint32_t listed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t g = index_of(space.slots[i]);
        if (g < gathered && space.listed[g] == 1) {
            space.listed[g] = 2;
            space.scratch[listed++] = space.slots[i];
        }
    }
    for (uint32_t g = 0; g < gathered; ++g) {
        if (space.listed[g] == 1) space.scratch[listed++] = space.gathered[g];
    }
    std::copy(space.scratch, space.scratch + listed, space.slots);
    return listed;
}

}  // namespace vorpane
