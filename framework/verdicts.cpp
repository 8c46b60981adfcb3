// verdicts.cpp: the check of every verdict, the independent decision on a disagreement, and its
// report.
#include "framework/verdicts.hpp"

#include <algorithm>
#include <atomic>
#include <functional>

#include "framework/independent_arithmetic.hpp"
#include "framework/kernel/divides.hpp"
#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/primality.hpp"
#include "framework/run.hpp"
#include "framework/small_primes.hpp"
#include "framework/texts.hpp"

namespace vorpane {

namespace {
std::atomic<uint32_t> g_errors{0};

// Counted, logged and printed at once; under the lock, as every output of the run.
template <typename... Args>
void report(const MessagePair& pair, Args... args) {
    platform::EventLock guard(job_lock());
    ++g_errors;
    say(Route::log_and_print, pair, args...);
}

void report_disagreement(unsigned k, uint64_t c, bool division_says_prime) {
    report(division_says_prime ? texts::kComputationErrorDivisionSaysPrime
                               : texts::kComputationErrorDivisionSaysComposite,
           c, k + 1);
}

// Both implementations of the strong tests: nothing either calls composite is listed.
bool both_tests_say_prime(uint64_t c) { return is_prime64(c) && independent::is_prime64(c); }

// Trial division said prime and the test says composite: c is not listed. When a factor found
// without the table shows c composite and the table file should have held that factor, the file is
// damaged: every run would list c again, so this one ends here, its break point kept.
void refuse_composite(unsigned k, uint64_t c) {
    const uint64_t p = independent::least_prime_factor(c);
    const DivisorSource& source = divisor_source();
    if (p != 0 && p < c && p > kLargestSmallPrime && source.table_file != nullptr &&
        !source.holds(static_cast<uint32_t>(p))) {
        platform::EventLock guard(job_lock());
        fail(texts::kTableFileDamaged, source.table_file, c, p, c / p, source.table_file);
    }
    report_disagreement(k, c, true);
}

// Trial division dropped c without naming a divisor (a divided group), yet the test calls it prime:
// the reference path names the divisor, which only a plain divide can confirm.
bool settle_dropped(unsigned k, uint64_t c, ReferenceDivisor reference) {
    const uint32_t divisor = reference(k, c);
    report_disagreement(k, c, false);
    return !properly_divides(c, divisor) && both_tests_say_prime(c);
}

bool contains(const uint64_t* values, uint32_t count, uint64_t value) {
    return std::find(values, values + count, value) != values + count;
}
}  // namespace

DivisorSource& divisor_source() {
    static DivisorSource source;
    return source;
}

bool settle_single(unsigned k, uint64_t c, uint32_t divisor) {
    if (kernel::take_out_of_bounds()) report(texts::kComputationErrorOutOfBounds, c, k + 1);
    if (divisor != 0) {
        if (properly_divides(c, divisor)) return false;  // proof enough
        // The kernel named a divisor that does not divide: a computation error whatever c is.
        report(texts::kComputationErrorWrongDivisor, c, k + 1, divisor);
        return both_tests_say_prime(c);
    }
    // Trial division and the test agree: no second computation of the test is needed.
    if (is_prime64(c)) return true;
    refuse_composite(k, c);
    return false;
}

uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference) {
    if (kernel::take_out_of_bounds()) report(texts::kComputationErrorOutOfBounds, space.gathered[0], k + 1);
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
            report_disagreement(k, survivors[s], true);
        }
        const bool survived = s < count && survivors[s] == c;
        if (survived) ++s;
        bool listed = false;
        if (survived) {
            listed = is_prime64(c);
            if (!listed) {
                overruled = true;
                refuse_composite(k, c);
            }
        } else if (is_prime64(c)) {
            overruled = true;
            // Decided at gathering (and reported there) when its small divisor was overruled.
            listed = contains(space.settled, settled, c) ? both_tests_say_prime(c) : settle_dropped(k, c, reference);
        }
        space.listed[g] = listed ? 1 : 0;
    }
    for (; s < count; ++s) {
        overruled = true;
        report_disagreement(k, survivors[s], true);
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

uint32_t computation_errors() { return g_errors.load(); }

}  // namespace vorpane
