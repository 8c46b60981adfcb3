// run.cpp: the shared plumbing of the 64-bit run.
#include "framework/run.hpp"

#include <cinttypes>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/kernel/self_test.hpp"
#include "framework/kernel/variants.hpp"
#include "framework/platform/thread.hpp"
#include "framework/platform/tick.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"
#include "framework/verdicts.hpp"

namespace vorpane {

namespace {
// Never destroyed: the last worker may still be returning from set() while main returns.
platform::AutoResetEvent& g_lock = *new platform::AutoResetEvent(true);
platform::AutoResetEvent& g_done = *new platform::AutoResetEvent(false);

// The largest candidate of the class of `position` (odd, stepping by `step`) not above maximum, or 0.
uint64_t clamp_into_range(uint64_t position, uint64_t step, uint64_t maximum) {
    if (position <= maximum) return position;
    const uint64_t over = position - maximum;
    const uint64_t steps = over / step + (over % step != 0);
    if (steps > position / step) return 0;
    const uint64_t lowered = position - steps * step;
    return lowered == 0 ? 0 : lowered;
}

void read_position_block(char* line) {
    RunState& r = run();
    for (uint32_t k = 0; k < r.threads; ++k) {
        const bool whole = r.breakpoint.block_line(line);
        // A cut-off record can end inside a number; trusting the shorter number would skip candidates.
        if (!whole && line[0] != '\0') fail(texts::kBreakpointValueMismatch, line);
        const uint64_t value = parse_integer64_or_fail(line);
        const uint64_t position = value % 2 == 1 ? clamp_into_range(value, r.step, r.maximum) : 0;
        r.thread[k].position = position;
        r.thread[k].undecided = position;
    }
}

void read_n_block(char* line) {
    RunState& r = run();
    for (uint32_t k = 0; k < r.threads; ++k) {
        const bool whole = r.breakpoint.block_line(line);
        if (!whole && line[0] != '\0') fail(texts::kBreakpointValueMismatch, line);
        const uint32_t n = parse_decimal(line, 12);
        if (!r.profile->n_acceptable(n)) fail(texts::kBreakpointValueMismatch, line);
        r.thread[k].n = n;
        r.thread[k].n_square = r.profile->n_square(n);
    }
}

// A saved divisor n whose square does not reach the saved position would leave divisors untried and
// prove composites prime (a cut "n=" line reads as 0); such an n goes back to its initial value,
// which is always right, only slower.
void distrust_short_divisors() {
    RunState& r = run();
    for (uint32_t k = 0; k < r.threads; ++k) {
        ThreadState& t = r.thread[k];
        if (t.n != r.profile->initial_n && t.n_square < t.position) {
            t.n = r.profile->initial_n;
            t.n_square = r.profile->n_square(r.profile->initial_n);
        }
    }
}

std::size_t format_record(char* out, std::size_t capacity, unsigned writer, uint64_t writer_next, uint32_t elapsed) {
    RunState& r = run();
    int used = std::snprintf(out, capacity, "file=%s\nth=%u\nt=%u\ni=\n", kResultFile, r.threads, elapsed);
    for (uint32_t k = 0; k < r.threads; ++k) {
        uint64_t saved;
        if (k == writer) {
            saved = writer_next;
        } else {
            const uint64_t position = r.thread[k].position.load();
            saved = position == 0 ? 0 : r.thread[k].undecided.load();
        }
        used += std::snprintf(out + used, capacity - used, "%" PRIu64 "\n", saved);
    }
    used += std::snprintf(out + used, capacity - used, "n=\n");
    for (uint32_t k = 0; k < r.threads; ++k) {
        used += std::snprintf(out + used, capacity - used, "%u\n", r.thread[k].n.load());
    }
    return static_cast<std::size_t>(used);
}
}  // namespace

RunState& run() {
    static RunState state;
    return state;
}

uint32_t integer_sqrt(uint64_t c) {
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(c)));
    while (root > 0xFFFFFFFFu || root * root > c) --root;
    while (root < 0xFFFFFFFFu && (root + 1) * (root + 1) <= c) ++root;
    return static_cast<uint32_t>(root);
}

void prepare_range(const RunProfile& profile) {
    // The kernels the workers will run must agree with the reference before anything is examined.
    const kernel::Kernels& kernels = kernel::working_variant();
    if (!kernel::passes_self_test(kernels)) fail(texts::kSelfTestFailed, kernels.name);
    Settings& s = settings();
    RunState& r = run();
    r.profile = &profile;
    if (s.maximum < s.minimal) std::swap(s.minimal, s.maximum);
    r.threads = s.threads;
    r.step = 2u * s.threads;
    r.minimal = s.minimal;
    r.maximum = s.maximum;
    // The largest odd number not above maximum: an even maximum must not put a candidate above the
    // interval.
    const uint64_t top = s.maximum % 2 == 1 ? s.maximum : s.maximum - (s.maximum > 0 ? 1 : 0);
    for (uint32_t k = 0; k < r.threads; ++k) {
        ThreadState& t = r.thread[k];
        const uint64_t offset = 2u * k;
        const uint64_t start = top % 2 == 1 && top > offset ? top - offset : 0;
        t.position = start;
        t.undecided = start;
        t.n = profile.initial_n;
        t.n_square = profile.n_square(profile.initial_n);
    }
    r.saved_elapsed = 0;
}

