// job_system.hpp: the parts of a split that depend on the system it is made on, one file per system
// (posix/, windows/) chosen by CMake: where the calculators are, which scripts run the jobs, and how
// a job reaches the table file the table step builds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "split/job_scripts.hpp"

namespace vorpane::split {

struct ScriptFile {
    std::string name;  // in the split's folder
    std::string text;  // the bytes as written, line ends included
    bool executable;
};

// The calculator `name` ("calvor") beside this program, as the system names its program file; a
// calculator that is not there ends the process with "Calculator '%s' not found".
std::string calculator_path(const char* name);

// The runner, the job list and the batch engines' scripts this system has.
std::vector<ScriptFile> split_scripts(const SplitPlan& plan);

// Whether `name` is a file a split writes beside its jobs (a folder that holds one holds a split).
bool is_split_script_name(const std::string& name);

// Lets the job in `job` find the file `name` of the table folder, which may not exist yet; a link
// that cannot be made ends the process with "Fail creating file '%s'".
void reach_table_file(const std::filesystem::path& job, const std::string& name);

}  // namespace vorpane::split
