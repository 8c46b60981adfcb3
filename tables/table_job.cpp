// table_job.cpp: the resumable job that builds a table file: worker threads trial-divide segments of
// the odd numbers 65537 .. 4294967291 handed out in ascending order, and a chain of segment records
// lets the data file grow strictly in order, with a break-point record after every write-out.
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include "framework/breakpoint.hpp"
#include "framework/checkpointer.hpp"
#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/platform/thread.hpp"
#include "framework/platform/tick.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "framework/worker_places.hpp"
#include "tables/table_integrity.hpp"
#include "tables/divides32.hpp"
#include "tables/job_hooks.hpp"
#include "tables/job_record.hpp"
#include "tables/job_resume.hpp"
#include "tables/segment_check.hpp"
#include "tables/segment_pool.hpp"
#include "tables/self_test32.hpp"
#include "tables/table_file.hpp"
#include "tables/texts.hpp"

#if VORPANE_FAULT_INJECTION
#include <cstring>

#include "framework/kernel/fault.hpp"
#endif

namespace vorpane::tables {

namespace {
constexpr uint64_t kSegmentNumbers = 4194304;   // few lock round trips per candidate
constexpr uint32_t kPoolWaitMs = 30000;         // no free record: wait for a write-out to return some
// Entries trial division stores between two checks: the entries and the check's bits are still in the
// near caches when the check reads them (a whole buffer checked at once cost a fifth more CPU time in
// the factor job).
constexpr uint32_t kCheckedEntries = 8192;

struct Job {
    const TableLayout* layout = nullptr;
    SegmentPool pool;
    platform::File data;
    BreakpointFile breakpoint;
    Checkpointer checkpointer;
    uint64_t seq = 0;  // records of the job so far, over all its runs
    Sieve32 sieve = nullptr;
    const Divisors32* divisors = nullptr;
    CheckList check_list = CheckList::primes;
    std::unique_ptr<SegmentCheck[]> checks;  // one per worker, by display number - 1
    uint32_t written = 0;          // entries in the data file: the record's "c="
    uint32_t launched = 0;         // worker threads started
    uint32_t numbered = 0;         // display numbers taken
    uint32_t prime_count_used = 0;  // prime variant: small primes whose square reaches the last segment
    uint32_t origin = 0;
    bool completed = false;
    std::atomic<uint32_t> last_tick{0};
    std::atomic<uint32_t> live_workers{0};
};

Job g_job;
// Never destroyed: a worker may still be returning from set() when the process ends.
platform::AutoResetEvent& g_lock = *new platform::AutoResetEvent(true);
platform::AutoResetEvent& g_done = *new platform::AutoResetEvent(false);
AfterDataWrite g_after_data_write = nullptr;
uint32_t g_pool_records = 0;

uint32_t elapsed() { return g_job.last_tick.load() - g_job.origin; }
void touch_tick() { g_job.last_tick = platform::tick_ms(); }

// The candidate range is exhausted once the current record starts at the last candidate.
bool all_handed_out() { return g_job.pool[g_job.pool.current()].start >= kLargestPrime32; }

void write_entries(const uint32_t* entries, uint32_t count) {
    Job& j = g_job;
    if (!j.data.write(entries, size_t{count} * 4)) fail(vorpane::texts::kFailWritingFile, j.layout->data_file);
    j.written += count;
    if (g_after_data_write != nullptr) g_after_data_write(j.written);
}

// Written only after the data it counts: a kill never leaves a record ahead of its entries. Neither is
// synced here: the checkpointer puts the entries on the disk before any copy that counts them, and a
// start after a power failure reads back what a record counts beyond the entries a sync put there.
void save_record(uint32_t head_start) {
    Job& j = g_job;
    JobRecord record;
    record.start = head_start;
    record.written = j.written;
    record.saved_time = elapsed();
    record.seq = ++j.seq;
    char bytes[512];
    const std::size_t length =
        format_job_record(*j.layout, record, static_cast<uint32_t>(j.checkpointer.synced()), bytes, sizeof bytes);
    // Like a data write, a record that cannot be written ends the job; the one last written still
    // matches the data file.
    j.breakpoint.save_bytes(bytes, length);
    j.checkpointer.offer(record, record.written);
}

std::size_t format_copy(const JobRecord& record, uint64_t synced, char* out, std::size_t capacity) {
    return format_job_record(*g_job.layout, record, static_cast<uint32_t>(synced), out, capacity);
}

void print_saved(unsigned display, uint32_t head_start) {
    const double percent = head_start * percent_scale();
    print_progress_line(display - 1, "%c%5.2f %% ,  %u ms   ( thread %u )  / save %5.2f %%", 13, percent, elapsed(),
                        display, percent);
}

void write_out(unsigned display) {
    Job& j = g_job;
    const uint32_t freed = j.pool.write_out([](SegmentRecord& r) {
        if (r.count > 0) write_entries(r.buffer, static_cast<uint32_t>(r.count));
    });
    if (freed == 0) return;
    const uint32_t head_start = j.pool[j.pool.head()].start;
    save_record(head_start);
    print_saved(display, head_start);
}

// By the thread that found everything handed out and written, after it gave up the lock: no other
// worker writes anything any more.
void complete() {
    Job& j = g_job;
    // Lost entries would give a table with a gap; keep the break point for a look instead.
    if (j.written != j.layout->entries) fail(texts::kIncompleteEnd, j.layout->data_file, j.written, j.layout->entries);
    // The whole file is on the disk before the break point that would redo its end is deleted: a power
    // failure afterwards leaves a complete file, never a complete-looking one with holes.
    j.checkpointer.finish();
    j.data.close();
    // The digest describes the file as it is on the disk; written before the break point goes, a
    // power failure in between only makes the next start prove the file and write it again.
    write_table_digest(*j.layout);
    std::ignore = j.breakpoint.finish();  // a stale break point is ignored once the file is complete
    touch_tick();
    print_text("\n");
    say(Route::log_and_print, texts::kFinished, j.layout->data_file, elapsed() * 0.001);
    g_done.set();
}

// Under the lock, which it gives up while it sleeps. Returns false when `owner` is the head record
// and no free record is to be had: the caller must not wait then, since every other thread may be
// waiting for this one's write-out.
bool wait_for_free_record(uint32_t owner) {
    Job& j = g_job;
    while (!j.pool.has_free() && !j.pool.grow()) {
        if (owner != kEndOfChain && owner == j.pool.head()) return false;
        g_lock.set();
        platform::sleep_ms(kPoolWaitMs);
        g_lock.wait();
    }
    return true;
}

// Prime variant: small primes whose square is at most `end`. Extra divisors below 65537 never
// reject a prime, so a whole segment can use the count for its last candidate.
uint32_t primes_for(uint64_t end) {
    Job& j = g_job;
    const SmallPrimeTable& primes = small_primes();
    while (j.prime_count_used < kSmallPrimeCount &&
           uint64_t{primes[j.prime_count_used]} * primes[j.prime_count_used] <= end) {
        ++j.prime_count_used;
    }
    return j.prime_count_used;
}

struct Segment {
    uint32_t record;
    uint32_t start;
    uint32_t end;
    uint32_t blocks;
};

// Where the check of a buffer stands: its entries from `from` on, for the candidates above `above`,
// are not checked yet.
struct Unchecked {
    uint32_t above;
    uint32_t from;
};

// Under the lock. Nothing when every segment has been handed out.
std::optional<Segment> take_segment() {
    Job& j = g_job;
    if (all_handed_out()) return std::nullopt;
    std::ignore = wait_for_free_record(kEndOfChain);
    // Another thread may have taken the last segment while this one slept.
    if (all_handed_out()) return std::nullopt;
    const uint32_t start = j.pool[j.pool.current()].start;
    // In 64 bits: the last segment starts at 4290838527, whose 32-bit end would wrap to 65535.
    const uint64_t wide_end = uint64_t{start} + kSegmentNumbers;
    const uint32_t end = wide_end > kLargestPrime32 ? kLargestPrime32 : static_cast<uint32_t>(wide_end);
    const uint32_t record = j.pool.take_current(end);
    const uint32_t divisors = j.layout->primes_only ? primes_for(end) : kFactorDivisorCount;
    return Segment{record, start, end, (divisors + kDivisorBlock - 1) / kDivisorBlock};
}

void worker(void*);

void start_worker() {
    Job& j = g_job;
    ++j.launched;
    ++j.live_workers;
    if (!platform::start_thread(worker, nullptr)) {
        --j.live_workers;
        --j.launched;
    }
}

#if VORPANE_FAULT_INJECTION
// segment:<i>: trial division loses the first entry it stores for the segment starting at i.
bool drops_first_entry(uint32_t segment_start) {
    return fault::injected().kind == fault::Kind::segment && fault::injected().value == segment_start;
}

// kernel: a sieve that takes every candidate for an entry, which the self-test must refuse.
uint32_t sieve32_storing_all(uint32_t first, uint32_t count, const Divisors32&, uint32_t, uint32_t* out,
                             uint32_t capacity, uint32_t* consumed) {
    uint32_t i = 0;
    for (; i < count && i < capacity; ++i) out[i] = first + 2 * i;
    *consumed = i;
    return i;
}
#endif

// Checks what the buffer holds beyond `unchecked` before anyone may write it; a disagreement is
// reported and the majority's entries kept, which may move where the division goes on. Outside the
// lock but for the report: the buffer is this worker's until its count is published.
void check_piece(const Segment& segment, unsigned display, uint32_t record, Unchecked& unchecked, uint32_t& filled,
                 uint32_t& next, uint32_t& left) {
    Job& j = g_job;
    const uint32_t last = next - 2;
    if (last <= unchecked.above) return;
    uint32_t* const buffer = j.pool[record].buffer;
    const Review review = j.checks[display - 1].review(
        j.check_list, *j.divisors, segment.blocks,
        Piece{unchecked.above, last, buffer + unchecked.from, filled - unchecked.from, kRecordEntries - unchecked.from});
    if (review.verdict != Verdict::agrees) {
        platform::EventLock hold(g_lock);
        // Nothing is written after a failure, so the break-point record still matches the data file.
        // Named by the CPU it happened on; the table holds the majority's entries, so the 64-bit run
        // that follows does not count it against the machine.
        const Place place = place_of_this_thread();
        say_bilingual(Route::log_and_print, texts::kComputationError, segment.start, place.text(),
                      review.division_count, review.check_count);
        if (review.verdict == Verdict::undecided) end_process(1);
    }
    filled = unchecked.from + review.kept;
    next = review.resume;
    left = (segment.end + 2 - next) / 2;
    unchecked = {next - 2, filled};
}

// Divides the segment into its records, splitting at every full buffer. What a buffer holds is checked
// every kCheckedEntries entries and at its end, before its count is published or it is written.
void divide(Segment segment, unsigned display) {
    Job& j = g_job;
    uint32_t record = segment.record;
    uint32_t filled = 0;
    uint32_t next = segment.start + 2;
    uint32_t left = (segment.end - segment.start) / 2;
    Unchecked unchecked{segment.start, 0};
#if VORPANE_FAULT_INJECTION
    bool drop_first = drops_first_entry(segment.start);
#endif
    for (;;) {
        const uint32_t unchecked_entries = filled - unchecked.from;
        if (left > 0 && filled < kRecordEntries && unchecked_entries < kCheckedEntries) {
            const uint32_t room = kRecordEntries - filled;
            const uint32_t step = kCheckedEntries - unchecked_entries;
            uint32_t consumed = 0;
            filled += j.sieve(next, left, *j.divisors, segment.blocks, j.pool[record].buffer + filled,
                              room < step ? room : step, &consumed);
            next += 2 * consumed;
            left -= consumed;
#if VORPANE_FAULT_INJECTION
            if (drop_first && filled > 0) {
                uint32_t* const buffer = j.pool[record].buffer;
                std::memmove(buffer, buffer + 1, size_t{filled - 1} * sizeof *buffer);
                --filled;
                drop_first = false;
            }
#endif
            continue;
        }
        check_piece(segment, display, record, unchecked, filled, next, left);
        // A checked piece may leave room, and a corrected one may fill the buffer before the division did.
        if (filled < kRecordEntries) {
            if (left > 0) continue;
            break;
        }
        touch_tick();
        platform::EventLock hold(g_lock);
        const uint32_t last = j.pool[record].buffer[kRecordEntries - 1];
        if (wait_for_free_record(record)) {
            j.pool[record].count = static_cast<int32_t>(kRecordEntries);
            record = j.pool.take_free_after(record, last);
            print_progress_line(display - 1, "%c%5.2f %% ,  %u ms   ( thread %u )", 13, last * percent_scale(),
                                elapsed(), display);
        } else {
            // The head owner writes its own full buffer and goes on: order is kept, nobody waits.
            write_entries(j.pool[record].buffer, kRecordEntries);
            j.pool[record].start = last;
            save_record(last);
            print_saved(display, last);
        }
        filled = 0;
        unchecked = {last, 0};
    }
    touch_tick();
    platform::EventLock hold(g_lock);
    j.pool[record].count = static_cast<int32_t>(filled);
    write_out(display);
}

void worker(void*) {
    Job& j = g_job;
    unsigned display;
    touch_tick();
    {
        platform::EventLock hold(g_lock);
        display = ++j.numbered;
        write_out(display);
    }
    place_worker(display - 1);
    bool completes = false;
    for (;;) {
        std::optional<Segment> segment;
        {
            platform::EventLock hold(g_lock);
            segment = take_segment();
            if (!segment) {
                completes = !j.completed && j.pool.head() == j.pool.current();
                if (completes) j.completed = true;
                break;
            }
            if (j.launched < settings().threads) start_worker();
        }
        divide(*segment, display);
    }
    // This thread's last progress is shown before the job's final lines.
    show_progress();
    if (completes) complete();
    --j.live_workers;
}

void open_data_file() {
    Job& j = g_job;
    const char* name = j.layout->data_file;
    if (j.written == 0) {
        if (!j.data.open(name, platform::OpenMode::create_write)) fail(vorpane::texts::kFailCreatingFile, name);
        return;
    }
    if (!j.data.open(name, platform::OpenMode::update)) fail(vorpane::texts::kFailOpeningFile, name);
    const int64_t counted = int64_t{j.written} * 4;
    if (!j.data.seek(counted)) fail(vorpane::texts::kFailSeekingFile, name);
    // Bytes past the counted entries are rewritten anyway; dropping them keeps the length honest.
    if (!j.data.truncate_here()) fail(vorpane::texts::kFailWritingFile, name);
}

// The state the job starts from reaches the disk before anything the job writes: the data file as
// resumed, the names of the files, then the first copy of the record.
void make_start_durable(uint32_t saved_time) {
    Job& j = g_job;
    const char* name = j.layout->data_file;
    if (!j.data.sync_data() || !platform::sync_folder_of(name)) fail(vorpane::texts::kFailWritingFile, name);
    JobRecord start;
    start.start = j.pool[j.pool.current()].start;
    start.written = j.written;
    start.saved_time = saved_time;
    start.seq = ++j.seq;
    char bytes[512];
    const std::size_t length = format_job_record(*j.layout, start, j.written, bytes, sizeof bytes);
    RecordCopies& copies = j.breakpoint.copies();
    if (!copies.write(bytes, length)) fail(vorpane::texts::kFailWritingFile, copies.name());
    j.checkpointer.start<JobRecord>(j.data, name, copies, format_copy, j.written, g_lock);
}

// Looks at an existing data file; true when it is complete and the job has nothing to do.
bool already_complete(const TableLayout& layout) {
    switch (test_completeness(layout)) {
        case Completeness::missing: say(Route::print, texts::kFileNotFound, layout.data_file); break;
        case Completeness::shorter: say(Route::print, texts::kUncompletedFile, layout.data_file); break;
        case Completeness::longer:
            say(Route::log_and_print, texts::kWrongLength, layout.data_file);
            std::ignore = platform::remove_file(layout.data_file);  // a fresh job truncates it anyway
            break;
        case Completeness::wrong_last_entry:
            say(Route::log_and_print, texts::kWrongData, layout.data_file);
            std::ignore = platform::remove_file(layout.data_file);
            break;
        case Completeness::complete:
            // A job under way may have written the whole file without all of it reaching the disk: then
            // its break point decides, and the job reads back what it cannot be sure of.
            if (breakpoint_doubts_data(layout)) return false;
            say(Route::print, texts::kAlreadyExists, layout.data_file);
            return true;
    }
    return false;
}
}  // namespace

void set_after_data_write(AfterDataWrite hook) { g_after_data_write = hook; }
void set_pool_records(uint32_t records) { g_pool_records = records; }

void run_table_job(const TableLayout& layout) {
    if (already_complete(layout)) return;
    say(Route::print, texts::kCalculating);

    Job& j = g_job;
    j.layout = &layout;
    Sieve32Variant variant = best_sieve32();
#if VORPANE_FAULT_INJECTION
    if (fault::injected().kind == fault::Kind::kernel) variant.sieve = sieve32_storing_all;
#endif
    // Before any file is touched: a variant that computes wrongly here must not start a table.
    if (!sieve32_passes_self_test(variant.sieve)) fail(vorpane::texts::kSelfTestFailed, variant.name);
    j.sieve = variant.sieve;
    j.divisors = layout.primes_only ? &prime_divisors32() : &factor_divisors32();
    j.check_list = check_list_of(layout);
    // A worker takes the check of its display number; threads never exceed the setting.
    j.checks.reset(new SegmentCheck[settings().threads]);
    // The buffers may take what the loaded table fills later, and no more.
    const auto records = static_cast<uint32_t>(layout.entries / kRecordEntries);
    j.pool.reset(g_pool_records >= 2 && g_pool_records < records ? g_pool_records : records, kFirstStart);
    j.written = 0;
    j.launched = j.numbered = j.prime_count_used = 0;
    j.completed = false;

    uint32_t saved_time = 0;
    j.seq = 0;
    if (j.breakpoint.open_for_resume(layout.breakpoint_file)) {
        const JobRecord record = resume_table_job(layout, j.breakpoint);
        j.pool[j.pool.current()].start = record.start;
        j.written = record.written;
        j.seq = record.seq;
        saved_time = record.saved_time;
        say(Route::log, texts::kLastBreakPoint, layout.data_file, j.pool[j.pool.current()].start * percent_scale(),
            saved_time * 0.001);
    } else {
        j.breakpoint.copies().start_afresh();  // a copy beside a deleted break-point file is an earlier job's
    }
    open_data_file();
    make_start_durable(saved_time);

    j.origin = platform::tick_ms() - saved_time;
    j.last_tick = platform::tick_ms();
    {
        platform::EventLock hold(g_lock);
        start_worker();
        if (j.launched == 0) fail(vorpane::texts::kFailStartingThread);
    }
    g_done.wait();
    // The other workers are on their way out; a later job in this process must not meet them.
    while (j.live_workers.load() != 0) platform::sleep_ms(1);
}

}  // namespace vorpane::tables
