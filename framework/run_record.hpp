// run_record.hpp: the break-point record of a 64-bit run, written and read the same way by all five
// calculators: the lines a user reads ("file=", "th=", "t=", the "i=" and "n=" blocks), then what a
// start after a power failure needs to check it against the result file ("seq=", "from=", "end=",
// "synced="), then the seal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/record_text.hpp"
#include "framework/settings.hpp"

namespace vorpane {

// Numbers a record keeps undecided at most; a machine that leaves more is too unreliable to go on.
inline constexpr uint32_t kMaxUndecided = 64;

// The longest record on disk: its fixed lines (about 200 bytes with the seal), its undecided numbers
// ("u=" and up to 20 digits), and a position (up to 20 digits) and an n (up to 10) with their line ends
// for each worker.
inline constexpr std::size_t run_record_bytes(uint32_t workers) {
    return 512 + std::size_t{kMaxUndecided} * 24 + std::size_t{workers} * 36;
}
inline constexpr std::size_t kRunRecordBytes = run_record_bytes(kMaxWorkers);

struct RunRecord {
    uint32_t threads = 0;
    uint32_t elapsed = 0;                 // "t=": milliseconds of work over all runs of the job
    uint64_t position[kMaxWorkers] = {};  // the next candidate of each thread; 0 once it has finished
    uint32_t n[kMaxWorkers] = {};         // divisor index or bound of each thread
    // "u=", one line each: numbers whose methods disagreed and that no examination has decided yet.
    uint32_t undecided_count = 0;
    uint64_t undecided[kMaxUndecided] = {};
    // Written by this version (all four lines below, consistent); a record written by hand or by an
    // earlier one has none of them. This version always seals its records: one with any of these lines
    // and no seal is a record whose seal a cut-off took away.
    bool tracked = false;
    bool has_tracking_line = false;
    uint64_t seq = 0;     // counts the records of the job: the higher, the newer
    uint64_t from = 0;    // the result file's lines of this job that the positions do not count begin here
    uint64_t end = 0;     // the result file's length after the last line the record counts
    uint64_t synced = 0;  // the part of the result file known to be on the disk when it was written
};

// The sealed record as it goes on disk (CR LF line ends); its length, 0 when it does not fit.
std::size_t format_run_record(const RunRecord& record, uint64_t synced, char* out, std::size_t capacity);

enum class RecordReading {
    good,     // every line read and taken
    damaged,  // cut short inside a line or a block, or holding zeros: what a cut-off leaves
};

// What a record must fit.
struct RunRecordRules {
    uint32_t threads;
    bool (*n_acceptable)(uint32_t n);
};

// Reads the lines of a record. A record that does not fit the rules (another data file, thread count
// or key, a value out of range) ends the process with its message pair, as the user has to change
// the settings or the file; a record cut short is only reported damaged.
RecordReading read_run_record(RecordText& text, const RunRecordRules& rules, RunRecord& record);

}  // namespace vorpane