void resume_or_create() {
    RunState& r = run();
    if (!r.breakpoint.open_for_resume(r.profile->breakpoint_name)) return;
    char line[kLineBuffer];
    const char* v;
    while (r.breakpoint.next_line(line)) {
        if ((v = match_key(line, "file="))) {
            if (std::string_view(v) != kResultFile) fail(texts::kBreakpointNameMismatch, kResultFile);
        } else if (match_key(line, "i=")) {
            read_position_block(line);
        } else if (match_key(line, "n=")) {
            read_n_block(line);
        } else if ((v = match_key(line, "t="))) {
            r.saved_elapsed = parse_decimal(v, 12);
        } else if ((v = match_key(line, "th="))) {
            if (parse_decimal(v, 12) != r.threads) fail(texts::kBreakpointThreadsMismatch, r.threads);
        } else {
            fail(texts::kUnknownParameter, line);
        }
    }
    distrust_short_divisors();
    say(Route::log, texts::kLastBreakPoint, kResultFile, r.thread[0].position.load(), r.saved_elapsed * 0.001);
}

void open_results() {
    RunState& r = run();
    const Settings& s = settings();
    if (!r.results.open()) {
        r.breakpoint.close();
        fail(texts::kFailOpeningFile, kResultFile);
    }
    if (!r.results.write_header(r.profile->program_name, s.group, r.threads)) {
        r.breakpoint.close();
        fail(texts::kFailWritingFile, kResultFile);
    }
}

void run_workers(void (*entry)(void*)) {
    RunState& r = run();
    const uint32_t now = platform::tick_ms();
    r.last_output = now;
    r.latest_tick = now;
    r.origin = now - r.saved_elapsed;
    r.next_thread = 0;
    r.finished_threads = 0;
    if (!platform::start_thread(entry, nullptr)) fail(texts::kFailStartingThread);
    g_done.wait();
}

int finish_run() {
    RunState& r = run();
    const uint32_t elapsed = r.last_output.load() - r.origin;
    print_text("\n");
    // Every disagreement was decided and the result file is exact, but the machine failed the test.
    const uint32_t errors = computation_errors();
    if (errors == 0) {
        say(Route::log_and_print, texts::kRunFinished, r.minimal, r.maximum, kResultFile, elapsed * 0.001);
    } else {
        say(Route::log_and_print, texts::kRunFailedTest, errors, r.minimal, r.maximum, elapsed * 0.001);
    }
    r.results.close();
    const int deleted = r.breakpoint.finish();
    return errors == 0 ? deleted : 1;
}

unsigned begin_worker(void (*entry)(void*)) {
    RunState& r = run();
    const unsigned k = r.next_thread.load();
    if (k + 1 < r.threads) {
        r.next_thread = k + 1;
        if (!platform::start_thread(entry, nullptr)) {
            platform::EventLock guard(g_lock);
            fail(texts::kFailStartingThread);
        }
    }
    return k;
}

bool next_candidate(uint64_t c, uint64_t& next) {
    const RunState& r = run();
    if (c < r.step || c - r.step < r.minimal) return false;
    next = c - r.step;
    return true;
}

void output_primes(unsigned k, const uint64_t* primes, std::size_t count) {
    RunState& r = run();
    platform::EventLock guard(g_lock);
    // The tick is read under the lock, so times in the result file never go backwards.
    const uint32_t now = platform::tick_ms();
    r.latest_tick = now;
    const uint32_t elapsed = now - r.origin;
    const uint64_t position = r.thread[k].position.load();
    char record[1024];
    // First the time: a record that still covers these primes but already holds their elapsed time,
    // so a cut-off before the lines below are written never lets a resumed run list primes with
    // times below those already in the file.
    const uint64_t undecided = position == 0 ? 0 : r.thread[k].undecided.load();
    r.breakpoint.save_record(
        std::string_view(record, format_record(record, sizeof record, k, undecided, elapsed)));
    if (!r.results.write_primes(primes, count, elapsed, k + 1, now - r.last_output.load())) {
        fail(texts::kFailWritingFile, kResultFile);
    }
    // Then the record that moves past them.
    uint64_t next = 0;
    if (position == 0 || !next_candidate(position, next)) next = 0;
    r.breakpoint.save_record(std::string_view(record, format_record(record, sizeof record, k, next, elapsed)));
    r.last_output = now;
}

void print_progress(unsigned k, double percent, bool group_gathered) {
    RunState& r = run();
    const uint32_t now = platform::tick_ms();
    r.latest_tick = now;
    const char* format = group_gathered ? "%c%5.2f %% ,  %u ms   ( thread %u , +%u ms )"
                                        : "%c%5.2f %% ,  %u ms   ( thread %u ,  +%u ms )";
    print_format(format, 13, percent, now - r.origin, k + 1, now - r.last_output.load());
}

platform::AutoResetEvent& job_lock() { return g_lock; }

void end_worker(unsigned k) {
    RunState& r = run();
    r.thread[k].position.store(0);
    // Every thread passes here exactly once, so exactly one of them is the last; it alone may list 2
    // and release the driver, which closes the files.
    // The thread count is read before the count of finished threads is raised, so nothing of this
    // thread touches the run state after the last one may have released the driver.
    const uint32_t threads = r.threads;
    if (r.finished_threads.fetch_add(1) + 1 != threads) return;
    // 2 is the one even prime; the odd classes never reach it, so the last thread lists it.
    if (r.minimal <= 2 && r.maximum >= 2 && !r.two_listed.exchange(true)) {
        const uint64_t two = 2;
        output_primes(k, &two, 1);
    }
    g_done.set();
}

}  // namespace vorpane
