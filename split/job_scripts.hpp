// job_scripts.hpp: the texts vorpane-split writes for the batch engines: the job runner every engine
// calls, GNU parallel's command list and the Slurm array script. Plain text, so they can be read,
// edited and checked before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/settings.hpp"
#include "split/calculators.hpp"
#include "split/job_cuts.hpp"

namespace vorpane::split {

struct SplitPlan {
    std::string folder;           // absolute
    std::string calculator_path;  // absolute
    std::string merge_path;       // absolute: checks a job once it has run
    const Calculator* calculator = nullptr;
    uint32_t threads = 2;
    std::vector<JobBounds> jobs;  // ascending; job-0001 is the lowest
    // Empty: the jobs share the one table in table/. Else each node builds its own table once under
    // this absolute folder, the same path on every node ("/var/tmp/vorpane-tables-1000").
    std::string local_tables;
};

inline constexpr const char* kRunnerName = "run-job.sh";
inline constexpr const char* kJobList = "jobs.txt";
inline constexpr const char* kSlurmScript = "slurm.sh";
inline constexpr const char* kSubmitScript = "submit.sh";
inline constexpr const char* kTableFolder = "table";
inline constexpr const char* kJobConfig = "job.ini";

// "job-0001" for index 0.
std::string job_folder_name(std::size_t index);
// Whether a folder's name is that of a job.
bool is_job_folder_name(const std::string& name);

// A word the shell takes as it is, whatever it holds.
std::string shell_quoted(const std::string& text);

// The configuration of one job: the sub-interval and every other setting as read.
std::string job_config(const Settings& settings, const JobBounds& bounds);
// The configuration of the table step: the settings, with an interval that holds no candidate.
std::string table_config(const Settings& settings);
// The node-local folder of the plan's table ("/var/tmp/vorpane-tables-1000/prime32"); empty when the
// jobs share table/ or the calculator reads no table.
std::string local_table_folder(const SplitPlan& plan);

std::string runner_script(const SplitPlan& plan);
std::string job_list(const SplitPlan& plan);
std::string slurm_script(const SplitPlan& plan);
std::string submit_script(const SplitPlan& plan);

// Slurm's default MaxArraySize is 1001 (task ids below it): a split of this many jobs or fewer is one
// array as slurm.sh stands; a bigger one goes through submit.sh, which cuts it into arrays.
inline constexpr std::size_t kSlurmDefaultArray = 1000;

// Whether slurm.sh can name `folder` in its #SBATCH lines: Slurm drops every backslash from an output
// file name (and then expands no %A or %a), and a directive ends at the line end.
bool slurm_can_name(const std::string& folder);

}  // namespace vorpane::split
