// job_record.hpp: the table job's break-point record ("file=", "i=", "c=", "t="), read on its own so
// that tests and the fuzzer can feed it any file content.
#pragma once

#include <cstdint>

#include "framework/breakpoint.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// The start of the first segment: its first candidate is 65537.
inline constexpr uint32_t kFirstStart = 65535;

struct JobRecord {
    uint32_t start = kFirstStart;  // the head's start: every entry up to it is in the data file
    uint32_t written = 0;          // entries in the data file
    uint32_t saved_time = 0;       // milliseconds of the earlier runs
};

// Reads the record of `file` (opened for resume) for `layout`. A record it cannot trust ends the
// process with its message pair; an empty file gives the initial values.
JobRecord read_job_record(BreakpointFile& file, const TableLayout& layout);

}  // namespace vorpane::tables
