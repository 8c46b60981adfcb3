// merge_command.cpp: vorpane-merge. It works in the split's folder, so its messages go to the log
// there, beside the merged "calvor.txt" — but only once the manifest shows the folder is a split: a
// folder that is not one gets nothing written into it. Every job is checked before anything is
// written; the merged file is written under another name and renamed, so a merge cut off halfway
// leaves no half file under the result file's name.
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
#include "framework/record_seal.hpp"
#include "framework/result_file.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "split/calculators.hpp"
#include "split/command_line.hpp"
#include "split/job_check.hpp"
#include "split/job_scripts.hpp"
#include "split/job_system.hpp"
#include "split/prime_lines.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPartialResult = "calvor.txt.part";
// A list of jobs to run again goes into messages of at most this many characters, each a whole list.
constexpr std::size_t kListCharacters = 600;

// Job numbers (1-based, ascending) as sbatch's --array takes them: "5,8-9,12".
std::vector<std::string> job_lists(const std::vector<uint32_t>& numbers) {
    std::vector<std::string> lists(1);
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        std::string piece = std::to_string(numbers[i]);
        if (j > i) piece.append(1, '-').append(std::to_string(numbers[j]));
        if (!lists.back().empty() && lists.back().size() + piece.size() + 1 > kListCharacters) lists.emplace_back();
        if (!lists.back().empty()) lists.back() += ",";
        lists.back() += piece;
        i = j + 1;
    }
    return lists;
}

const char* program_file_of(const Manifest& manifest) {
    return find_calculator(manifest.calculator)->program_file;
}

// Reads the manifest of the split in `folder` (named `shown` in messages); a folder without one is
// said by printing only, a damaged manifest by `damaged`; either ends the process with status 1.
Manifest manifest_or_end(const fs::path& folder, const std::string& shown, Route damaged) {
    ManifestReading reading = read_manifest(folder / kManifestFile);
    if (reading.missing) {
        say(Route::print, texts::kNotASplit, shown.c_str(), kManifestFile);
        end_process(1);
    }
    if (!reading.manifest) {
        say(damaged, texts::kManifestDamaged, (fs::path(shown) / kManifestFile).string().c_str(), reading.damaged_line);
        end_process(1);
    }
    return std::move(*reading.manifest);
}

// vorpane-merge --job <job folder>: run-job.sh's check of the job it has run. Prints only: the job's
// log is the calculator's, and the split's log is not every machine's to write. Status 0: checked
// and recorded; 2: not completed yet, so running it goes on with it; 1: anything else.
int check_one_job(const char* argument) {
    std::error_code error;
    const fs::path folder = fs::absolute(argument, error).lexically_normal();
    const fs::path job_folder = folder.has_filename() ? folder : folder.parent_path();
    const fs::path split = job_folder.parent_path();
    const Manifest manifest = manifest_or_end(split, split.string(), Route::print);
    const std::string name = job_folder.filename().string();
    const auto job =
        std::find_if(manifest.jobs.begin(), manifest.jobs.end(), [&](const ManifestJob& j) { return j.name == name; });
    if (job == manifest.jobs.end()) {
        say(Route::print, texts::kJobMissing, name.c_str());
        return 1;
    }
    const JobCheck check = check_job(job_folder, *job, program_file_of(manifest), RecordUse::make, Route::print);
    if (check.state == JobState::not_completed || check.state == JobState::never_started) return 2;
    if (check.state != JobState::sound) return 1;
    if (!write_record(job_folder, check.record)) {
        say(Route::print, vorpane::texts::kFailCreatingFile, (job_folder / kJobRecord).string().c_str());
        return 1;
    }
    say(Route::print, texts::kJobChecked, name.c_str(), check.record.primes, kJobRecord);
    return 0;
}

