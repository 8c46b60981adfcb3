// job_check.cpp: the checks run from the cheapest to the one that reads the whole result file, and the
// first that fails decides what is said about the job.
#include "split/job_check.hpp"

#include "framework/record_seal.hpp"
#include "framework/result_file.hpp"
#include "split/job_scripts.hpp"
#include "split/prime_lines.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
// An exists call that fails counts as absent, so only a job with no break point, no result file
// and no Vorpane.log counts as never started.
bool nothing_ran(const fs::path& folder, const JobReport& report) {
    std::error_code error;
    return !report.breakpoint_left && !fs::exists(folder / kResultFile, error) &&
           !fs::exists(folder / "Vorpane.log", error);
}
}  // namespace

// Each early return leaves the state set so far; until a check passes, the state stays missing.
JobCheck check_job(const fs::path& folder, const ManifestJob& job, const char* program_file, RecordUse use,
                   Route route) {
    JobCheck check;
    const char* name = job.name.c_str();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        say(route, texts::kJobMissing, name);
        return check;
    }
    // A job.ini that is gone or unreadable gives no CRC, which never equals the manifest's, so it
    // reads as changed and the job stays missing.
    if (file_crc(folder / kJobConfig) != job.config_crc) {
        say(route, texts::kJobConfigChanged, name, kJobConfig);
        return check;
    }
    check.report = inspect_job(folder);
    const JobReport& r = check.report;
    // Break point left is named first, then a missing final message; otherwise only the run header
    // can be lacking.
    if (!r.completed()) {
        if (nothing_ran(folder, r)) {
            check.state = JobState::never_started;
            say(route, texts::kJobNeverStarted, name);
        } else {
            check.state = JobState::not_completed;
            say(route,
                r.breakpoint_left  ? texts::kJobBreakpointLeft
                : !r.final_message ? texts::kJobNoFinalMessage
                                   : texts::kJobNoRunHeader,
                name);
        }
        return check;
    }
    // The job completed, but over other bounds than its own; running it again resumes it, so it
    // counts as not completed.
    if (!r.ran_its_range()) {
        check.state = JobState::not_completed;
        say(route, texts::kJobRangeDiffers, name, r.ran_low, r.ran_high, r.low, r.high);
        return check;
    }

    // Set before the result file is read, so every failure from here on leaves the job damaged.
    check.state = JobState::damaged;
    const std::string results = read_whole(folder / kResultFile);
    const uint32_t crc = crc32(results.data(), results.size());
    // A record says first whether the file is still the one that was checked: if not, that is the
    // fault to name, whatever the lines show.
    const bool has_record = use == RecordUse::compare && fs::exists(folder / kJobRecord, error);
    if (has_record) {
        const auto recorded = parse_record(read_whole(folder / kJobRecord));
        // A record that does not parse, or names another job or other bounds, is damaged.
        if (!recorded || recorded->job != job.name || recorded->low != job.low || recorded->high != job.high) {
            say(route, texts::kJobRecordDamaged, name, kJobRecord);
            return check;
        }
        // A result file whose size or CRC has changed since the record, or a run that now shows a
        // different count of computation errors, no longer matches; the message sets the recorded
        // counts beside the current ones.
        if (recorded->result_bytes != results.size() || recorded->result_crc != crc ||
            recorded->computation_errors != r.computation_errors) {
            say(route, texts::kJobResultChanged, name, recorded->primes, recorded->result_bytes,
                uint64_t{prime_line_count(results)}, uint64_t{results.size()});
            return check;
        }
        check.record = *recorded;
    }
    // This call says its own fault by the route; on failure the job stays damaged.
    const auto lines = checked_prime_lines(results, job, program_file, route);
    if (!lines) return check;
    // Make: the record to write is built from the lines just counted. Compare: sound lines without
    // a record give no_record, and a line count unlike the recorded prime count means the file
    // changed.
    if (use == RecordUse::make) {
        check.record = {job.name, job.low, job.high, lines->size(), r.computation_errors, results.size(), crc};
    } else if (!has_record) {
        check.state = JobState::no_record;
        say(route, texts::kJobNoRecord, name, kJobRecord);
        return check;
    } else if (check.record.primes != lines->size()) {
        say(route, texts::kJobResultChanged, name, check.record.primes, check.record.result_bytes,
            uint64_t{lines->size()}, uint64_t{results.size()});
        return check;
    }
    check.state = JobState::sound;
    return check;
}

}  // namespace vorpane::split
