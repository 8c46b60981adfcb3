// run.hpp: the 64-bit run that all five calculators share around their own trial division: interval
// and start positions, resume from the break-point record, run header, the chain of worker threads,
// output of primes with the record under the lock, progress lines, thread end and the final message.
// A calculator supplies a profile and a worker entry; the division itself is the worker's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/breakpoint.hpp"
#include "framework/candidates.hpp"
#include "framework/checkpointer.hpp"
#include "framework/messages.hpp"
#include "framework/platform/event.hpp"
#include "framework/result_file.hpp"
#include "framework/run_record.hpp"
#include "framework/settings.hpp"

namespace vorpane {

struct RunProfile {
    const char* program_name;          // named in the run header, e.g. "calvorl.exe"
    const char* breakpoint_name;       // e.g. "calvorl.chk"
    MessagePair announcement;          // printed before the run header
    uint32_t initial_n;                // divisor index or bound every thread starts with
    bool (*n_acceptable)(uint32_t n);  // whether a saved "n=" value is in range
    uint64_t (*n_square)(uint32_t n);  // square of the divisor that n stands for
};

// The divisor bound of the calculators that share "calvorl.chk": an odd value up to 4294967291,
// standing for itself.
inline bool bound_acceptable(uint32_t n) {
    return n % 2 == 1 && n <= 4294967291u;
}
inline uint64_t bound_square(uint32_t n) {
    return uint64_t{n} * n;
}

// One per worker thread, on its own cache line: the thread writes it, record writers read it.
struct alignas(64) ThreadState {
    std::atomic<uint64_t> position{0};   // candidate in hand; 0 once the thread has finished
    std::atomic<uint64_t> undecided{0};  // highest candidate not yet decided: what a record saves for it
    std::atomic<uint32_t> n{0};          // divisor index or bound, as a record saves it
    uint64_t n_square = 0;
};

struct RunState {
    const RunProfile* profile = nullptr;
    uint32_t threads = 0;
    uint64_t step = 0;     // 2 x threads
    uint64_t minimal = 0;  // after ordering minimal and maximum
    uint64_t maximum = 0;
    ThreadState thread[kMaxWorkers];
    uint32_t saved_elapsed = 0;            // "t=" of the record, 0 on a fresh run
    uint32_t origin = 0;                   // T0: tick at the start of the threads minus saved_elapsed
    std::atomic<uint32_t> last_output{0};  // START
    std::atomic<uint32_t> latest_tick{0};  // LAST
    std::atomic<unsigned> next_thread{0};
    std::atomic<unsigned> finished_threads{0};
    std::atomic<bool> two_listed{false};
    BreakpointFile breakpoint;
    ResultFile results;
    Checkpointer checkpointer;
    // Records of the job so far, over all its runs: the next record's "seq=".
    uint64_t seq = 0;
    // The record chosen at start tells where in the result file the lines of this job that its
    // positions do not count may begin; unknown for a fresh job or a record without it.
    bool resume_from_known = false;
    uint64_t resume_from = 0;
    // Primes the cut-off run listed behind the chosen record: the resumed run does not list them
    // again. `pending` of them lie ahead of the threads; until they are all passed, every record
    // keeps `resume_from`, so a later start still finds them.
    std::vector<uint64_t> already_listed;
    uint64_t pending = 0;
    // The break-point file held nothing this run could use: the run's first record replaces it.
    bool breakpoint_replaced = false;
    // Numbers whose methods disagreed and that no examination has decided, under the job lock: every
    // record keeps them. The first `reexamine` came with the record chosen at start; worker 0 examines
    // them again before its own candidates.
    uint64_t undecided[kMaxUndecided] = {};
    uint32_t undecided_count = 0;
    uint32_t reexamine = 0;
};

RunState& run();

// Driver steps, in order.
void prepare_range(const RunProfile& profile);  // kernel self-test, interval, start positions, initial n
// The break-point record, or a fresh file: the newest record the break-point file or its copies hold
// that the result file proves (resume.cpp).
void resume_or_create();
// The announcement is the caller's. The result file: what a cut-off left behind the record read, a
// first copy of the job's state on the disk, the run header.
void open_results();
void run_workers(void (*entry)(void*));  // starts thread 0 and waits for the done signal
// Final message, files closed, break-point file deleted; status 1 after computation errors.
int finish_run();

// Worker steps.
unsigned begin_worker(void (*entry)(void*));  // takes the thread number, starts the next thread
// The candidate below c in this thread's class, or false when it would fall below minimal.
bool next_candidate(uint64_t c, uint64_t& next);
// Under the lock: prime lines to console and result file, then the record. Ends the process with
// "Fail writing file" when the result file cannot be written.
void output_primes(unsigned k, const uint64_t* primes, std::size_t count);
// Progress line: two blanks before "+" during division, one blank once a group is gathered.
void print_progress(unsigned k, double percent, bool group_gathered);
// The job lock that guards outputs; the low-memory workers also hold it for their positioned reads
// of the shared table file.
platform::AutoResetEvent& job_lock();
// Under the job lock: c stays undecided, in every record from now on. Ends the job, its break point
// kept, when more than kMaxUndecided numbers would be.
void keep_undecided(uint64_t c);
// Worker k examines again the numbers the record chosen at start kept undecided (division as the
// worker's own steps do it, then the verdict check): each is listed, dropped or kept, and the record
// moves with it. The steps are those of DivisionSteps (worker_loop.hpp).
void reexamine_undecided(unsigned k, uint32_t (*first_divisor)(unsigned k, uint64_t c, uint32_t n, bool show_progress),
                         ReferenceDivisor reference);
// Marks the thread finished; the last thread lists 2 when the interval holds it and sets done.
void end_worker(unsigned k);

// Part of open_results (resume.cpp): takes the result file over from a cut-off run, under its lock:
// repairs what a power failure left when no other calculator uses the file, and gathers the primes
// listed behind the chosen record.
void take_over_result_file();

// No thread writes the record: every thread saves the candidate it examines.
inline constexpr unsigned kNoWriter = kMaxWorkers;
// The record of the job as it stands, with `writer` saving `writer_next` for itself (the others save
// the candidate they examine), at `elapsed`.
RunRecord current_record(unsigned writer, uint64_t writer_next, uint32_t elapsed);
// Whether a candidate must be divided at all: 1 is not prime, and stays out of the list.
inline bool is_candidate(uint64_t c) {
    return c >= 3;
}

// floor(sqrt(c)), exact for every 64-bit c.
uint32_t integer_sqrt(uint64_t c);

}  // namespace vorpane
