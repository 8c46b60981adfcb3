// job_system.hpp: the parts of a split that depend on the system it is made on, one file per system
// (posix/, windows/) chosen by CMake: where the calculators are, which scripts run the jobs, and how
// a job reaches the table file the table step builds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/messages.hpp"
#include "split/job_scripts.hpp"

namespace vorpane::split {

struct ScriptFile {
    std::string name;  // in the split's folder
    std::string text;  // the bytes as written, line ends included
    bool executable;
};

// The program `name` ("calvor", "vorpane-merge") beside this one, as the system names its program
// file; a program that is not there ends the process with `missing` ("Calculator '%s' not found").
std::string program_path(const char* name, MessagePair missing);

// The runner, the job list and the batch engines' scripts this system has.
std::vector<ScriptFile> split_scripts(const SplitPlan& plan);

// How the merge tells which jobs to run again, with the runners this system has: the pair takes the
// list of jobs, and the list again where an engine wants it.
MessagePair jobs_to_run_message();

// Whether `name` is a file a split writes beside its jobs (a folder that holds one holds a split).
bool is_split_script_name(const std::string& name);

// Ends the process with "Folder '%s' cannot be named in slurm.sh..." when this system's scripts
// cannot name the split's folder; checked before anything is written.
void check_script_folder(const std::string& folder);

// Lets the job in `job` find the file `name` of the plan's table folder (table/, or the node-local
// one), which may not exist yet; a link that cannot be made ends the process with "Fail creating
// file '%s'".
void reach_table_file(const SplitPlan& plan, const std::filesystem::path& job, const std::string& name);

// The folder under `base` (absolute) that holds the node-local tables of the user who splits:
// "/var/tmp/vorpane-tables-1000". Ends the process where this system's runner keeps no local tables.
std::string local_tables_under(const std::string& base);

}  // namespace vorpane::split
