// verdicts.cpp: the check of every verdict, the majority of three on a disagreement, and its report.
#include "framework/verdicts.hpp"

#include <algorithm>
#include <atomic>
#include <functional>

#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/primality.hpp"
#include "framework/run.hpp"
#include "framework/texts.hpp"

namespace vorpane {

namespace {
std::atomic<uint32_t> g_errors{0};

const MessagePair& error_pair(bool division_says_prime) {
    return division_says_prime ? texts::kComputationErrorDivisionSaysPrime
                               : texts::kComputationErrorDivisionSaysComposite;
}

// Counted, logged and printed at once; under the lock, as every output of the run.
void report(unsigned k, uint64_t c, bool division_says_prime) {
    platform::EventLock guard(job_lock());
    ++g_errors;
    say(Route::log_and_print, error_pair(division_says_prime), c, k + 1);
}

// Trial division and the check disagree on c: the reference decides, the disagreement is reported.
// A reference that names a divisor the hardware divide refuses agrees with neither: the machine
// cannot be trusted to go on, and the run ends here with its break-point file kept.
bool decide_by_reference(unsigned k, uint64_t c, bool division_says_prime, ReferenceDivisor reference) {
    const uint32_t divisor = reference(k, c);
    if (divisor != 0 && !properly_divides(c, divisor)) {
        platform::EventLock guard(job_lock());
        fail(error_pair(division_says_prime), c, k + 1);
    }
    report(k, c, division_says_prime);
    return divisor == 0;
}

bool contains(const uint64_t* values, uint32_t count, uint64_t value) {
    return std::find(values, values + count, value) != values + count;
}
}  // namespace

bool settle_single(unsigned k, uint64_t c, uint32_t divisor, ReferenceDivisor reference) {
    if (divisor != 0) {
        // A divisor that divides is proof enough; one that does not leaves the verdict to the test.
        if (properly_divides(c, divisor) || !is_prime64(c)) return false;
        return decide_by_reference(k, c, false, reference);
    }
    if (is_prime64(c)) return true;
    return decide_by_reference(k, c, true, reference);
}

uint32_t settle_group(unsigned k, const GroupSpace& space, uint32_t gathered, uint32_t count, uint32_t settled,
                      ReferenceDivisor reference) {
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
            report(k, survivors[s], true);
        }
        const bool survived = s < count && survivors[s] == c;
        if (survived) ++s;
        bool listed = is_prime64(c);
        if (listed != survived) {
            overruled = true;
            if (!survived && contains(space.settled, settled, c)) {
                listed = true;  // decided at gathering, reported there
            } else {
                listed = decide_by_reference(k, c, survived, reference);
            }
        }
        space.listed[g] = listed ? 1 : 0;
    }
    for (; s < count; ++s) {
        overruled = true;
        report(k, survivors[s], true);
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
