// job_system.cpp (POSIX): calculators found through /proc/self/exe, shell scripts for GNU parallel and
// Slurm, and relative symbolic links to the table folder, which the table step fills later.
#include "split/job_system.hpp"

#include <system_error>

#include "framework/messages.hpp"
#include "framework/texts.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

// The calculators stand beside this program, in the home folder's bin/ or on PATH.
std::string calculator_path(const char* name) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path path = (error ? fs::current_path() : self.parent_path()) / name;
    const fs::perms mode = fs::status(path, error).permissions();
    if (error || (mode & fs::perms::owner_exec) == fs::perms::none)
        fail(split::texts::kCalculatorMissing, path.string().c_str());
    return path.string();
}

std::vector<ScriptFile> split_scripts(const SplitPlan& plan) {
    return {{kRunnerName, runner_script(plan), true},
            {kJobList, job_list(plan), false},
            {kSlurmScript, slurm_script(plan), true}};
}

bool is_split_script_name(const std::string& name) {
    return name == kJobList || name == kSlurmScript || name == kRunnerName;
}

void reach_table_file(const fs::path& job, const std::string& name) {
    std::error_code error;
    fs::create_symlink(fs::path("..") / kTableFolder / name, job / name, error);
    if (error) fail(vorpane::texts::kFailCreatingFile, (job / name).string().c_str());
}

}  // namespace vorpane::split
