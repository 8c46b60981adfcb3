// job_record.hpp: "job.done", the record a job's check leaves when the job completed and its result
// file passed: which job, how many primes it listed, and the size and CRC-32 of its result file then.
// run-job.sh ends at once for a job that has one; the merge holds the result file to it, so a file
// cut short, appended to or swapped after the job ended is named.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorpane::split {

inline constexpr const char* kJobRecord = "job.done";

struct JobRecord {
    std::string job;  // "job-0001"
    uint64_t low = 0;
    uint64_t high = 0;
    uint64_t primes = 0;              // distinct primes in the result file
    uint32_t computation_errors = 0;  // from the job's final message
    uint64_t result_bytes = 0;
    uint32_t result_crc = 0;

    bool operator==(const JobRecord&) const = default;
};

// The record's text, with "\n" line ends (written in text mode).
std::string record_text(const JobRecord& record);

// The record in `text`; nothing when it is not one whole record.
std::optional<JobRecord> parse_record(std::string_view text);

// Writes the record into the job's folder so that a power failure leaves the old state or the whole
// record: under another name, synced, renamed, the folder synced. False when a step failed.
[[nodiscard]] bool write_record(const std::filesystem::path& job, const JobRecord& record);

}  // namespace vorpane::split
