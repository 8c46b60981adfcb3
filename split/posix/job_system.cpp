// job_system.cpp (POSIX): calculators found through /proc/self/exe, shell scripts for GNU parallel and
// Slurm, and symbolic links to the table folder, which the table step fills later: relative ones to
// the split's table/, absolute ones to a node-local folder.
#include "split/job_system.hpp"

#include <unistd.h>

#include <system_error>

#include "framework/messages.hpp"
#include "framework/texts.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

// The calculators stand beside this program, in the home folder's bin/ or on PATH.
std::string program_path(const char* name, MessagePair missing) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path path = (error ? fs::current_path() : self.parent_path()) / name;
    const fs::perms mode = fs::status(path, error).permissions();
    if (error || (mode & fs::perms::owner_exec) == fs::perms::none)
        fail(missing, path.string().c_str());
    return path.string();
}

std::vector<ScriptFile> split_scripts(const SplitPlan& plan) {
    return {{kRunnerName, runner_script(plan), true},
            {kJobList, job_list(plan), false},
            {kSlurmScript, slurm_script(plan), true},
            {kSubmitScript, submit_script(plan), true}};
}

MessagePair jobs_to_run_message() {
    return split::texts::kJobsToRun;
}

bool is_split_script_name(const std::string& name) {
    return name == kJobList || name == kSlurmScript || name == kRunnerName || name == kSubmitScript;
}

void check_script_folder(const std::string& folder) {
    if (!slurm_can_name(folder)) fail(split::texts::kFolderNotForSlurm, folder.c_str());
}

void reach_table_file(const SplitPlan& plan, const fs::path& job, const std::string& name) {
    // A local table is named by its absolute path, which resolves on whichever node runs the job.
    const std::string local = local_table_folder(plan);
    const fs::path target = local.empty() ? fs::path("..") / kTableFolder / name : fs::path(local) / name;
    std::error_code error;
    fs::create_symlink(target, job / name, error);
    if (error) fail(vorpane::texts::kFailCreatingFile, (job / name).string().c_str());
}

std::string local_tables_under(const std::string& base) {
    // Per user: a folder of another user's in /var/tmp is not ours to write.
    return (fs::path(base) / ("vorpane-tables-" + std::to_string(getuid()))).string();
}

}  // namespace vorpane::split
