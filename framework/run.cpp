// run.cpp: the shared plumbing of the 64-bit run.
#include "framework/run.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

#include "framework/kernel/self_test.hpp"
#include "framework/kernel/variants.hpp"
#include "framework/log.hpp"
#include "framework/platform/thread.hpp"
#include "framework/platform/tick.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"
#include "framework/verdicts.hpp"
#include "framework/worker_places.hpp"

namespace vorpane {

namespace {
// Never destroyed: the last worker may still be returning from set() while main returns.
platform::AutoResetEvent& g_lock = *new platform::AutoResetEvent(true);
platform::AutoResetEvent& g_done = *new platform::AutoResetEvent(false);

// Writes the record of this moment to the break-point file and hands it to the checkpointer.
void save_record(unsigned writer, uint64_t writer_next, uint32_t elapsed) {
    RunState& r = run();
    const RunRecord record = current_record(writer, writer_next, elapsed);
    // Under the job lock, so one buffer serves every writer.
    static char bytes[kRunRecordBytes];
    r.breakpoint.save_bytes(bytes, format_run_record(record, r.checkpointer.synced(), bytes, sizeof bytes));
    r.checkpointer.offer(record, record.end);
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
    r.undecided_count = 0;
    r.reexamine = 0;
}

RunRecord current_record(unsigned writer, uint64_t writer_next, uint32_t elapsed) {
    RunState& r = run();
    RunRecord record;
    record.threads = r.threads;
    record.elapsed = elapsed;
    for (uint32_t k = 0; k < r.threads; ++k) {
        if (k == writer) {
            record.position[k] = writer_next;
        } else {
            const uint64_t position = r.thread[k].position.load();
            record.position[k] = position == 0 ? 0 : r.thread[k].undecided.load();
        }
        record.n[k] = r.thread[k].n.load();
    }
    record.undecided_count = r.undecided_count;
    std::copy(r.undecided, r.undecided + r.undecided_count, record.undecided);
    record.tracked = true;
    record.seq = ++r.seq;
    record.end = r.results.end();
    record.from = r.pending > 0 ? r.resume_from : record.end;
    return record;
}

void open_results() {
    RunState& r = run();
    const Settings& s = settings();
    if (!r.results.open()) {
        r.breakpoint.close();
        fail(texts::kFailOpeningFile, kResultFile);
    }
    take_over_result_file();
    // The state the run starts from reaches the disk before anything of the run does: the result file
    // as it stands (with what the repair changed), the names of the files, then the first copy.
    if (!r.results.file().sync_data()) fail(texts::kFailWritingFile, kResultFile);
    const uint64_t synced = r.results.end();
    if (!platform::sync_folder_of(kResultFile)) fail(texts::kFailWritingFile, kResultFile);
    RunRecord start = current_record(kNoWriter, 0, r.saved_elapsed);
    static char bytes[kRunRecordBytes];
    const std::size_t length = format_run_record(start, synced, bytes, sizeof bytes);
    if (!r.breakpoint.copies().write(bytes, length)) fail(texts::kFailWritingFile, r.breakpoint.copies().name());
    // A break point that could not be used is replaced at once, so that it never stands for this job.
    if (r.breakpoint_replaced) r.breakpoint.save_bytes(bytes, length);
    if (!r.results.write_header(r.profile->program_name, s.group, r.threads)) {
        r.breakpoint.close();
        fail(texts::kFailWritingFile, kResultFile);
    }
    r.checkpointer.start<RunRecord>(r.results.file(), kResultFile, r.breakpoint.copies(), format_run_record, synced,
                                    g_lock);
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
    // The job's last record, which the break point and its copies keep: every thread done, the
    // undecided numbers left for the next start.
    if (r.undecided_count > 0) save_record(kNoWriter, 0, elapsed);
    // Every line is on the disk before the final pair says the run is done, and before the break
    // point that would redo it is deleted.
    r.checkpointer.finish();
    if (errors == 0) {
        say(Route::log_and_print, texts::kRunFinished, r.minimal, r.maximum, kResultFile, elapsed * 0.001);
    } else {
        say_bilingual(Route::log_and_print, texts::kRunFailedTest, errors, r.minimal, r.maximum, failed_cpus(),
                      elapsed * 0.001);
    }
    if (r.undecided_count > 0) {
        // The break point stays, with the undecided numbers in it (the copies hold the same final
        // record): the next start examines exactly them again.
        say(Route::log_and_print, texts::kUndecidedKept, r.undecided_count, r.profile->breakpoint_name);
        make_log_durable();
        r.results.close();
        r.breakpoint.close();
        return 1;
    }
    make_log_durable();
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
    place_worker(k);
    return k;
}

bool next_candidate(uint64_t c, uint64_t& next) {
    const RunState& r = run();
    if (c < r.step || c - r.step < r.minimal) return false;
    next = c - r.step;
    return true;
}

namespace {
bool is_undecided(uint64_t c) {
    const RunState& r = run();
    return std::find(r.undecided, r.undecided + r.undecided_count, c) != r.undecided + r.undecided_count;
}

void forget_undecided(uint64_t c) {
    RunState& r = run();
    uint64_t* const end = std::remove(r.undecided, r.undecided + r.undecided_count, c);
    r.undecided_count = static_cast<uint32_t>(end - r.undecided);
}

// Under the job lock, the lines of primes thread k found, between two records: first one that still
// covers them but already holds their elapsed time, so a cut-off before the lines are written never
// lets a resumed run list primes with times below those already in the file; then, once `move_past`
// has moved the run's state past them (returning what thread k saves), the record that counts them as
// done. Neither is synced here: the checkpointer puts the lines on the disk before any copy that
// counts them, and a start after a power failure takes this record only when the result file shows
// its lines whole.
template <typename MovePast>
void write_lines(unsigned k, const uint64_t* primes, std::size_t count, MovePast move_past) {
    RunState& r = run();
    platform::EventLock guard(g_lock);
    // The tick is read under the lock, so times in the result file never go backwards.
    const uint32_t now = platform::tick_ms();
    r.latest_tick = now;
    const uint32_t elapsed = now - r.origin;
    const uint64_t position = r.thread[k].position.load();
    save_record(k, position == 0 ? 0 : r.thread[k].undecided.load(), elapsed);
    std::size_t passed_over = 0;
    if (!r.results.write_primes(primes, count, elapsed, k + 1, now - r.last_output.load(), &passed_over)) {
        fail(texts::kFailWritingFile, kResultFile);
    }
    r.pending -= passed_over < r.pending ? passed_over : r.pending;
    save_record(k, move_past(), elapsed);
    r.last_output = now;
}
}  // namespace

void keep_undecided(uint64_t c) {
    RunState& r = run();
    if (is_undecided(c)) return;
    if (r.undecided_count == kMaxUndecided) fail(texts::kTooManyUndecided, kMaxUndecided);
    r.undecided[r.undecided_count++] = c;
    // At once in the break point: every thread saves the candidate it examines, c among them, so the
    // record that keeps c never runs ahead of it.
    save_record(kNoWriter, 0, r.latest_tick.load() - r.origin);
}

void reexamine_undecided(unsigned k, uint32_t (*first_divisor)(unsigned k, uint64_t c, uint32_t n, bool show_progress),
                         ReferenceDivisor reference) {
    RunState& r = run();
    uint64_t numbers[kMaxUndecided];
    uint32_t count = 0;
    {
        platform::EventLock guard(g_lock);
        count = r.reexamine;
        std::copy(r.undecided, r.undecided + count, numbers);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t c = numbers[i];
        // Stays undecided (and in the list) when the methods disagree again.
        const Verdict verdict = is_candidate(c) ? settle_candidate(k, c, first_divisor(k, c, r.profile->initial_n, false),
                                                                   reference)
                                                : Verdict::composite;
        if (verdict == Verdict::undecided) continue;
        if (verdict == Verdict::prime) {
            // As for any prime: the record keeps c while its line is written, and moves past it only
            // after, so a cut-off in between lists it once (the start passes over a listed one).
            write_lines(k, &c, 1, [&] {
                const uint64_t position = r.thread[k].position.load();
                forget_undecided(c);
                return position == 0 ? 0 : r.thread[k].undecided.load();
            });
        } else {
            platform::EventLock guard(g_lock);
            forget_undecided(c);
        }
    }
}

void output_primes(unsigned k, const uint64_t* primes, std::size_t count) {
    RunState& r = run();
    write_lines(k, primes, count, [&] {
        const uint64_t position = r.thread[k].position.load();
        uint64_t next = 0;
        if (position == 0 || !next_candidate(position, next)) next = 0;
        // Every record written from now on, by any thread, counts these primes as done: until the
        // worker moves on, the thread's undecided value would still point at them (at its group's first
        // candidate), and a record of another thread would send a resumed run over them again.
        r.thread[k].undecided = next;
        return next;
    });
}

void print_progress(unsigned k, double percent, bool group_gathered) {
    RunState& r = run();
    const uint32_t now = platform::tick_ms();
    r.latest_tick = now;
    const char* format = group_gathered ? "%c%5.2f %% ,  %u ms   ( thread %u , +%u ms )"
                                        : "%c%5.2f %% ,  %u ms   ( thread %u ,  +%u ms )";
    print_progress_line(k, format, 13, percent, now - r.origin, k + 1, now - r.last_output.load());
}

platform::AutoResetEvent& job_lock() {
    return g_lock;
}

void end_worker(unsigned k) {
    RunState& r = run();
    // The thread's last progress is shown, not left for the next line of another.
    show_progress();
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
