// job_check.hpp: one job of a split held to the manifest: its folder and job.ini as the split wrote
// them, started, completed, its result file sound and, where a record of an earlier check exists,
// unchanged since. The merge checks every job this way; run-job.sh checks a job it has just run and
// records the result in the job's folder.
#pragma once

#include <cstdint>
#include <filesystem>

#include "framework/messages.hpp"
#include "split/job_record.hpp"
#include "split/job_report.hpp"
#include "split/manifest.hpp"

namespace vorpane::split {

enum class JobState {
    sound,          // completed, result file sound (and matching its record when one was asked for)
    missing,        // no folder, or no job.ini as the split wrote it: nothing to run again
    never_started,  // no result file, no log, no break point
    not_completed,  // cut off or failed: running it again resumes it
    no_record,      // completed and sound, but never checked by run-job.sh
    damaged,        // its result file or record is wrong: it must start anew
};

struct JobCheck {
    JobState state = JobState::missing;
    JobReport report;
    JobRecord record;  // what the check found: the record to write, or the one it matched
};

enum class RecordUse {
    compare,  // the merge: the job must hold a record and its result file must match it
    make,     // the job's own check: `record` is filled in for writing
};

// Checks the job in `folder` against `job` of the manifest; each problem is said by `route`,
// naming the job.
JobCheck check_job(const std::filesystem::path& folder, const ManifestJob& job, const char* program_file, RecordUse use,
                   Route route);

}  // namespace vorpane::split
