// job_record.cpp: a record is "key=value" lines between a first line that names it and "end", so a
// record cut short never reads as a whole one.
#include "split/job_record.hpp"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "framework/platform/file.hpp"
#include "split/job_report.hpp"
#include "split/key_value_lines.hpp"

namespace vorpane::split {

namespace {
// A record whose first line differs in any way does not parse.
constexpr std::string_view kFirstLine = "vorpane job record 1";

// The value is assigned only when the key matches and the number parses; otherwise it stays as it
// was.
template <typename T>
bool read_value(std::string_view line, std::string_view key, T& value, int base = 10) {
    const auto number = number_of<T>(line, key, base);
    if (number) value = *number;
    return number.has_value();
}
}  // namespace

std::string record_text(const JobRecord& r) {
    // The CRC is written as eight hex digits, zero padded, so its line is always 19 characters.
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s\n# Written when the job's check passed; its result file must stay as it was then.\n"
                  "job=%s\nminimal=%" PRIu64 "\nmaximum=%" PRIu64 "\nprimes=%" PRIu64 "\ncomputation_errors=%" PRIu32
                  "\nresult_bytes=%" PRIu64 "\nresult_crc=%08" PRIx32 "\nend\n",
                  std::string(kFirstLine).c_str(), r.job.c_str(), r.low, r.high, r.primes, r.computation_errors,
                  r.result_bytes, r.result_crc);
    return text;
}

std::optional<JobRecord> parse_record(std::string_view text) {
    std::vector<std::string_view> lines = split_lines(text);
    // Comment lines are dropped, the note written above among them, so a whole record leaves 9
    // lines: the first line, seven keys and "end".
    std::erase_if(lines, [](std::string_view line) { return !line.empty() && line[0] == '#'; });
    if (lines.size() != 9 || lines[0] != kFirstLine || lines[8] != "end") return std::nullopt;
    JobRecord r;
    const auto job = value_of(lines[1], "job");
    if (!job) return std::nullopt;
    r.job = *job;
    // Keys are read in the fixed order they were written. The length check, 11 characters of
    // "result_crc=" plus 8 digits, refuses a CRC written any other way.
    if (!read_value(lines[2], "minimal", r.low) || !read_value(lines[3], "maximum", r.high) ||
        !read_value(lines[4], "primes", r.primes) ||
        !read_value(lines[5], "computation_errors", r.computation_errors) ||
        !read_value(lines[6], "result_bytes", r.result_bytes) ||
        !read_value(lines[7], "result_crc", r.result_crc, 16) || lines[7].size() != 19) {
        return std::nullopt;
    }
    return r;
}

// The record is written aside and renamed in, so it is either whole or not there.
bool write_record(const std::filesystem::path& job, const JobRecord& record) {
    return platform::replace_file_durably((job / kJobRecord).string().c_str(), record_text(record));
}

}  // namespace vorpane::split
