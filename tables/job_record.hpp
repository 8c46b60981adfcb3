// job_record.hpp: the table job's break-point record ("file=", "i=", "c=", "t=", then "seq=" and
// "synced=" and the seal), formatted and read on its own so that tests and the fuzzer can feed the
// reader any file content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/record_text.hpp"
#include "framework/run_record.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// The start of the first segment: its first candidate is 65537.
inline constexpr uint32_t kFirstStart = 65535;

struct JobRecord {
    uint32_t start = kFirstStart;  // the head's start: every entry up to it is in the data file
    uint32_t written = 0;          // entries in the data file
    uint32_t saved_time = 0;       // milliseconds of the earlier runs
    // Written by this version; a record written by hand or by an earlier one has neither.
    bool tracked = false;
    uint64_t seq = 0;     // counts the records of the job: the higher, the newer
    uint32_t synced = 0;  // entries known to be on the disk when it was written
};

// The sealed record as it goes on disk (CR LF line ends); its length, 0 when it does not fit.
std::size_t format_job_record(const TableLayout& layout, const JobRecord& record, uint32_t synced, char* out,
                              std::size_t capacity);

// Reads a record for `layout` into `record` (which keeps its values for lines it lacks). A record that
// does not fit (another data file, a value out of range, an unknown line) ends the process with its
// message pair; one cut short inside a line, or whose values contradict each other as only a cut can
// leave them, is reported damaged.
RecordReading read_job_record(RecordText& text, const TableLayout& layout, JobRecord& record);

}  // namespace vorpane::tables
