// job_report.hpp: what a finished split job left behind, read back from its folder: whether it
// completed, its computation errors, its time, and when it started and ended.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpane::split {

struct JobReport {
    std::string name;                        // the job's folder name, e.g. "job-0001"
    bool breakpoint_left = false;            // a *.chk file is still there: the run did not complete
    bool final_message = false;              // the log's last record is the final pair of a completed run
    bool run_header = false;                 // the result file holds a run header
    uint32_t computation_errors = 0;         // from the final pair
    double seconds = 0;                      // the job's total time, from the final pair
    std::optional<std::time_t> first_start;  // the first run header's time
    std::optional<std::time_t> end;          // the final record's time
    uint64_t low = 0, high = 0;              // the job's interval, from job.ini
    uint64_t ran_low = 0, ran_high = 0;      // the interval the final pair says the run covered
    std::string program;                     // the calculator's program file, from the first run header

    bool completed() const { return !breakpoint_left && final_message && run_header; }
    // A run over another interval (job.ini changed for a run and put back) did not do this job.
    bool ran_its_range() const { return ran_low == low && ran_high == high; }
};

// Reads job.ini, the log and the result file of one job folder.
JobReport inspect_job(const std::filesystem::path& job);

// A whole file's bytes; empty when it does not open.
std::string read_whole(const std::filesystem::path& path);

// The lines of a text file without their line ends (CR LF, LF or CR).
std::vector<std::string_view> split_lines(std::string_view text);

// The last record of a log's text: its ctime line and its " == " texts (without the prefix).
struct LogRecord {
    std::string_view when;
    std::vector<std::string_view> texts;
};
std::optional<LogRecord> last_log_record(std::string_view log);

// What the final pair of a 64-bit run says, in either language: nothing when the text is not one.
struct FinalMessage {
    uint32_t computation_errors;
    double seconds;
    uint64_t low, high;  // the range it names
};
std::optional<FinalMessage> parse_final_message(std::string_view text);

// A ctime text ("Sun Dec 13 03:30:31 2026") as local time.
std::optional<std::time_t> parse_ctime(std::string_view text);

}  // namespace vorpane::split
