// merge_command.cpp: vorpane-merge. It works in the split's folder, so its messages go to the log
// there, beside the merged "calvor.txt". The merged file is written under another name and renamed,
// so a merge cut off halfway leaves no half file under the result file's name.
#include "split/merge_command.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/banner.hpp"
#include "framework/log.hpp"
#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/result_file.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "split/command_line.hpp"
#include "split/job_report.hpp"
#include "split/job_scripts.hpp"
#include "split/prime_lines.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPartialResult = "calvor.txt.part";

std::vector<fs::path> job_folders() {
    std::vector<fs::path> jobs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && is_job_folder_name(name)) jobs.push_back(entry.path().filename());
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// Every job's primes, highest job first; a job is read, ordered and written before the next is read.
uint64_t write_merged(const std::vector<JobReport>& reports, const std::string& program) {
    std::vector<const JobReport*> order;
    for (const JobReport& r : reports) order.push_back(&r);
    std::sort(order.begin(), order.end(),
              [](const JobReport* a, const JobReport* b) { return a->high > b->high; });

    platform::File out;
    if (!out.open(kPartialResult, platform::OpenMode::create_write))
        fail(vorpane::texts::kFailCreatingFile, kPartialResult);
    char when[26];
    format_ctime(std::time(nullptr), when);
    char header[512];
    std::snprintf(header, sizeof header,
                  "\nvorpane-merge of %zu jobs of %s (range %" PRIu64 " - %" PRIu64 ") >>> %s",
                  reports.size(), program.c_str(), order.back()->low, order.front()->high, when);
    if (!out.write_text(header)) fail(vorpane::texts::kFailWritingFile, kPartialResult);

    uint64_t primes = 0;
    uint64_t below = UINT64_MAX;  // every prime written so far is above this: jobs never overlap
    for (const JobReport* r : order) {
        const std::string text = read_whole(fs::path(r->name) / kResultFile);
        std::vector<ListedLine> lines = listed_lines(text);
        order_descending_once(lines);
        std::string block;
        for (const ListedLine& line : lines) {
            if (primes != 0 && line.prime >= below) continue;  // listed by a higher job already
            block.append(line.text).append("\n");
            below = line.prime;
            ++primes;
        }
        if (!out.write_text(block)) fail(vorpane::texts::kFailWritingFile, kPartialResult);
    }
    out.close();
    if (!platform::rename_file(kPartialResult, kResultFile)) fail(vorpane::texts::kFailCreatingFile, kResultFile);
    return primes;
}

}  // namespace

int run_merge(int argc, char** argv) {
    settings() = Settings{};
    if (asks_for_help(argc, argv)) end_with_usage(split::texts::kMergeUsage, 0);
    // An option is refused, not taken for a folder; a folder named "-x" is given as "./-x".
    if (argc != 2 || argv[1][0] == '-') end_with_usage(split::texts::kMergeUsage, 1);
    std::error_code error;
    fs::current_path(argv[1], error);
    if (error) {
        // The log belongs in the split's folder; without one there is nowhere to keep it.
        say(Route::print, split::texts::kNoJobs, argv[1]);
        end_process(1);
    }
    print_banner();
    const std::vector<fs::path> jobs = job_folders();
    if (jobs.empty()) fail(split::texts::kNoJobs, argv[1]);

    std::vector<JobReport> reports;
    unsigned unfinished = 0;
    for (const fs::path& job : jobs) {
        reports.push_back(inspect_job(job));
        const JobReport& r = reports.back();
        if (r.completed()) continue;
        ++unfinished;
        const MessagePair reason = r.breakpoint_left  ? split::texts::kJobBreakpointLeft
                                   : !r.final_message ? split::texts::kJobNoFinalMessage
                                                      : split::texts::kJobNoRunHeader;
        say(Route::log_and_print, reason, r.name.c_str());
    }
    const unsigned total = static_cast<unsigned>(reports.size());
    if (unfinished != 0) fail(split::texts::kMergeStopped, unfinished, total);

    const uint64_t primes = write_merged(reports, reports.front().program);

    double job_seconds = 0;
    std::time_t first_start = 0, last_end = 0;
    unsigned failed_jobs = 0, errors = 0;
    for (const JobReport& r : reports) {
        job_seconds += r.seconds;
        if (r.first_start && (first_start == 0 || *r.first_start < first_start)) first_start = *r.first_start;
        if (r.end && *r.end > last_end) last_end = *r.end;
        if (r.computation_errors != 0) {
            ++failed_jobs;
            errors += r.computation_errors;
            say(Route::log_and_print, split::texts::kJobComputationErrors, r.name.c_str(),
                r.computation_errors);
        }
    }
    const double wall =
        first_start != 0 && last_end >= first_start ? std::difftime(last_end, first_start) : 0.0;
    if (errors == 0) {
        say(Route::log_and_print, split::texts::kMergeDone, total, primes, kResultFile, job_seconds, wall);
        return 0;
    }
    say(Route::log_and_print, split::texts::kMergeFailedTest, total, primes, kResultFile, failed_jobs, errors,
        job_seconds, wall);
    return 1;
}

}  // namespace vorpane::split
