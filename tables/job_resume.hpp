// job_resume.hpp: where the table job starts: the newest record of the break-point file and its copies,
// held against what the data file proves.
#pragma once

#include "framework/breakpoint.hpp"
#include "tables/job_record.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// Reads the break point `file` opened for resume, with its copies, and checks the data file against
// the record taken; returns where the job goes on (fresh when nothing is left to go on from). Logs
// the usual break-point pair, and says so when it had to fall back or go back.
JobRecord resume_table_job(const TableLayout& layout, BreakpointFile& file);

// Whether the break-point file beside a complete-looking data file shows a job whose data may not all
// be on the disk: a record of this version, or a damaged one. A record without a seal, or none, leaves
// a complete file trusted as before.
bool breakpoint_doubts_data(const TableLayout& layout);

}  // namespace vorpane::tables
