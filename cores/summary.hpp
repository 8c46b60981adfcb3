// summary.hpp: what a cycle found, per CPU: "cores.csv" for programs and "cores.txt" for people, both
// in the working folder, replaced durably after every turn and at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorpane::cores {

inline constexpr const char* kSummaryCsv = "cores.csv";
inline constexpr const char* kSummaryText = "cores.txt";
inline constexpr const char* kCsvHeader = "cpu,core,package,seconds,runs,errors,verdict";

enum class Verdict { pass, fail, untested };

struct SummaryRow {
    uint32_t cpu = 0;
    int32_t core = -1;  // -1 where the system names none
    int32_t package = -1;
    uint64_t milliseconds = 0;
    uint32_t runs = 0;
    uint32_t errors = 0;
};

// FAIL on any computation error; UNTESTED before the CPU's first turn; PASS otherwise.
Verdict verdict_of(const SummaryRow& row);
const char* verdict_text(Verdict verdict);

// How far the cycle is, for the text file's head.
struct SummaryHead {
    std::string program;  // "calvor"
    std::string config;   // the configuration file, or the program's own interval
    uint32_t seconds_per_core = 0;
    uint32_t rounds = 0;
    uint32_t rounds_done = 0;
    bool complete = false;
};

std::string summary_csv(const std::vector<SummaryRow>& rows);
std::string summary_text(const SummaryHead& head, const std::vector<SummaryRow>& rows);

// "CPU 5 (core 2): 3 errors; CPU 11 (core 5): 1 error", the failed CPUs as the calculators name them.
std::string failed_list(const std::vector<SummaryRow>& rows);

// Writes both files in `folder`; false when either could not be written.
[[nodiscard]] bool write_summary(const std::string& folder, const SummaryHead& head,
                                 const std::vector<SummaryRow>& rows);

}  // namespace vorpane::cores
