// job_folders.hpp: writes a split to disk: one folder per job with its configuration and a way to the
// shared table file, the table step's folder, and the scripts for the batch engines.
#pragma once

#include <filesystem>

#include "framework/settings.hpp"
#include "split/job_scripts.hpp"

namespace vorpane::split {

// Whether `folder` holds the jobs or scripts of a split already.
bool holds_jobs(const std::filesystem::path& folder);

// Writes every file of the plan; a file or folder that cannot be made ends the process with
// "Fail creating file '%s'".
void write_split(const SplitPlan& plan, const Settings& settings);

}  // namespace vorpane::split