// Every job's primes, highest job first; a job is read, ordered and written before the next is read.
// Each file was checked already: one whose bytes are still those checked is not proven again.
uint64_t write_merged(const Manifest& manifest, const std::vector<JobCheck>& checks) {
    platform::File out;
    if (!out.open(kPartialResult, platform::OpenMode::create_write))
        fail(vorpane::texts::kFailCreatingFile, kPartialResult);
    char when[26];
    format_ctime(std::time(nullptr), when);
    char header[512];
    std::snprintf(header, sizeof header, "\nvorpane-merge of %zu jobs of %s (range %" PRIu64 " - %" PRIu64 ") >>> %s",
                  manifest.jobs.size(), program_file_of(manifest), manifest.low, manifest.high, when);
    if (!out.write_text(header)) fail(vorpane::texts::kFailWritingFile, kPartialResult);

    uint64_t primes = 0;
    for (std::size_t i = manifest.jobs.size(); i-- > 0;) {
        const ManifestJob& job = manifest.jobs[i];
        const std::string text = read_whole(fs::path(job.name) / kResultFile);
        const JobRecord& checked = checks[i].record;
        if (text.size() != checked.result_bytes || crc32(text.data(), text.size()) != checked.result_crc) {
            fail(texts::kJobResultChanged, job.name.c_str(), checked.primes, checked.result_bytes, uint64_t{0},
                 uint64_t{text.size()});
        }
        const std::vector<ListedLine> lines = prime_lines_highest_first(text);
        std::string block;
        for (const ListedLine& line : lines) block.append(line.text).append("\n");
        if (!out.write_text(block)) fail(vorpane::texts::kFailWritingFile, kPartialResult);
        primes += lines.size();
    }
    // A merge reports done only once calvor.txt on the disk is the whole merged file: a power cut at
    // any moment leaves the old result or the new one, never an empty or partial file, and the jobs a
    // user may delete after "Merging OK" are no longer needed.
    if (!platform::commit_replacement(out, kPartialResult, kResultFile)) {
        fail(vorpane::texts::kFailWritingFile, kResultFile);
    }
    return primes;
}

// Names what keeps the split from being merged, and ends the process with status 1.
[[noreturn]] void refuse(const Manifest& manifest, const std::vector<JobCheck>& checks) {
    std::vector<uint32_t> again;
    unsigned failed = 0;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const JobState state = checks[i].state;
        if (state == JobState::sound) continue;
        ++failed;
        if (state == JobState::damaged) say(Route::log_and_print, texts::kStartJobAnew, manifest.jobs[i].name.c_str());
        if (state != JobState::missing) again.push_back(static_cast<uint32_t>(i + 1));
    }
    if (!again.empty()) {
        for (const std::string& list : job_lists(again))
            say(Route::log_and_print, jobs_to_run_message(), list.c_str(), list.c_str());
    }
    fail(texts::kMergeRefused, failed, static_cast<unsigned>(checks.size()));
}
}  // namespace

int run_merge(int argc, char** argv) {
    settings() = Settings{};
    if (asks_for_help(argc, argv)) end_with_usage(split::texts::kMergeUsage, 0);
    if (argc == 3 && std::string_view(argv[1]) == "--job") return check_one_job(argv[2]);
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
    const Manifest manifest = manifest_or_end(".", argv[1], Route::log_and_print);
    const char* program_file = program_file_of(manifest);

    std::vector<JobCheck> checks;
    bool all_sound = true;
    for (const ManifestJob& job : manifest.jobs) {
        checks.push_back(check_job(job.name, job, program_file, RecordUse::compare, Route::log_and_print));
        all_sound = all_sound && checks.back().state == JobState::sound;
    }
    if (!all_sound) refuse(manifest, checks);

    const uint64_t primes = write_merged(manifest, checks);

    double job_seconds = 0;
    std::time_t first_start = 0, last_end = 0;
    unsigned failed_jobs = 0, errors = 0;
    for (const JobCheck& check : checks) {
        const JobReport& r = check.report;
        job_seconds += r.seconds;
        if (r.first_start && (first_start == 0 || *r.first_start < first_start)) first_start = *r.first_start;
        if (r.end && *r.end > last_end) last_end = *r.end;
        if (r.computation_errors != 0) {
            ++failed_jobs;
            errors += r.computation_errors;
            say(Route::log_and_print, split::texts::kJobComputationErrors, r.name.c_str(), r.computation_errors);
        }
    }
    const unsigned total = static_cast<unsigned>(checks.size());
    const double wall = first_start != 0 && last_end >= first_start ? std::difftime(last_end, first_start) : 0.0;
    if (errors == 0) {
        say(Route::log_and_print, split::texts::kMergeDone, total, primes, kResultFile, job_seconds, wall);
        return 0;
    }
    say(Route::log_and_print, split::texts::kMergeFailedTest, total, primes, kResultFile, failed_jobs, errors,
        job_seconds, wall);
    return 1;
}

}  // namespace vorpane::split
