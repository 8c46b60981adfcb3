// worker_loop.cpp: single and group mode around the calculators' division steps.
#include "framework/worker_loop.hpp"

#include <algorithm>

#include "framework/candidates.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/verdicts.hpp"

namespace vorpane {

namespace {
// Walks the class downward from the saved position until c falls below r.minimal or next_candidate
// has none, lowering n by at most one step per candidate and listing c only when settle_single
// confirms it prime.
void single_mode(unsigned k, const DivisionSteps& steps) {
    RunState& r = run();
    ThreadState& t = r.thread[k];
    const bool show_progress = settings().checkpoint != 0;
    uint32_t n = t.n;
    uint64_t n_square = t.n_square;
    uint64_t limit = limit_for(n_square, r.minimal);
    uint64_t c = t.position;
    for (;;) {
        if (c < r.minimal) return;
        // Both are stored before c is worked on, so the thread's state names the candidate in
        // hand.
        t.undecided = c;
        t.position = c;
        if (is_candidate(c)) {
            bool square = false;
            const uint32_t lowered = steps.lower(n);
            // lower returns n itself when it cannot go lower, so stepping stops at the bottom of
            // the divisors; c must also not exceed the limit drawn from n_square and r.minimal.
            if (c <= limit && lowered != n) {
                // One step per candidate: the candidates fall by one step of the class, so n keeps up
                // with their square root from above and a record's n always covers its saved position.
                square = c == n_square;
                n = lowered;
                n_square = r.profile->n_square(n);
                limit = limit_for(n_square, r.minimal);
                t.n = n;
                t.n_square = n_square;
            }
            // A candidate equal to the n_square being stepped past takes its integer square root
            // as divisor instead of a search.
            const uint32_t divisor = square ? integer_sqrt(c) : steps.first_divisor(k, c, n, show_progress);
            if (settle_single(k, c, divisor, steps.reference_divisor)) output_primes(k, &c, 1);
        }
        if (!next_candidate(c, c)) return;
    }
}

// Gathers a group, keeps an unchanged copy in space.gathered, lets divide_group shrink the slots
// and has settle_group check them; an empty group, a group cut short or no next candidate ends the
// loop.
void group_mode(unsigned k, const DivisionSteps& steps) {
    const RunState& r = run();
    const uint32_t group = settings().group;
    const bool show_progress = settings().checkpoint != 0;
    const GroupSpace space = group_space(k, group);
    uint64_t c = r.thread[k].position;
    if (c < r.minimal) return;
    for (;;) {
        const Gathered gathered = gather_group(k, c, space, group, steps.reference_divisor);
        if (gathered.count == 0) return;
        if (show_progress) print_progress(k, steps.gathered_percent(gathered.full), true);
        std::copy(space.slots, space.slots + gathered.count, space.gathered);
        uint32_t count = steps.divide_group(k, space.slots, gathered.count, gathered.full, show_progress);
        count = settle_group(k, space, gathered.count, count, gathered.settled, steps.reference_divisor);
        if (count > 0) output_primes(k, space.slots, count);
        if (!gathered.full || !next_candidate(c, c)) return;
    }
}
}  // namespace

void run_worker(void (*entry)(void*), const DivisionSteps& steps) {
    const unsigned k = begin_worker(entry);
    // Only worker 0 examines the undecided candidates kept in the record, and does so before its
    // own class; a position of 0 leaves the class unrun.
    if (k == 0) reexamine_undecided(k, steps.first_divisor, steps.reference_divisor);
    if (run().thread[k].position != 0) {
        if (settings().group > 1) {
            group_mode(k, steps);
        } else {
            single_mode(k, steps);
        }
    }
    end_worker(k);
}

}  // namespace vorpane
